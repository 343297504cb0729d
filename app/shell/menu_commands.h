#pragma once
// The application's menu bar. A first menu named after the application (About, updates, pricing, the
// interface language, Quit), then File (new project, recent projects, open a project folder), Edit (Undo
// and Redo: the text being typed first, then the poster), View (Reload Project) and Help (how it works,
// feedback, problem reports, the legal pages).
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/shell/about_panel.h"

class QMenu;
class QMenuBar;

namespace rirazovar {

class StudioModel;

class MenuCommands : public QObject {
    Q_OBJECT
public:
    // Fills the bar with the menus, which act on the model.
    MenuCommands(StudioModel& studio, QMenuBar& bar);

    // Shows the About panel over the bar's window, or brings the one already shown forward.
    void showAboutPanel();
    [[nodiscard]] AboutPanel* aboutPanel() const { return about_; }
    // Opens a legal page of the maker's website ("terms", "privacy", "withdraw", "company") in the
    // shop's language, in the user's browser.
    void openWebsitePage(const QString& page);
    // The focused text editor's last typing undone; without one, the poster's last edit, when the open
    // project's layout was made from an earlier one and no edit runs. Otherwise nothing.
    void undo();
    // The focused text editor's typing redone; the poster has no redo.
    void redo();
    // The open project's documents read again from disk; nothing without a project.
    void reloadProject();

private:
    QMenu* addApplicationMenu(QMenuBar& bar);
    QMenu* addFileMenu(QMenuBar& bar);
    QMenu* addEditMenu(QMenuBar& bar);
    QMenu* addViewMenu(QMenuBar& bar);
    QMenu* addHelpMenu(QMenuBar& bar);

    StudioModel& studio_;
    QMenuBar& bar_;
    QPointer<AboutPanel> about_;
};

}  // namespace rirazovar
