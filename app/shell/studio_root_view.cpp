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
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(appName(), this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
}

}  // namespace rirazovar
