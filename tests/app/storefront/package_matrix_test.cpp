// The package matrix: its two columns as a table over layouts, frames and catalogue prices (the paper
// taken as A2, sizes the shop does not print, missing prices, whole and part euros, the proportions of
// the pictures, the choice and what is read out), and the matrix on a project: the badge and the note,
// a click choosing a package, the columns following the layout, and the footer's two arrangements.
#include "app/storefront/package_matrix.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/interface_language.h"
#include "app/look/studio_badge.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/choice_tile.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/sidebar/accessible_value.h"
#include "engine/core/json_members.h"
#include "tests/app/storefront/storefront_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

bool isChosen(QAbstractButton& button)
{
    auto* look = dynamic_cast<ChoiceTile*>(ButtonLook::of(button));
    return look != nullptr && look->isChosen();
}

JSON layoutOn(std::optional<std::string> paper, bool portrait = true)
{
    JSON layout = JSON::object({{"orientation", portrait ? "portrait" : "landscape"}});
    if (paper)
        layout.set("paper", *paper);
    return layout;
}

}  // namespace

class PackageMatrixTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void cleanup() { installInterfaceLanguage("en"); }

    void columnsFollowThePaperTheFrameAndTheCatalogue();
    void partsNameWhatEachPackageHolds();
    void aClickChoosesAndTheColumnsFollowTheLayout();
    void theFooterStandsAtTheTrailingEdgeOnlyWhereItsLinesFit();
};

void PackageMatrixTest::columnsFollowThePaperTheFrameAndTheCatalogue()
{
    testing::ShopWorld shop;
    const struct {
        const char* name;
        std::optional<std::string> paper;
        bool portrait;
        const char* framedFrame;
        std::optional<Package> chosen;
        std::optional<QString> printedPrice;
        std::optional<QString> framedPrice;
        QString caption;
        double aspect;
    } cases[] = {
        // No paper is A2, which this shop prints.
        {"no paper", std::nullopt, true, "black", std::nullopt, u"from €29"_s, u"from €89"_s, u"A2 · 42 × 59 cm"_s,
         420.0 / 594.0},
        {"50x70 upright", "50x70", true, "black", Package::printed, u"from €39"_s, u"from €109"_s, u"50 × 70 cm"_s,
         500.0 / 700.0},
        // The framed price follows the frame: another frame, another price, here with cents.
        {"white frame", "50x70", false, "white", Package::framed, u"from €39"_s, u"from €109.50"_s, u"50 × 70 cm"_s,
         700.0 / 500.0},
        {"oak frame", "50x70", true, "oak", std::nullopt, u"from €39"_s, u"from €119"_s, u"50 × 70 cm"_s, 500.0 / 700.0},
        // A size without a framed price: no price line there, the size still said.
        {"no framed price", "70x100", true, "black", std::nullopt, u"from €59"_s, std::nullopt, u"70 × 100 cm"_s,
         700.0 / 1000.0},
        // A frame the catalogue does not price.
        {"unknown frame", "50x70", true, "walnut", std::nullopt, u"from €39"_s, std::nullopt, u"50 × 70 cm"_s,
         500.0 / 700.0},
        // Not printed: no prices, the reason instead of the size.
        {"not a print size", "A0", true, "black", Package::framed, std::nullopt, std::nullopt, u"Not printed at A0"_s,
         841.0 / 1189.0},
        {"unknown paper", "poster-x", true, "black", std::nullopt, std::nullopt, std::nullopt,
         u"Not printed at poster-x"_s, 99.0 / 70.0},
    };
    const std::filesystem::path preview = "/projects/p/output/r0/preview.jpg";
    for (const auto& c : cases) {
        const auto columns = PackageMatrix::columns(layoutOn(c.paper, c.portrait), preview, QString::fromLatin1(c.framedFrame),
                                                    c.chosen);
        QCOMPARE(columns.size(), std::size_t(2));
        const PackageColumn::Fields& printed = columns[0];
        const PackageColumn::Fields& framed = columns[1];
        QVERIFY2(printed.package == Package::printed && framed.package == Package::framed, c.name);
        QVERIFY2(printed.price == c.printedPrice, qPrintable(u"%1: %2"_s.arg(c.name, printed.price.value_or(u"none"_s))));
        QVERIFY2(framed.price == c.framedPrice, qPrintable(u"%1: %2"_s.arg(c.name, framed.price.value_or(u"none"_s))));
        QCOMPARE(printed.caption, c.caption);
        QCOMPARE(framed.caption, c.caption);
        QVERIFY2(printed.chosen == (c.chosen == Package::printed), c.name);
        QVERIFY2(framed.chosen == (c.chosen == Package::framed), c.name);
        // The pictures: the poster's proportions, unframed and in the chosen frame, on the wall.
        for (const PackageColumn::Fields* column : {&printed, &framed}) {
            QVERIFY2(std::abs(column->picture.aspect - c.aspect) < 1e-3, c.name);
            QCOMPARE(column->picture.preview, std::optional<std::filesystem::path>(preview));
            QVERIFY(column->picture.wall);
            QCOMPARE(column->picture.share, 0.8);
        }
        QCOMPARE(printed.picture.frame, u"none"_s);
        QCOMPARE(printed.picture.mouldingShare, 0.034);
        QCOMPARE(framed.picture.frame, QString::fromLatin1(c.framedFrame));
        QCOMPARE(framed.picture.mouldingShare, 0.05);
    }

    // Read out as one: the name, the price when there is one, and the caption.
    const auto priced = PackageMatrix::columns(layoutOn("50x70"), std::nullopt, u"black"_s, std::nullopt);
    QCOMPARE(PackageColumn::accessibilityLabel(priced[0]), u"Printed artwork, from €39, 50 × 70 cm"_s);
    const auto unpriced = PackageMatrix::columns(layoutOn("A0"), std::nullopt, u"black"_s, std::nullopt);
    QCOMPARE(PackageColumn::accessibilityLabel(unpriced[1]), u"Framed artwork, Not printed at A0"_s);
}

void PackageMatrixTest::partsNameWhatEachPackageHolds()
{
    QCOMPARE(PackageMatrix::parts(Package::printed),
             (std::vector<PackagePart>{{u"The digital artwork, to print anywhere"_s},
                                       {u"The poster on heavyweight matte art paper, delivered to your door"_s},
                                       {u"The Immersive video, for any screen or TV"_s}}));
    QCOMPARE(PackageMatrix::parts(Package::framed)[1].text,
             u"The poster in a frame (black, white or natural wood look), ready to hang"_s);
    installInterfaceLanguage("de");
    const auto german = PackageMatrix::parts(Package::framed);
    QCOMPARE(german.size(), std::size_t(3));
    QVERIFY(german[1].text != u"The poster in a frame (black, white or natural wood look), ready to hang"_s);
}

void PackageMatrixTest::aClickChoosesAndTheColumnsFollowTheLayout()
{
    testing::StorefrontProject studio("50x70");
    std::optional<Package> chosen;
    QString frame = u"black"_s;
    int sets = 0;
    QWidget window;
    tintWithInk(window);
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    auto* matrix = new PackageMatrix(
        *studio.session, {[&] { return chosen; }, [&](Package package) {
                              chosen = package;
                              ++sets;
                          }},
        [&] { return frame; }, &window);
    layout->addWidget(matrix);
    // As tall as the matrix needs at that width, where the window would keep the height its texts take
    // at their narrowest.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    window.resize(760, layout->heightForWidth(760));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    PackageColumn& printed = *matrix->columnViews().at(0);
    PackageColumn& framed = *matrix->columnViews().at(1);
    // Nothing chosen: neither column marked, both names in the primary colour.
    QVERIFY(!isChosen(printed) && !isChosen(framed));
    QCOMPARE(printed.name().palette().color(QPalette::ButtonText), StudioPalette::primaryLabel.resolved());
    // The badge and the guests' note belong to the printed poster; the framed column keeps the note's
    // room, unseen, so that the lists start level.
    QVERIFY(printed.badge() && printed.badge()->isVisible());
    QCOMPARE(printed.badge()->text(), u"Our recommendation"_s);
    QCOMPARE(framed.badge(), nullptr);
    QVERIFY(framed.note().isVisible());
    QCOMPARE(framed.note().palette().color(QPalette::WindowText).alpha(), 0);
    QCOMPARE(printed.note().palette().color(QPalette::WindowText).alpha(), 255);
    QCOMPARE(printed.partRows().size(), std::size_t(3));
    QCOMPARE(printed.partRows()[0]->y(), framed.partRows()[0]->y());
    QCOMPARE(printed.height(), framed.height());
    QCOMPARE(printed.width(), framed.width());
    QCOMPARE(printed.accessibleName(), u"Printed artwork, from €39, 50 × 70 cm"_s);
    QCOMPARE(framed.picture().fields().frame, u"black"_s);
    const auto picturesLoaded = [&] {
        return !printed.picture().face()->isLoading() && !framed.picture().face()->isLoading();
    };
    QTRY_VERIFY(picturesLoaded());
    testing::saveScreenshot(window, u"package-matrix-none"_s);

    // A click chooses; clicking the chosen column again keeps it.
    framed.click();
    QCOMPARE(chosen, std::optional<Package>(Package::framed));
    QVERIFY(isChosen(framed) && !isChosen(printed));
    QCOMPARE(accessibleValue(framed), u"chosen"_s);
    QCOMPARE(framed.name().palette().color(QPalette::ButtonText), StudioPalette::coral.resolved());
    framed.click();
    QCOMPARE(chosen, std::optional<Package>(Package::framed));
    QCOMPARE(sets, 2);

    // The embedder's frame reaches the framed column when it says so.
    frame = u"white"_s;
    matrix->follow();
    QCOMPARE(framed.fields().price, std::optional<QString>(u"from €109.50"_s));
    QCOMPARE(framed.picture().fields().frame, u"white"_s);
    QTRY_VERIFY(picturesLoaded());
    testing::saveScreenshot(window, u"package-matrix-framed"_s);

    // Another paper in the layout: every column follows.
    studio.project.setCurrentMember("paper", "A0");
    studio.session->reload();
    QTRY_COMPARE(printed.caption().text(), u"Not printed at A0"_s);
    QVERIFY(!printed.price().isVisible());
    QCOMPARE(framed.accessibleName(), u"Framed artwork, Not printed at A0"_s);
}

void PackageMatrixTest::theFooterStandsAtTheTrailingEdgeOnlyWhereItsLinesFit()
{
    testing::ShopWorld shop;
    PackageMatrixFooter footer;
    QCOMPARE(footer.lines().size(), std::size_t(2));
    QCOMPARE(footer.lines()[0]->text(), u"With every package: upload links, so friends can add their photos."_s);
    QVERIFY(footer.lines()[1]->text().startsWith(u"Prices include VAT for buyers in the EU. Delivery included, in IE and NL."_s));

    footer.show();
    const int wide = footer.sizeHint().width();
    QVERIFY(footer.trailingAt(wide));
    QVERIFY(!footer.trailingAt(wide - 1));
    footer.resize(wide + 100, footer.heightForWidth(wide + 100));
    // Both at the trailing edge, one line each.
    QCOMPARE(footer.lines()[0]->x(), footer.lines()[1]->x());
    QVERIFY(footer.lines()[0]->x() > 100);
    const int oneLine = footer.lines()[1]->height();

    // Too narrow: at the leading edge, wrapped, and the footer as tall as the wrapped lines.
    const int narrow = wide / 2;
    footer.resize(narrow, footer.heightForWidth(narrow));
    QCOMPARE(footer.lines()[0]->x(), 0);
    QCOMPARE(footer.lines()[1]->x(), 0);
    QVERIFY(footer.lines()[1]->height() > oneLine);
    QCOMPARE(footer.heightForWidth(narrow),
             footer.lines()[0]->height() + footer.lines()[1]->height() + PackageMatrixFooter::lineSpacing);
}

RIRAZOVAR_QT_TEST(PackageMatrixTest)

}  // namespace rirazovar

#include "package_matrix_test.moc"
