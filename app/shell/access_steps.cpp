#include "app/shell/access_steps.h"

#include "app/access/access_view.h"
#include "app/access/people_view.h"
#include "app/shell/studio_model.h"

namespace rirazovar {

void followAccessView(AccessView& view, StudioModel& studio)
{
    QObject::connect(&view, &AccessView::nextRequested, &studio,
                     [&studio] { studio.setFirstRunStep(StudioModel::FirstRunStep::people()); });
    QObject::connect(&view, &AccessView::openProjectRequested, &studio, [&studio] { studio.openProjectFolder(); });
    QObject::connect(&view, &AccessView::accessGranted, &studio, [&studio] {
        if (studio.returnProject() && studio.firstRunStep() == StudioModel::FirstRunStep::access())
            studio.setFirstRunStep(StudioModel::FirstRunStep::people());
    });
}

void followPeopleView(PeopleView& view, StudioModel& studio)
{
    QObject::connect(&view, &PeopleView::subjectChosen, &studio, [&studio](const ChosenSubject& subject) {
        studio.setFirstRunStep(StudioModel::FirstRunStep::occasion(subject));
    });
}

}  // namespace rirazovar
