#pragma once
// The "Report a problem" sheet.
//
// Comes with the feedback issues: a plain view showing its name, with a Close button.
#include "app/shell/sheet_place.h"

namespace rirazovar {

// Made fresh for each presentation.
class ReportProblemSheet : public SheetPlace {
public:
    explicit ReportProblemSheet(QWidget* parent = nullptr) : SheetPlace(QStringLiteral("ReportProblemSheet"), parent) {}
};

}  // namespace rirazovar
