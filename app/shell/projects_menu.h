#pragma once
// The two menus of recent projects: "Open Recent" in the File menu (ProjectsMenu), and the open project's
// title in the studio window, which opens a menu to start a new project or switch to another
// (ProjectSwitcher). Both read the application model's list whenever it changes and keep no state.
#include <QMenu>
#include <QPainterPath>
#include <QString>
#include <QToolButton>
#include <filesystem>

namespace rirazovar {

class StudioModel;

// One entry per recent project, the open one disabled, then "Clear Menu"; disabled while the list is
// empty.
class ProjectsMenu : public QMenu {
    Q_OBJECT
public:
    ProjectsMenu(StudioModel& studio, const QString& title, QWidget* parent = nullptr);

    // "Clear Menu": forgets the remembered projects; the projects folder's projects stay listed.
    void clearMenu();

private:
    void rebuild();

    StudioModel& studio_;
};

// The open project's title in the studio serif; its menu starts a new project, opens another recent
// project (the open one is not offered) or opens a project folder.
class ProjectSwitcher : public QToolButton {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 28;

    ProjectSwitcher(StudioModel& studio, std::filesystem::path project, QString title, QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return title_; }
    [[nodiscard]] QMenu* projectMenu() const { return menu_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildMenu();

    StudioModel& studio_;
    std::filesystem::path project_;
    QString title_;
    QPainterPath titlePath_;  // the title's outline in the studio serif, its baseline at 0
    double titleAdvance_ = 0;
    QMenu* menu_;
};

}  // namespace rirazovar
