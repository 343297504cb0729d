#pragma once
// The feedback button at the end of the window's header, and the "Report a problem" sheet the window
// shows (made in the feedback area).
//
// Comes with the feedback issues: the button, here a plain view showing its name.
#include <QLabel>

#include "app/feedback/report_problem_sheet.h"

namespace rirazovar {

class FeedbackButton : public QLabel {
    Q_OBJECT
public:
    explicit FeedbackButton(QWidget* parent = nullptr);
};

}  // namespace rirazovar
