#include <QFontMetricsF>
#include <QTest>
#include <cmath>

#include "app/studio/sidebar/fitting_label.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class FittingLabelTest : public QObject {
    Q_OBJECT
private slots:
    void shrinksToItsSmallestScaleBeforeItIsCut();
};

void FittingLabelTest::shrinksToItsSmallestScaleBeforeItIsCut()
{
    const FittingLabel label("Balanced", 0.8);
    const double natural = QFontMetricsF(label.font()).horizontalAdvance("Balanced");
    const int full = static_cast<int>(std::ceil(natural));
    QCOMPARE(label.sizeHint().width(), full);
    QCOMPARE(label.minimumSizeHint().width(), 0);

    const struct {
        const char* name;
        int width;
        double scale;
        bool whole;
    } cases[] = {
        {"room to spare", full + 20, 1, true},
        {"just fits", full, 1, true},
        {"nine tenths", static_cast<int>(natural * 0.9), 0.9, true},
        {"half", static_cast<int>(natural * 0.5), 0.8, false},
    };
    for (const auto& c : cases) {
        const FittingLabel::Fit fit = label.fit(c.width);
        // At most w / natural; below it where the rounded sizes of a smaller font still need more room.
        QVERIFY2(fit.scale <= c.scale + 1e-9 && fit.scale >= 0.8, c.name);
        QVERIFY2(c.scale < 1 || fit.scale == 1, c.name);
        QVERIFY2((fit.text == "Balanced") == c.whole, c.name);
        if (!c.whole)
            QVERIFY2(fit.text.endsWith(QChar(0x2026)), qPrintable(fit.text));
    }
}

RIRAZOVAR_QT_TEST(FittingLabelTest)

}  // namespace rirazovar

#include "fitting_label_test.moc"
