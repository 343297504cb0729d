#pragma once
// What the feedback form calls the kinds of feedback and the facts of the screen, in the user's
// language at the moment they are asked for.
#include <QString>

#include "engine/feedback/feedback_context.h"
#include "engine/feedback/feedback_report.h"

namespace rirazovar {

// The kind's name on its chip: "Something’s wrong", "Idea", "Question", "Compliment".
[[nodiscard]] QString title(FeedbackTag tag);
// What the message field asks while it is empty: "What happened, and what did you expect?" …
[[nodiscard]] QString prompt(FeedbackTag tag);
// The fact's name in "What we send": "Part", "Step", "Open panel" …; no two alike.
[[nodiscard]] QString label(FeedbackContext::Key key);

}  // namespace rirazovar
