#include "app/studio/placeholder.h"

#include <QLabel>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class PlaceholderTest : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void showsBothTextsAsGivenWithTheirLook();
    void staysInTheMiddleAndWrapsInsideItsPadding();
};

void PlaceholderTest::showsBothTextsAsGivenWithTheirLook()
{
    // A text that looks like markup is shown as it is, never read as rich text.
    const QString title = "No photo <b>selected</b>";
    const QString detail = "<img src=\"file:///etc/passwd\">Click a photograph in the mosaic.";
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        Placeholder placeholder(title, detail);
        QCOMPARE(placeholder.title(), title);
        QCOMPARE(placeholder.detail(), detail);
        for (QLabel* label : {&placeholder.titleLabel(), &placeholder.detailLabel()}) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->alignment() & Qt::AlignHCenter);
            QVERIFY(label->wordWrap());
        }
        const QFont font = placeholder.titleLabel().font();
        QCOMPARE(font.weight(), QFont::DemiBold);
        QVERIFY(std::abs(PlatformText::pixels(font) - PlatformText::pixels(PlatformText::title3())) < 0.01);
        QCOMPARE(placeholder.titleLabel().palette().color(QPalette::WindowText), StudioPalette::primaryLabel.resolved(dark));
        QCOMPARE(placeholder.detailLabel().palette().color(QPalette::WindowText), StudioPalette::secondaryInk.resolved(dark));
        // The explanation can be selected and copied; the title is only read.
        QVERIFY(placeholder.detailLabel().textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!(placeholder.titleLabel().textInteractionFlags() & Qt::TextSelectableByMouse));
    }
}

void PlaceholderTest::staysInTheMiddleAndWrapsInsideItsPadding()
{
    const QString detail = "Add more photos (Photo collection) for a fuller mosaic. The photos you add are read "
                           "once and kept on this computer; nothing is sent anywhere until you order a print.";
    for (const QSize size : {QSize(320, 300), QSize(900, 800)}) {
        Placeholder placeholder("Nothing to show yet", detail);
        placeholder.resize(size);
        placeholder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&placeholder));
        const QRect title = placeholder.titleLabel().geometry();
        const QRect text = placeholder.detailLabel().geometry();
        // The texts stay inside the 40-point padding, 8 points apart, their block in the middle.
        QVERIFY(title.left() >= 40 && title.right() < size.width() - 40 + 1);
        QVERIFY(text.left() >= 40 && text.right() < size.width() - 40 + 1);
        QCOMPARE(text.top() - title.bottom() - 1, 8);
        const int middle = (title.top() + text.bottom()) / 2;
        QVERIFY2(std::abs(middle - size.height() / 2) <= 2, qPrintable(QString::number(middle)));
        // In the narrow frame the long explanation wraps onto several lines.
        if (size.width() == 320)
            QVERIFY(text.height() > 3 * placeholder.detailLabel().fontMetrics().height());
    }
}

RIRAZOVAR_QT_TEST(PlaceholderTest)

}  // namespace rirazovar

#include "placeholder_test.moc"
