#include "app/maker/maker_heading.h"

#include <QVBoxLayout>

#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/maker/maker_section_label.h"

namespace rirazovar {

MakerHeading::MakerHeading(MakerStep step, QWidget* parent)
    : QWidget(parent), step_(step), title_(new StudioLabel(this)), question_(new StudioLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(title_);
    column->addWidget(question_);
    question_->setHeading(true);
    setStep(step);
}

void MakerHeading::setStep(MakerStep step)
{
    step_ = step;
    title_->setText(sectionLabel(QString::fromStdString(step.title())));
    static const StudioFont questionFont = StudioFont::fraunces(26, 600, false);
    question_->setText({StyledRun{QString::fromStdString(step.heading()), questionFont, StudioPalette::headlineInk}});
}

}  // namespace rirazovar
