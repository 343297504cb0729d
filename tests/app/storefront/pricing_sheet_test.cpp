// The pricing sheet: its package blocks and price columns as tables over catalogue variants (the
// everyday size, ties, a size the region cannot get, uniform and different framed prices, no frame
// "none", no sizes), its texts, and the sheet itself: the blocks, the promises, the grid of sizes drawn
// at one scale and agreeing with the blocks, the app's block, Close, and its pictures.
#include "app/storefront/pricing_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/base/print_order_sheet.h"
#include "app/look/appearance.h"
#include "app/look/studio_badge.h"
#include "app/ordering/size_scale.h"
#include "app/storefront/check_row.h"
#include "app/studio/studio_sheet.h"
#include "tests/app/storefront/storefront_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Row = PricingSheet::Row;
using Everyday = PricingSheet::Everyday;
using FrameColumn = PricingSheet::FrameColumn;

// Two sizes, 70 × 100 and 50 × 70, at these prices per frame ("" for no price), to Ireland and the
// Netherlands; `more` adds members to the print section.
JSON catalogue(const std::string& frames, const std::string& large, const std::string& small,
               const std::string& more = "")
{
    return testing::printCatalogue(R"({"sizes": ["50x70", "70x100"], "frames": )" + frames +
                                   R"(, "launch_countries": ["IE", "NL"], "from_cents": {"70x100": )" + large +
                                   R"(, "50x70": )" + small + "}" + (more.empty() ? "" : ", " + more) + "}");
}

const std::string allFrames = R"(["none", "black", "white", "oak"])";

QString textAt(QGridLayout& grid, int row, int column)
{
    QLayoutItem* item = grid.itemAtPosition(row, column);
    auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label != nullptr ? label->text() : QString();
}

using testing::Look;
using testing::lookName;
using testing::looks;

}  // namespace

class PricingSheetTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void cleanup() { startInEnglishAndLight(); }

    void packageRowsFollowTheRegionsSizesAndTheEverydaySize();
    void frameColumnsAreOneForFramedWhenEveryFrameCostsTheSame();
    void textsOfTheBlocksAndTheDrawingWidth();
    void showsTheBlocksPromisesAndTheGridAtOneScale();
    void aShopWithoutSizesHasOnlyTheGridsHeading();
    void closeEndsTheSheetItIsIn();
    void pictures();
};

void PricingSheetTest::packageRowsFollowTheRegionsSizesAndTheEverydaySize()
{
    testing::ShopWorld shop;
    const struct {
        const char* name;
        JSON catalogue;
        std::string everyday;
        std::vector<Row> rows;
    } cases[] = {
        // The everyday size is the cheapest: no line of its own.
        {"everyday is the smallest",
         catalogue(allFrames, R"({"none": 5900, "black": 15900, "white": 15900, "oak": 16900})",
                   R"({"none": 3900, "black": 10900, "white": 10900, "oak": 11900})"),
         "50x70",
         {{Package::printed, 3900, "50x70", std::nullopt}, {Package::framed, 10900, "50x70", std::nullopt}}},
        // Two sizes at the lowest price: the region's first (the larger) wins; the everyday size is then
        // another size and gets its line.
        {"a tie",
         catalogue(allFrames, R"({"none": 3900, "black": 10900})", R"({"none": 3900, "black": 11900})"),
         "50x70",
         {{Package::printed, 3900, "70x100", Everyday{"50x70", 3900}},
          {Package::framed, 10900, "70x100", Everyday{"50x70", 11900}}}},
        // The everyday size cannot go to Ireland, yet it is priced: its line stays.
        {"everyday outside the region",
         catalogue(allFrames, R"({"none": 5900, "black": 15900})", R"({"none": 3900, "black": 10900})",
                   R"("availability": {"50x70": ["NL"]})"),
         "50x70",
         {{Package::printed, 5900, "70x100", Everyday{"50x70", 3900}},
          {Package::framed, 15900, "70x100", Everyday{"50x70", 10900}}}},
        // An everyday size without a price: no line.
        {"everyday unpriced", catalogue(allFrames, R"({"none": 5900, "black": 15900})", R"({})"), "50x70",
         {{Package::printed, 5900, "70x100", std::nullopt}, {Package::framed, 15900, "70x100", std::nullopt}}},
        // The framed package takes its lowest frame; the printed one has no price without "none".
        {"no frame none",
         catalogue(R"(["black", "white"])", R"({"black": 15900, "white": 14900})", R"({"white": 12900})"), "50x70",
         {{Package::framed, 12900, "50x70", std::nullopt}}},
        {"only none", catalogue(R"(["none"])", R"({"none": 5900})", R"({"none": 3900})"), "50x70",
         {{Package::printed, 3900, "50x70", std::nullopt}}},
        {"no sizes", testing::printCatalogue(R"({"sizes": [], "frames": ["none", "black"], "launch_countries": ["IE"]})"),
         "50x70", {}},
    };
    for (const auto& c : cases) {
        shop.setCatalogue(c.catalogue);
        std::vector<Row> rows;
        for (const Package package : {Package::printed, Package::framed})
            if (auto row = PricingSheet::row(package, c.everyday))
                rows.push_back(*row);
        QVERIFY2(rows == c.rows, c.name);
        // The sheet's own rows take the catalogue's everyday size, here the same.
        QCOMPARE(Catalog::everydaySize(), std::string("50x70"));
        QVERIFY2(PricingSheet::rows() == c.rows, c.name);
    }

    // A price for a size the shop does not sell does not count.
    shop.setCatalogue(catalogue(allFrames, R"({"none": 5900})", R"({"none": 3900})",
                                R"("retail_cents": {"A0": {"none": 100}})"));
    QCOMPARE(PricingSheet::lowestPrice(Package::printed, "A0"), std::nullopt);
    QCOMPARE(PricingSheet::row(Package::printed, "A0")->everyday, std::nullopt);
}

void PricingSheetTest::frameColumnsAreOneForFramedWhenEveryFrameCostsTheSame()
{
    testing::ShopWorld shop;
    const FrameColumn noFrame{u"No frame"_s, "none"};
    const struct {
        const char* name;
        JSON catalogue;
        std::vector<FrameColumn> columns;
    } cases[] = {
        {"uniform",
         catalogue(allFrames, R"({"none": 5900, "black": 15900, "white": 15900, "oak": 15900})",
                   R"({"none": 3900, "black": 10900, "white": 10900, "oak": 10900})"),
         {noFrame, {u"Framed"_s, "black"}}},
        {"one size differs",
         catalogue(allFrames, R"({"none": 5900, "black": 15900, "white": 15900, "oak": 15900})",
                   R"({"none": 3900, "black": 10900, "white": 10950, "oak": 10900})"),
         {noFrame, {u"Black"_s, "black"}, {u"White"_s, "white"}, {u"Natural wood look"_s, "oak"}}},
        // A price for one frame and none for another is a difference too.
        {"one price missing",
         catalogue(allFrames, R"({"none": 5900, "black": 15900, "white": 15900, "oak": 15900})",
                   R"({"none": 3900, "black": 10900, "white": 10900})"),
         {noFrame, {u"Black"_s, "black"}, {u"White"_s, "white"}, {u"Natural wood look"_s, "oak"}}},
        // No frame at a size at all is uniform.
        {"unframed size", catalogue(allFrames, R"({"none": 5900})", R"({"none": 3900, "black": 10900, "white": 10900, "oak": 10900})"),
         {noFrame, {u"Framed"_s, "black"}}},
        {"frame ids the shop names itself",
         catalogue(R"(["none", "walnut", "black"])", R"({"none": 5900, "walnut": 17900, "black": 15900})", R"({})"),
         {noFrame, {u"walnut"_s, "walnut"}, {u"Black"_s, "black"}}},
        {"without none", catalogue(R"(["white", "black"])", R"({"white": 15900, "black": 15900})", R"({})"),
         {{u"Framed"_s, "white"}}},
        {"only none", catalogue(R"(["none"])", R"({"none": 5900})", R"({"none": 3900})"), {noFrame}},
        {"no sizes", testing::printCatalogue(R"({"sizes": [], "frames": ["none", "black", "white"]})"),
         {noFrame, {u"Framed"_s, "black"}}},
    };
    for (const auto& c : cases) {
        shop.setCatalogue(c.catalogue);
        const auto columns = PricingSheet::frameColumns();
        QStringList titles;
        for (const FrameColumn& column : columns)
            titles << column.title;
        QVERIFY2(columns == c.columns, qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(c.name), titles.join(u", "_s))));
    }
}

void PricingSheetTest::textsOfTheBlocksAndTheDrawingWidth()
{
    testing::ShopWorld shop;
    QCOMPARE(PricingSheet::priceText({Package::printed, 3900, "50x70", std::nullopt}), u"from €39 · 50 × 70 cm"_s);
    QCOMPARE(PricingSheet::priceText({Package::framed, 10950, "US18x24", std::nullopt}), u"from €109.50 · 18 × 24 in"_s);
    QCOMPARE(PricingSheet::everydayLine({Package::printed, 3900, "50x70", std::nullopt}), std::nullopt);
    QCOMPARE(PricingSheet::everydayLine({Package::printed, 3900, "70x100", Everyday{"50x70", 3950}}),
             std::optional<QString>(u"Smallest size 70 × 100 cm · 50 × 70 cm €39.50"_s));

    // W.width × 44 ÷ W.height to the nearest point, halves away from zero.
    const struct {
        QSizeF world;
        int width;
    } widths[] = {{{112, 185.7}, 27}, {{26.5, 44}, 27}, {{25.5, 44}, 26}, {{44, 44}, 44}, {{10, 0}, 0}};
    for (const auto& w : widths)
        QCOMPARE(PricingSheet::drawingWidth(w.world), w.width);
}

void PricingSheetTest::showsTheBlocksPromisesAndTheGridAtOneScale()
{
    testing::ShopWorld shop(testing::printCatalogue(
        R"({"sizes": ["50x70", "US18x24", "70x100"], "frames": ["none", "black", "white", "oak"],
            "launch_countries": ["IE", "NL", "US"], "availability": {"US18x24": ["US"]},
            "from_cents": {"70x100": {"none": 5900, "black": 15900, "white": 15900, "oak": 16900},
                           "50x70": {"none": 3900, "black": 10900, "white": 10900},
                           "US18x24": {"none": 2950, "black": 9900, "white": 9900, "oak": 10900}}})"));
    PricingSheet sheet;
    QCOMPARE(sheet.size(), QSize(620, 640));

    // The packages: the printed poster with its badge and its two lines, then the framed one.
    const auto& blocks = sheet.packageBlocks();
    QCOMPARE(blocks.size(), std::size_t(2));
    QCOMPARE(blocks[0].title->text(), u"Printed artwork"_s);
    QVERIFY(blocks[0].badge);
    QCOMPARE(blocks[0].badge->text(), u"Our recommendation"_s);
    QCOMPARE(blocks[0].price->text(), u"from €39 · 50 × 70 cm"_s);
    QCOMPARE(blocks[0].lines.size(), std::size_t(2));
    QCOMPARE(blocks[0].lines[1]->text(),
             u"Guests can write their wishes on it at the party, and it can be framed later."_s);
    QCOMPARE(blocks[1].title->text(), u"Framed artwork"_s);
    QCOMPARE(blocks[1].badge, nullptr);
    QCOMPARE(blocks[1].price->text(), u"from €109 · 50 × 70 cm"_s);
    QCOMPARE(blocks[1].lines.size(), std::size_t(1));
    // Only the printed block is padded for its highlight.
    QCOMPARE(blocks[0].widget->layout()->contentsMargins().top(), 10);
    QCOMPARE(blocks[1].widget->layout()->contentsMargins().top(), 0);

    QCOMPARE(sheet.promises().size(), std::size_t(4));
    const auto promise = [&](std::size_t index) { return sheet.promises()[index]->findChild<CheckRow*>()->label().text(); };
    QCOMPARE(promise(2), u"Delivery included, in IE, NL and the US. Faster delivery available at extra cost where the "
                         "print partner offers it."_s);

    // The grid: its heading, then every size in the shop's order, the oak frame costing more.
    QGridLayout& grid = sheet.grid();
    const QStringList heading{u"Size"_s, u"No frame"_s, u"Black"_s, u"White"_s, u"Natural wood look"_s};
    for (int column = 0; column < heading.size(); ++column)
        QCOMPARE(textAt(grid, 0, column), heading[column]);
    const std::vector<std::string> sizes = Catalog::printSizes();
    QCOMPARE(grid.rowCount(), 1 + static_cast<int>(sizes.size()));
    const QSizeF world = SizeScale::world(sizes, false);
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const int row = static_cast<int>(index) + 1;
        QWidget* cell = grid.itemAtPosition(row, 0)->widget();
        QCOMPARE(cell->objectName(), QString::fromStdString(sizes[index]));
        auto* drawing = cell->findChild<SizeScale*>();
        QVERIFY(drawing);
        QCOMPARE(drawing->fields().paper, sizes[index]);
        QVERIFY(drawing->fields().neutral && !drawing->fields().portrait && drawing->fields().others.empty());
        QCOMPARE(drawing->fields().world, std::optional<QSizeF>(world));
        QCOMPARE(drawing->size(), QSize(PricingSheet::drawingWidth(world), 44));
        QStringList labels;
        for (const QLabel* label : cell->findChildren<QLabel*>())
            labels << label->text();
        // An inch size says its centimetres under its label; a centimetre size has one line.
        if (sizes[index] == "US18x24")
            QCOMPARE(labels, (QStringList{u"18 × 24 in"_s, u"46 × 61 cm"_s}));
        else
            QCOMPARE(labels.size(), 1);
        for (int column = 1; column < heading.size(); ++column) {
            const std::string frame = PricingSheet::frameColumns()[static_cast<std::size_t>(column - 1)].frame;
            const auto cents = Catalog::fromCents(sizes[index], frame);
            QCOMPARE(textAt(grid, row, column), cents ? PrintOrderSheet::price(*cents) : u"—"_s);
        }
    }
    // The blocks and the grid agree: the printed poster's price is the 50 × 70 print without a frame.
    const auto fifty = std::find(sizes.begin(), sizes.end(), "50x70") - sizes.begin() + 1;
    QCOMPARE(u"from %1 · 50 × 70 cm"_s.arg(textAt(grid, static_cast<int>(fifty), 1)), blocks[0].price->text());
    QCOMPARE(textAt(grid, static_cast<int>(fifty), 4), u"—"_s);

    // What the application gives for nothing.
    QCOMPARE(sheet.appBlock().title->text(), u"The app"_s);
    QCOMPARE(sheet.appBlock().price->text(), u"Free"_s);
    QCOMPARE(sheet.appBlock().badge, nullptr);
    QCOMPARE(sheet.appBlock().checks.size(), std::size_t(3));
    QCOMPARE(sheet.appBlock().checks[2]->findChild<CheckRow*>()->label().text(),
             u"Play on this computer, as often as you like"_s);
}

void PricingSheetTest::aShopWithoutSizesHasOnlyTheGridsHeading()
{
    testing::ShopWorld shop(testing::printCatalogue(R"({"sizes": [], "frames": ["none", "black"]})"));
    PricingSheet sheet;
    QVERIFY(sheet.packageBlocks().empty());
    QCOMPARE(sheet.promises().size(), std::size_t(4));
    QCOMPARE(sheet.grid().count(), 3);
    QCOMPARE(textAt(sheet.grid(), 0, 2), u"Framed"_s);
}

void PricingSheetTest::closeEndsTheSheetItIsIn()
{
    testing::ShopWorld shop;
    QWidget window;
    window.resize(800, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* sheet = new StudioSheet(window, true);
    auto* content = new PricingSheet;
    sheet->setContent(content);
    QSignalSpy finished(sheet, &QDialog::finished);
    QSignalSpy dismissed(content, &PricingSheet::dismissed);
    sheet->open();
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(content->closeButton().text(), u"Close"_s);
    content->closeButton().click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dismissed.count(), 1);
    delete sheet;
}

void PricingSheetTest::pictures()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        testing::ShopWorld shop(*Catalog::load({appResourcesFolder() / "catalog.json"}));
        QWidget window;
        auto* sheet = new StudioSheet(window, true);
        sheet->setContent(new PricingSheet);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTest::qWait(50);
        testing::saveScreenshot(*sheet, u"pricing-sheet-"_s + lookName(look));
        // Scrolled to its end: the grid and the app.
        auto* scroll = sheet->findChild<QAbstractScrollArea*>(u"pricingScroll"_s);
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(20);
        testing::saveScreenshot(*sheet, u"pricing-sheet-%1-end"_s.arg(lookName(look)));
        delete sheet;
    }
}

RIRAZOVAR_QT_TEST(PricingSheetTest)

}  // namespace rirazovar

#include "pricing_sheet_test.moc"
