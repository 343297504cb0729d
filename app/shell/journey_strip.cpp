#include "app/shell/journey_strip.h"

#include <QHBoxLayout>
#include <QLabel>


namespace rirazovar {

// Comes with "The journey strip, the "How Rirazovar works" sheet and the first-time tips": the stages and
// steps drawn, the current one marked, the reachable ones clickable, the hints and the make position.
JourneyStrip::JourneyStrip(JourneyStripInputs inputs, Select select, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), select_(std::move(select))
{
    setObjectName(QStringLiteral("JourneyStrip"));
    setAccessibleName(QStringLiteral("JourneyStrip"));
    auto* name = new QLabel(QStringLiteral("JourneyStrip"), this);
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    layout->addWidget(name);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setInputs(inputs_);
}

void JourneyStrip::setInputs(JourneyStripInputs inputs)
{
    inputs_ = std::move(inputs);
    // The inputs stay out of the window's header; a developer reads them under the pointer.
    setToolTip(describe(inputs_));
}

void JourneyStrip::choose(JourneyStep step)
{
    if (inputs_.canChoose(step) && select_)
        select_(step);
}

}  // namespace rirazovar
