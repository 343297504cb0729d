#include "app/base/qt_image.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class QtImageTest : public QObject {
    Q_OBJECT

private slots:
    void handsQtPicturesToTheEngineWithoutAlpha()
    {
        // Rows of nine bytes, which Qt pads to twelve: the padding must not show.
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 20, 30, 255));
        picture.setPixel(2, 1, qRgba(200, 100, 50, 255));
        picture.setPixel(0, 1, qRgba(255, 255, 255, 0));
        picture.setDevicePixelRatio(2);
        const PillowImage engine = pillowImage(picture);
        QCOMPARE(engine.width(), std::int64_t(3));
        QCOMPARE(engine.height(), std::int64_t(2));
        QCOMPARE(engine.bands(), std::int64_t(3));
        const auto pixel = [&](std::int64_t x, std::int64_t y) {
            const auto* at = engine.pixels().data() + (y * 3 + x) * 3;
            return qRgb(at[0], at[1], at[2]);
        };
        QCOMPARE(pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(pixel(2, 1), qRgb(200, 100, 50));
        // And back, the same colours.
        QCOMPARE(qImage(engine).pixel(2, 1), qRgb(200, 100, 50));
        QCOMPARE(pillowImage(QImage()).width(), std::int64_t(0));
    }
};

RIRAZOVAR_QT_TEST(QtImageTest)

}  // namespace rirazovar

#include "qt_image_test.moc"
