#include "app/shell/studio_root_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/base/app_folders.h"
#include "app/shell/studio_model.h"

namespace rirazovar {

StudioRootView::StudioRootView(StudioModel& /*studio*/, QWidget* parent) : QWidget(parent)
{
    // Comes with "The window's root view and system notifications": while no project is open and the step is
    // access, an AccessView of PhotosAccess::shared() with the studio's coral, followed by followAccessView
    // (app/shell/access_steps.h).
    // Comes with "The maker window: steps, Back and Next, live preview, wall to scale, subject and building
    // screens": while the step is people, the maker's subject screen shows a PeopleView (app/access/people_view.h)
    // below its header, beside the column of steps, followed by followPeopleView (app/shell/access_steps.h).
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(appName(), this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
}

}  // namespace rirazovar
