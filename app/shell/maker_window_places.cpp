#include "app/shell/maker_window_places.h"

#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/studio/placeholder.h"

namespace rirazovar {

namespace {

// A view that is not there yet: its name, centred.
void showName(QWidget& view, const QString& name)
{
    view.setObjectName(name);
    view.setAccessibleName(name);
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Placeholder(name, ui::localized("This part of the studio is not available yet."), &view));
}

}  // namespace

// Comes with "The maker window: steps, Back and Next, live preview, wall to scale, subject and building
// screens": the maker's subject screen, a PeopleView (app/access/people_view.h) below its header, beside
// the column of steps, followed by followPeopleView (app/shell/access_steps.h).
MakerWhoView::MakerWhoView(StudioModel& /*studio*/, PhotosAccess* /*access*/, QWidget* parent) : QWidget(parent)
{
    showName(*this, QStringLiteral("MakerWhoView"));
}

// Comes with "The maker window: steps, Back and Next, live preview, wall to scale, subject and building
// screens".
MakerView::MakerView(StudioModel& /*studio*/, MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    showName(*this, QStringLiteral("MakerView"));
}

// Comes with "The maker window: steps, Back and Next, live preview, wall to scale, subject and building
// screens".
MakerBuildingView::MakerBuildingView(StudioModel& /*studio*/, QString name, QWidget* parent)
    : QWidget(parent), name_(std::move(name))
{
    showName(*this, QStringLiteral("MakerBuildingView"));
}

}  // namespace rirazovar
