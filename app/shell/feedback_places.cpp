#include "app/shell/feedback_places.h"

namespace rirazovar {

// Comes with the feedback issues: the floating feedback button of the shared FeedbackCenter.
FeedbackButton::FeedbackButton(QWidget* parent) : QLabel(QStringLiteral("FeedbackButton"), parent)
{
    setObjectName(QStringLiteral("FeedbackButton"));
    setAccessibleName(QStringLiteral("FeedbackButton"));
    setTextFormat(Qt::PlainText);
    setMargin(8);
}

}  // namespace rirazovar
