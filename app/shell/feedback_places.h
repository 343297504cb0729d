#pragma once
// The feedback button at the end of the window's header, and the "Report a problem" sheet.
//
// Comes with the feedback issues: each here a plain view showing its name (the sheet with a Close button).
#include <QLabel>

#include "app/shell/sheet_place.h"
#include "app/feedback/report_problem_sheet.h"

namespace rirazovar {

class FeedbackButton : public QLabel {
    Q_OBJECT
public:
    explicit FeedbackButton(QWidget* parent = nullptr);
};

}  // namespace rirazovar
