#include "app/look/sheet_header.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/studio_label.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class SheetHeaderTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void showsTheSubtitleRowOnlyWithASubtitle();
    void theTitleIsAHeadingInTheTitleFont();
    void theSubtitleKeepsItsFullHeight();
};

void SheetHeaderTest::showsTheSubtitleRowOnlyWithASubtitle()
{
    const struct {
        std::optional<QString> subtitle;
        std::optional<QString> glyph;
        bool row;
        bool glyphShown;
    } cases[] = {
        {std::nullopt, std::nullopt, false, false},
        {std::nullopt, "dialog-information", false, false},
        {"Printed in three days", std::nullopt, true, false},
        {"Printed in three days", "dialog-information", true, true},
        {"Paid securely", "lock.fill", true, true},
    };
    for (const auto& c : cases) {
        SheetHeader header("Your order", c.subtitle, c.glyph);
        const QString name = QString("%1 / %2").arg(c.subtitle.value_or("no subtitle"), c.glyph.value_or("no glyph"));
        QVERIFY2((header.subtitleRow() != nullptr) == c.row, qPrintable(name));
        QVERIFY2((header.glyph() != nullptr) == c.glyphShown, qPrintable(name));
        // The studio's own images need no icon theme.
        if (c.glyph == "lock.fill") {
            QVERIFY(header.glyph()->isVisibleTo(&header));
            QVERIFY(!header.glyph()->pixmap().isNull());
        }
        if (c.row) {
            QCOMPARE(header.subtitle()->text(), *c.subtitle);
            QCOMPARE(header.subtitleRow()->palette().color(QPalette::WindowText), StudioPalette::secondaryInk.resolved(false));
            // The subtitle keeps the font around it.
            QCOMPARE(header.subtitle()->font(), header.font());
        }
    }
}

void SheetHeaderTest::theTitleIsAHeadingInTheTitleFont()
{
    SheetHeader header("Your order", QString("Printed in three days"));
    const auto& run = header.title()->text().front();
    QCOMPARE(run.text, QString("Your order"));
    QCOMPARE(run.font.size(), 22.0);
    QVERIFY(run.colour == StudioPalette::headlineInk);
    QCOMPARE(QAccessible::queryAccessibleInterface(header.title())->role(), QAccessible::Heading);

    Appearance::shared().setOverride(true);
    QCOMPARE(header.subtitleRow()->palette().color(QPalette::WindowText), StudioPalette::secondaryInk.resolved(true));
}

void SheetHeaderTest::theSubtitleKeepsItsFullHeight()
{
    SheetHeader header("Your order", QString("The print partner prints the poster on matte paper and sends it in a "
                                             "sturdy tube; it usually arrives within a week."));
    const int wide = header.heightForWidth(900);
    const int narrow = header.heightForWidth(200);
    QVERIFY2(narrow > wide, qPrintable(QString("%1 at 200, %2 at 900").arg(narrow).arg(wide)));
}

RIRAZOVAR_QT_TEST(SheetHeaderTest)

}  // namespace rirazovar

#include "sheet_header_test.moc"
