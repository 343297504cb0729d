#include "tests/support/app/screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace rirazovar::testing {

std::filesystem::path saveScreenshot(QWidget& widget, const QString& name)
{
    const std::filesystem::path folder = std::filesystem::path(RIRAZOVAR_BUILD_DIR) / "screens";
    std::filesystem::create_directories(folder);
    const auto file = folder / (name.toStdString() + ".png");
    widget.grab().save(QString::fromStdString(file.string()));
    return file;
}

}  // namespace rirazovar::testing
