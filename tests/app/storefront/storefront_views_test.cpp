#include "app/storefront/storefront_views.h"

#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/ordering/size_scale.h"
#include "app/storefront/print_it_yourself.h"
#include "app/storefront/storefront_sheet.h"
#include "app/studio/studio_views.h"
#include "tests/app/storefront/storefront_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class StorefrontViewsTest : public QObject {
    Q_OBJECT
private slots:
    void fillsTheSidebarsSizePreviewAndPrintingInstructions();
    void theGiftChoiceTakesTheTablesShowMakersAsTheyAreWhenItIsMade();
};

void StorefrontViewsTest::fillsTheSidebarsSizePreviewAndPrintingInstructions()
{
    StudioViews views;
    fillStorefrontViews(views, {});
    QVERIFY(views.sizeScale);
    QVERIFY(views.printItYourself);

    // The preview draws the paper at the scale of every offered size: the person stays as it is.
    const std::vector<std::string> offered{"A3", "50x70", "70x100"};
    const std::unique_ptr<QWidget> preview(views.sizeScale("A3", true, offered));
    auto* scale = qobject_cast<SizeScale*>(preview.get());
    QVERIFY(scale);
    QCOMPARE(scale->fields().paper, std::string("A3"));
    QVERIFY(scale->fields().portrait);
    QVERIFY(scale->fields().others.empty());
    QVERIFY(!scale->fields().neutral);
    QCOMPARE(scale->fields().world, std::optional<QSizeF>(SizeScale::world(offered, true)));

    const std::unique_ptr<QWidget> printing(views.printItYourself("US18x24", false));
    auto* block = qobject_cast<PrintItYourself*>(printing.get());
    QVERIFY(block);
    QCOMPARE(block->paper(), std::string("US18x24"));
    QVERIFY(!block->isPortrait());
}

void StorefrontViewsTest::theGiftChoiceTakesTheTablesShowMakersAsTheyAreWhenItIsMade()
{
    testing::StorefrontProject studio;
    StudioViews views;
    int pricing = 0;
    fillStorefrontViews(views, [&pricing] { ++pricing; });
    QVERIFY(views.storefront);

    // Without the show's makers: neither the show nor its example is offered.
    std::unique_ptr<QWidget> plain(views.storefront(*studio.session));
    auto* storefront = qobject_cast<StorefrontSheet*>(plain.get());
    QVERIFY(storefront);
    QVERIFY(storefront->isEmbedded());
    QVERIFY(!storefront->playButton().isVisibleTo(storefront));
    storefront->allPricesButton().click();
    QCOMPARE(pricing, 1);

    // Makers filled after the storefront's (as the show's area does at launch) count from then on.
    std::vector<std::filesystem::path> opened;
    views.openShow = [&opened](const std::filesystem::path& project) { opened.push_back(project); };
    std::unique_ptr<QWidget> made(views.storefront(*studio.session));
    storefront = qobject_cast<StorefrontSheet*>(made.get());
    QVERIFY(storefront->playButton().isVisibleTo(storefront));
    storefront->playButton().click();
    QCOMPARE(opened, std::vector<std::filesystem::path>{studio.session->project()});
}

RIRAZOVAR_QT_TEST(StorefrontViewsTest)

}  // namespace rirazovar

#include "storefront_views_test.moc"
