#pragma once
// The feedback button at the end of the window's header, and the "Report a problem" sheet.
//
// Comes with the feedback issues: each here a plain view showing its name (the sheet with a Close button).
#include <QLabel>

#include "app/shell/sheet_place.h"

namespace rirazovar {

class FeedbackButton : public QLabel {
    Q_OBJECT
public:
    explicit FeedbackButton(QWidget* parent = nullptr);
};

// Made fresh for each presentation.
class ReportProblemSheet : public SheetPlace {
public:
    explicit ReportProblemSheet(QWidget* parent = nullptr) : SheetPlace(QStringLiteral("ReportProblemSheet"), parent) {}
};

}  // namespace rirazovar
