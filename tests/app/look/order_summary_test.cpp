#include "app/look/order_summary.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/sheet_fonts.h"
#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

QStringList textsOf(const QWidget* row)
{
    QStringList texts;
    for (const auto* label : row->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

}  // namespace

class OrderSummaryTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void aTotalOnlyForTwoLinesOrMore();
    void drawsOnAFaintRoundedBox();
};

void OrderSummaryTest::aTotalOnlyForTwoLinesOrMore()
{
    const std::vector<OrderLine> all{{"Poster 50 × 70 cm", "€ 49.00"}, {"Shipping", "€ 6.50"}};
    const struct {
        std::size_t lines;
        std::vector<QStringList> rows;
    } cases[] = {
        {0, {}},
        {1, {{"Poster 50 × 70 cm", "€ 49.00"}}},
        {2, {{"Poster 50 × 70 cm", "€ 49.00"}, {"Shipping", "€ 6.50"}, {"Total", "€ 55.50"}}},
    };
    for (const auto& c : cases) {
        auto* footer = new QLabel("Prices include VAT.");
        OrderSummary summary(std::vector<OrderLine>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.lines)),
                             "€ 55.50", footer);
        const QString name = QString("%1 lines").arg(c.lines);
        QVERIFY2(summary.rows().size() == c.rows.size(), qPrintable(name));
        QVERIFY2(summary.hasTotal() == (c.lines >= 2), qPrintable(name));
        QCOMPARE(summary.footer(), footer);
        QCOMPARE(footer->parentWidget(), &summary);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            QCOMPARE(textsOf(summary.rows()[i]), c.rows[i]);
            const bool total = summary.hasTotal() && i + 1 == c.rows.size();
            QCOMPARE(summary.rows()[i]->font(), total ? SheetFonts::orderTotal() : SheetFonts::orderLine());
            QCOMPARE(summary.rows()[i]->accessibleName(), c.rows[i].join(", "));
        }
    }
    QCOMPARE(SheetFonts::orderTotal().weight(), QFont::DemiBold);
}

void OrderSummaryTest::drawsOnAFaintRoundedBox()
{
    OrderSummary summary({{"Poster", "€ 49.00"}}, "€ 49.00");
    summary.resize(360, summary.sizeHint().height());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QImage image(summary.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        summary.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);  // rounded off
        const QColor inside = QColor::fromRgba(image.pixel(8, image.height() - 8));
        QVERIFY2(std::abs(inside.alphaF() - StudioPalette::faintFill.resolved(dark).alphaF()) < 0.01, dark ? "dark" : "light");
    }
}

RIRAZOVAR_QT_TEST(OrderSummaryTest)

}  // namespace rirazovar

#include "order_summary_test.moc"
