#pragma once
// The "Report a problem" sheet the window shows (made in the feedback area).
#include "app/feedback/report_problem_sheet.h"
