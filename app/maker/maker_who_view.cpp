#include "app/maker/maker_who_view.h"

#include <QHBoxLayout>

#include "app/access/people_view.h"
#include "app/maker/maker_divider.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_step_list.h"

namespace rirazovar {

void MakerWhoView::chooseStep(MakerStudio& studio, MakerStep step)
{
    MakerModel* maker = studio.maker();
    if (step == MakerStep::photos || maker == nullptr)
        return;
    // The same subject keeps the maker as it is; the move then checks each step it skips.
    studio.showMaker(maker->subject());
    if (MakerModel* shown = studio.maker())
        shown->move(step);
}

MakerWhoView::MakerWhoView(MakerStudio& studio, PhotosAccess* access, QWidget* parent)
    : QWidget(parent),
      studio_(studio),
      stepList_(new MakerStepList(MakerStep::photos, MakerStep::photos,
                                  [this](MakerStep step) { chooseStep(studio_, step); }, this)),
      chooser_(new PeopleView(access, StudioPalette::coral, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(stepList_);
    row->addWidget(makerVerticalDivider(this));
    row->addWidget(chooser_, 1);

    connect(chooser_, &PeopleView::subjectChosen, this,
            [this](const ChosenSubject& subject) { studio_.showMaker(subject); });
    studio_.whenChanged(MakerStudio::Change::maker, this, [this] { followMaker(); });
    followMaker();
}

void MakerWhoView::followMaker()
{
    disconnect(reached_);
    MakerModel* maker = studio_.maker();
    if (maker != nullptr)
        reached_ = connect(maker, &MakerModel::reachedChanged, this, [this] { followMaker(); });
    stepList_->setSteps(MakerStep::photos, maker != nullptr ? maker->reached() : MakerStep::photos);
}

}  // namespace rirazovar
