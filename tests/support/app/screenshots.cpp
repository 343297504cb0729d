#include "tests/support/app/screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "tests/support/app/text_fit.h"

namespace rirazovar::testing {

std::filesystem::path saveScreenshot(QWidget& widget, const QString& name)
{
    const std::filesystem::path folder = std::filesystem::path(RIRAZOVAR_BUILD_DIR) / "screens";
    std::filesystem::create_directories(folder);
    const auto file = folder / (name.toStdString() + ".png");
    settleLayouts();
    widget.grab().save(QString::fromStdString(file.string()));
    if (const QStringList cut = cutTexts(widget); !cut.isEmpty()) {
        const QString message = QStringLiteral("Cut texts in screens/%1.png:\n").arg(name) + cut.join(u'\n');
        QTest::qFail(qPrintable(message), file.c_str(), 0);
    }
    return file;
}

}  // namespace rirazovar::testing
