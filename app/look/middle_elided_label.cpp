#include "app/look/middle_elided_label.h"

#include <algorithm>

#include "app/base/plain_tooltip.h"

namespace rirazovar {

MiddleElidedLabel::MiddleElidedLabel(QString text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFullText(std::move(text));
}

void MiddleElidedLabel::setFullText(QString text)
{
    full_ = std::move(text);
    setToolTip(plainToolTip(full_));
    setAccessibleName(full_);
    elide();
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::elide()
{
    // Before the label is laid out its whole text shows, so that its size hint is the text's.
    setText(testAttribute(Qt::WA_Resized) ? fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, width())) : full_);
}

}  // namespace rirazovar
