#include "app/maker/maker_step_content.h"

#include <QVBoxLayout>

#include "app/maker/maker_caption_step.h"
#include "app/maker/maker_lettering_step.h"
#include "app/maker/maker_look_step.h"
#include "app/maker/maker_name_step.h"
#include "app/maker/maker_occasion_step.h"
#include "app/maker/maker_page_parts.h"
#include "app/maker/maker_size_step.h"

namespace rirazovar {

MakerStepContent::Page MakerStepContent::pageOf(MakerStep step)
{
    switch (step.kind()) {
    case MakerStep::Case::photos:
    case MakerStep::Case::occasion: return Page::occasion;
    case MakerStep::Case::name: return Page::name;
    case MakerStep::Case::size: return Page::size;
    case MakerStep::Case::look: return Page::look;
    case MakerStep::Case::lettering: return Page::lettering;
    case MakerStep::Case::caption: return Page::caption;
    }
    return Page::occasion;
}

MakerStepContent::MakerStepContent(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&maker_, &MakerModel::stepChanged, this, &MakerStepContent::showStep);
    shown_ = pageOf(maker_.step());
    page_ = makePage(shown_);
    column->addWidget(page_);
}

void MakerStepContent::showStep()
{
    const Page next = pageOf(maker_.step());
    if (page_ != nullptr && next == shown_)
        return;
    // A year count the page started is dropped with it.
    if (page_ != nullptr)
        MakerPage::dropLater(*page_);
    shown_ = next;
    page_ = makePage(next);
    layout()->addWidget(page_);
}

QWidget* MakerStepContent::makePage(Page page)
{
    switch (page) {
    case Page::occasion: return new MakerOccasionStep(maker_, this);
    case Page::name: return new MakerNameStep(maker_, this);
    case Page::size: return new MakerSizeStep(maker_, this);
    case Page::look: return new MakerLookStep(maker_, this);
    case Page::lettering: return new MakerLetteringStep(maker_, this);
    case Page::caption: return new MakerCaptionStep(maker_, this);
    }
    return new QWidget(this);
}

}  // namespace rirazovar
