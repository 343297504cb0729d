#include "app/shell/studio_model.h"

namespace rirazovar {

StudioModel& StudioModel::shared()
{
    // Never destroyed: views may still ask for it while the application object goes away.
    static StudioModel* const model = new StudioModel;
    return *model;
}

void StudioModel::start() {}

void StudioModel::willTerminate() {}

}  // namespace rirazovar
