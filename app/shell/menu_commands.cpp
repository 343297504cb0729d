#include "app/shell/menu_commands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_command.h"
#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "app/shell/about_panel.h"
#include "app/shell/language_menu.h"
#include "app/shell/projects_menu.h"
#include "app/shell/studio_model.h"
#include "app/shell/update_toggle.h"

namespace rirazovar {

namespace {

// The text editor a widget with the keyboard focus is, or holds: a line edit, a text edit, or the editor
// inside a spin box or an editable combo box. Undo and Redo go to its own history.
QObject* textEditor(QWidget* focus)
{
    if (focus == nullptr)
        return nullptr;
    if (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QTextEdit*>(focus) != nullptr ||
        qobject_cast<QPlainTextEdit*>(focus) != nullptr)
        return focus;
    if (qobject_cast<QAbstractSpinBox*>(focus) != nullptr)
        return focus->findChild<QLineEdit*>();
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    return nullptr;
}

// Calls the editor's undo() or redo(); every editor above has both.
void edit(QObject* editor, bool redo)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        redo ? line->redo() : line->undo();
    else if (auto* text = qobject_cast<QTextEdit*>(editor))
        redo ? text->redo() : text->undo();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        redo ? plain->redo() : plain->undo();
}

}  // namespace

MenuCommands::MenuCommands(StudioModel& studio, QMenuBar& bar) : QObject(&bar), studio_(studio), bar_(bar)
{
    addApplicationMenu(bar);
    addFileMenu(bar);
    addEditMenu(bar);
    addViewMenu(bar);
    addHelpMenu(bar);
}

QMenu* MenuCommands::addApplicationMenu(QMenuBar& bar)
{
    // No desktop here gathers an application menu: the first menu bears the application's name.
    QMenu* menu = bar.addMenu(appName());
    QAction* about = menu->addAction(ui::localized("About %@", {appName()}), this, &MenuCommands::showAboutPanel);
    about->setMenuRole(QAction::AboutRole);
    menu->addSeparator();

    QAction* check = menu->addAction(ui::localized("Check for Updates…"), this, [] {
        if (UpdateController* controller = updateController())
            controller->checkForUpdates();
    });
    check->setEnabled(updatesAllowed());
    menu->addAction(ui::localized("Pricing…"), this, [this] { studio_.setShowingPricing(true); });
    menu->addAction(new UpdateToggle(menu));
    menu->addMenu(new LanguageCommands(menu));
    menu->addSeparator();

    QAction* quit = menu->addAction(ui::localized("Quit"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    return menu;
}

QMenu* MenuCommands::addFileMenu(QMenuBar& bar)
{
    QMenu* menu = bar.addMenu(ui::localized("File"));
    QAction* newProject = menu->addAction(ui::localized("New Project…"), &studio_, &StudioModel::startNewArtwork);
    newProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    menu->addMenu(new ProjectsMenu(studio_, ui::localized("Open Recent"), menu));
    QAction* open = menu->addAction(ui::localized("Open Project Folder…"), &studio_, &StudioModel::openProjectFolder);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    return menu;
}

QMenu* MenuCommands::addEditMenu(QMenuBar& bar)
{
    QMenu* menu = bar.addMenu(ui::localized("Edit"));
    QAction* undoAction = menu->addAction(ui::localized("Undo"), this, &MenuCommands::undo);
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redoAction = menu->addAction(ui::localized("Redo"), this, &MenuCommands::redo);
    redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    return menu;
}

QMenu* MenuCommands::addViewMenu(QMenuBar& bar)
{
    QMenu* menu = bar.addMenu(ui::localized("View"));
    QAction* reload = menu->addAction(ui::localized("Reload Project"), this, &MenuCommands::reloadProject);
    reload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    return menu;
}

QMenu* MenuCommands::addHelpMenu(QMenuBar& bar)
{
    QMenu* menu = bar.addMenu(ui::localized("Help"));
    menu->addAction(ui::localized("How Rirazovar Works…"), this, [this] { studio_.setShowingHelp(true); });
    menu->addAction(new FeedbackCommand(FeedbackCenter::shared(), menu));
    menu->addAction(ui::localized("Report a Problem…"), this, [this] { studio_.setReportingProblem(true); });
    menu->addSeparator();
    menu->addAction(ui::localized("Terms of Sale"), this, [this] { openWebsitePage(QStringLiteral("terms")); });
    menu->addAction(ui::localized("Privacy"), this, [this] { openWebsitePage(QStringLiteral("privacy")); });
    menu->addAction(ui::localized("Withdraw from a Purchase…"), this,
                    [this] { openWebsitePage(QStringLiteral("withdraw")); });
    menu->addAction(ui::localized("Company Details"), this, [this] { openWebsitePage(QStringLiteral("company")); });
    return menu;
}

void MenuCommands::showAboutPanel()
{
    if (about_ == nullptr) {
        about_ = new AboutPanel(bar_.window());
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void MenuCommands::openWebsitePage(const QString& page) { QDesktopServices::openUrl(Purchases::websiteURL(page)); }

void MenuCommands::undo()
{
    if (QObject* editor = textEditor(QApplication::focusWidget())) {
        edit(editor, false);
        return;
    }
    StudioSession* session = studio_.session();
    if (session == nullptr || !session->hasParentLayout() || session->job().busy)
        return;
    session->run(QStringLiteral("undo"), JSON::object(), [](bool) {});
}

void MenuCommands::redo()
{
    if (QObject* editor = textEditor(QApplication::focusWidget()))
        edit(editor, true);
}

void MenuCommands::reloadProject()
{
    if (StudioSession* session = studio_.session())
        session->reload();
}

}  // namespace rirazovar
