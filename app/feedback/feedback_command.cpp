#include "app/feedback/feedback_command.h"

#include "app/base/localized.h"
#include "app/feedback/feedback_center.h"

namespace rirazovar {

FeedbackCommand::FeedbackCommand(FeedbackCenter& center, QObject* parent)
    : QAction(ui::localized("Send Feedback…"), parent)
{
    setObjectName(QStringLiteral("feedbackCommand"));
    connect(this, &QAction::triggered, &center, &FeedbackCenter::open);
}

}  // namespace rirazovar
