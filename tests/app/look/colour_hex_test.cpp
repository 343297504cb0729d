#include "app/look/colour_hex.h"

#include <QTest>

#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class ColourHexTest : public QObject {
    Q_OBJECT

private slots:
    void writesColoursAsTheStudioReadsThem()
    {
        QCOMPARE(hexOf(QColor::fromRgbF(1, 0.5f, 0)), QStringLiteral("#ff8000"));
        QCOMPARE(hexOf(QColor(0x12, 0xab, 0xef)), QStringLiteral("#12abef"));
        // A grey of the grey-scale and a colour of another model come out as sRGB.
        QCOMPARE(hexOf(QColor::fromHsvF(0, 0, 0.5f)), QStringLiteral("#808080"));
        QCOMPARE(hexOf(QColor::fromCmykF(0, 1, 1, 0)), QStringLiteral("#ff0000"));
        QCOMPARE(hexOf(QColor()), std::nullopt);
        // Read back, every form of the text gives the same colour.
        for (const char* text : {"ff8000", "#ff8000", "##ff8000#", "+ff8000"})
            QVERIFY2(hexOf(colorFromHex(QString::fromLatin1(text))) == QStringLiteral("#ff8000"), text);
        for (const char* text : {"", "#", "xyz", "#123456789"})
            QVERIFY2(hexOf(colorFromHex(QString::fromLatin1(text))) == QStringLiteral("#000000"), text);
        QCOMPARE(hexOf(colorFromHex(u"#abc")), QStringLiteral("#000abc"));
    }
};

RIRAZOVAR_QT_TEST(ColourHexTest)

}  // namespace rirazovar

#include "colour_hex_test.moc"
