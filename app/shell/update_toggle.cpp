#include "app/shell/update_toggle.h"

#include "app/base/localized.h"

namespace rirazovar {

bool updatesAllowed() { return false; }

UpdateController* updateController()
{
    // Decided once and kept: asking again never makes a controller appear.
    static UpdateController* const controller = nullptr;
    return controller;
}

UpdateToggle::UpdateToggle(QObject* parent, UpdateController* controller)
    : QAction(ui::localized("Install Updates Automatically"), parent), controller_(controller)
{
    setCheckable(true);
    setChecked(controller_ != nullptr && controller_->automaticallyUpdates());
    // A controller exists exactly when updates are allowed.
    setEnabled(controller_ != nullptr);
    connect(this, &QAction::toggled, this, [this](bool on) {
        if (controller_ != nullptr)
            controller_->setAutomaticallyUpdates(on);
    });
}

}  // namespace rirazovar
