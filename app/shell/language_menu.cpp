#include "app/shell/language_menu.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/base/relaunch.h"

namespace rirazovar {

namespace {

// Two spaces and a check mark after the stored choice.
QString marked(QString label, bool chosen)
{
    if (chosen)
        label += QStringLiteral("  \u2713");
    return label;
}

QString restartTitle() { return ui::localized("Restart to change the language?"); }
QString restartMessage() { return ui::localized("Rirazovar switches language when it starts again. Your project is saved."); }

}  // namespace

bool storeLanguageChoice(const std::optional<QString>& choice)
{
    setAppLanguage(choice);
    return effectiveLanguage(choice, systemLanguages()) != appLanguageCode();
}

LanguageMenu::LanguageMenu(QWidget* parent) : QToolButton(parent), menu_(new QMenu(this))
{
    QString label = appLanguageCode().toUpper();
    for (const auto& language : appLanguages())
        if (language.code == appLanguageCode())
            label = language.name;
    setText(label);
    setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-locale")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    setFont(medium);
    setToolTip(ui::localized("Language"));
    setAccessibleName(ui::localized("Language"));
    // The menu opens from a click rather than as the button's own menu, which would draw an arrow.
    connect(this, &QToolButton::clicked, this, [this] { menu_->popup(mapToGlobal(rect().bottomLeft())); });
    connect(menu_, &QMenu::aboutToShow, this, &LanguageMenu::rebuildMenu);
    rebuildMenu();
}

void LanguageMenu::rebuildMenu()
{
    menu_->clear();
    const auto stored = appLanguageOverride();
    const QString systemIcon = stored ? QStringLiteral("preferences-desktop-locale") : QStringLiteral("object-select");
    menu_->addAction(QIcon::fromTheme(systemIcon), ui::localized("Same as System"), this, [this] { choose(std::nullopt); });
    menu_->addSeparator();
    for (const auto& language : appLanguages()) {
        const QString code = language.code;
        menu_->addAction(marked(language.name, stored == code), this, [this, code] { choose(code); });
    }
}

void LanguageMenu::choose(const std::optional<QString>& choice)
{
    if (storeLanguageChoice(choice))
        askToRestart(choice);
}

void LanguageMenu::askToRestart(const std::optional<QString>& choice)
{
    pending_ = choice;
    if (alert_ != nullptr)
        return;
    // A window-modal alert over the window: the rest of the application stays usable.
    alert_ = new QMessageBox(QMessageBox::NoIcon, restartTitle(), restartTitle(), QMessageBox::NoButton, window());
    alert_->setInformativeText(restartMessage());
    auto* restart = alert_->addButton(ui::localized("Restart now"), QMessageBox::AcceptRole);
    alert_->addButton(ui::localized("Later"), QMessageBox::RejectRole);
    alert_->setDefaultButton(restart);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, this, [this, restart] {
        const bool restarting = alert_->clickedButton() == restart;
        // Whatever ends the alert, the question is no longer up; the choice stays stored.
        pending_.reset();
        alert_ = nullptr;
        if (restarting)
            relaunchApp();
    });
    alert_->open();
}

LanguageCommands::LanguageCommands(QWidget* parent) : QMenu(ui::localized("Language"), parent)
{
    connect(this, &QMenu::aboutToShow, this, &LanguageCommands::refresh);
    refresh();
}

void LanguageCommands::refresh()
{
    clear();
    const auto stored = appLanguageOverride();
    addAction(marked(ui::localized("Same as System"), !stored), this, [this] { choose(std::nullopt); });
    addSeparator();
    for (const auto& language : appLanguages()) {
        const QString code = language.code;
        const QString label = language.flag + QStringLiteral("  ") + code.toUpper() + QStringLiteral("  \u00B7  ") + language.name;
        addAction(marked(label, stored == code), this, [this, code] { choose(code); });
    }
}

void LanguageCommands::choose(const std::optional<QString>& choice)
{
    if (!storeLanguageChoice(choice))
        return;
    QMessageBox alert(QMessageBox::NoIcon, restartTitle(), restartTitle(), QMessageBox::NoButton, parentWidget());
    alert.setInformativeText(restartMessage());
    auto* restart = alert.addButton(ui::localized("Restart Now"), QMessageBox::AcceptRole);
    alert.addButton(ui::localized("Later"), QMessageBox::RejectRole);
    alert.setDefaultButton(restart);
    alert.exec();
    if (alert.clickedButton() == restart)
        relaunchApp();
}

}  // namespace rirazovar
