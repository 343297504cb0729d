#pragma once
// Pictures of windows for a person to look at (never compared by the tests): build/<preset>/screens.
// A window pictured is also checked for cut texts: a text of it that does not fit its room fails the
// test that pictured it.
#include <QString>
#include <filesystem>

class QWidget;

namespace rirazovar::testing {

// Draws the widget as it is now into screens/<name>.png and returns that path; fails the running test
// when a text of the widget is cut (tests/support/app/text_fit.h).
std::filesystem::path saveScreenshot(QWidget& widget, const QString& name);

}  // namespace rirazovar::testing
