#include "app/shell/projects_menu.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/base/localized.h"
#include "app/base/recent_projects.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/shell/studio_model.h"

namespace rirazovar {

namespace {

// The open project's folder, standardized; none without a project.
std::optional<std::filesystem::path> openProject(const StudioModel& studio)
{
    if (const StudioSession* session = studio.session())
        return standardizedPath(session->project());
    return std::nullopt;
}

// The chevron after the switcher's title, and the room between them.
constexpr double chevronWidth = 8;
constexpr double chevronGap = 6;

}  // namespace

ProjectsMenu::ProjectsMenu(StudioModel& studio, const QString& title, QWidget* parent)
    : QMenu(title, parent), studio_(studio)
{
    connect(&studio_, &StudioModel::recentChanged, this, &ProjectsMenu::rebuild);
    connect(&studio_, &StudioModel::phaseChanged, this, &ProjectsMenu::rebuild);
    rebuild();
}

void ProjectsMenu::rebuild()
{
    clear();
    const auto open = openProject(studio_);
    for (const RecentProject& project : studio_.recent()) {
        const std::filesystem::path folder = project.url;
        QAction* entry = addAction(project.title, this, [this, folder] { studio_.openRecent(folder); });
        entry->setEnabled(!open || standardizedPath(folder) != *open);
    }
    const bool empty = studio_.recent().empty();
    if (!empty) {
        addSeparator();
        addAction(ui::localized("Clear Menu"), this, &ProjectsMenu::clearMenu);
    }
    setEnabled(!empty);
    menuAction()->setEnabled(!empty);
}

void ProjectsMenu::clearMenu()
{
    forgetRecentProjects();
    studio_.setRecent(loadRecentProjects());
}

ProjectSwitcher::ProjectSwitcher(StudioModel& studio, std::filesystem::path project, QString title, QWidget* parent)
    : QToolButton(parent), studio_(studio), project_(std::move(project)), title_(std::move(title)), menu_(new QMenu(this))
{
    const StudioFont::Outline outline = StudioFont::studioSmallTitle().outline(title_);
    titlePath_ = outline.path;
    titleAdvance_ = outline.advance;
    setText(title_);
    setAccessibleName(title_);
    setToolTip(ui::localized("Switch to another project, or start a new one"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&studio_, &StudioModel::recentChanged, this, &ProjectSwitcher::rebuildMenu);
    connect(menu_, &QMenu::aboutToShow, this, &ProjectSwitcher::rebuildMenu);
    repaintOnAppearance(this);
    rebuildMenu();
}

void ProjectSwitcher::rebuildMenu()
{
    menu_->clear();
    menu_->addAction(ui::localized("New Project…"), &studio_, &StudioModel::startNewArtwork);
    menu_->addSeparator();
    menu_->addSection(ui::localized("Open Recent"));
    const auto shown = standardizedPath(project_);
    for (const RecentProject& project : studio_.recent()) {
        const std::filesystem::path folder = project.url;
        if (standardizedPath(folder) == shown)
            continue;
        menu_->addAction(project.title, this, [this, folder] { studio_.openRecent(folder); });
    }
    menu_->addSeparator();
    menu_->addAction(ui::localized("Open Project Folder…"), &studio_, &StudioModel::openProjectFolder);
}

QSize ProjectSwitcher::sizeHint() const
{
    const StudioFont& font = StudioFont::studioSmallTitle();
    const double width = titleAdvance_ + chevronGap + chevronWidth;
    const double height = std::max<double>(minimumHeight, font.ascent() + font.descent());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void ProjectSwitcher::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioFont& font = StudioFont::studioSmallTitle();
    const QColor ink = StudioPalette::ink.resolved();
    // The title sits at the leading edge, centred on the button's height.
    const double baseline = (height() + font.ascent() - font.descent()) / 2;
    painter.fillPath(titlePath_.translated(0, baseline), ink);

    const double left = titleAdvance_ + chevronGap;
    const double middle = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(left, middle - 2);
    chevron.lineTo(left + chevronWidth / 2, middle + 2);
    chevron.lineTo(left + chevronWidth, middle - 2);
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

}  // namespace rirazovar
