#include "app/base/task_cancellation.h"

namespace rirazovar {

void TaskCancellation::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    emit cancelled();
}

}  // namespace rirazovar
