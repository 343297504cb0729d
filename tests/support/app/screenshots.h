#pragma once
// Pictures of windows for a person to look at (never compared by the tests): build/<preset>/screens.
#include <QString>
#include <filesystem>

class QWidget;

namespace rirazovar::testing {

// Draws the widget as it is now into screens/<name>.png and returns that path.
std::filesystem::path saveScreenshot(QWidget& widget, const QString& name);

}  // namespace rirazovar::testing
