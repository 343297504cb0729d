// The checkout's sheet of the order panel while the print file goes: the progress line, and the warning
// that the paid order's file could not be sent yet, with "Close" and "Try again" (Return); paying without
// a page shows nothing and asks nothing.
#include "app/ordering/print_order_stage_section.h"

#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/sheet_header.h"
#include "app/look/studio_label.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/print_order_panel_view.h"
#include "app/ordering/purchases.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/studio_sheet.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using Stage = PrintOrderSheet::Stage;

namespace {

using testing::Look;
using testing::looks;
using testing::lookName;
using testing::shownTexts;

// The order panel's view in a window, with a checkout under way whose hand-offs the test counts and fails.
struct StagedOrder {
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make(Package::printed);
    QWidget window;
    PrintOrderPanelView* view;
    int handOffs = 0;

    StagedOrder()
    {
        panel.setCheckout(PrintOrderPanel::Checkout{u"co_1"_s, std::nullopt});
        panel.setPrintFileHandOff([this](const std::string&, const std::string&, std::function<void(const QString&)>) {
            ++handOffs;
            QPromise<void> promise;
            promise.start();
            promise.setException(std::make_exception_ptr(Purchases::APIError(502, "upload", "The print partner is not reachable.")));
            promise.finish();
            return promise.future();
        });
        tintWithInk(window);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        view = new PrintOrderPanelView(panel, nullptr, &window);
        layout->addWidget(view);
        window.resize(1120, 800);
        window.show();
    }
    [[nodiscard]] PrintOrderStageSection& section() const { return *view->stageSection(); }
};

}  // namespace

class PrintOrderStageTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void showsTheProgressAsItComes();
    void warnsThatTheFileStillHasToGo();
    void closesTheWarningIntoTheCompletion();
    void showsNothingToPayWithoutAPage();
};

void PrintOrderStageTest::showsTheProgressAsItComes()
{
    StagedOrder order;
    QVERIFY(QTest::qWaitForWindowExposed(&order.window));
    order.panel.setStage(Stage::preparing(u"Starting the checkout… <b>"_s));
    QVERIFY(order.view->stageSheet() && order.section().preparingText());
    // The line as it came, beside the spinner, in a row at least 80 points high.
    QCOMPARE(order.section().preparingText()->text(), u"Starting the checkout… <b>"_s);
    QCOMPARE(order.section().preparingText()->textFormat(), Qt::PlainText);
    QVERIFY(order.section().findChild<BusySpinner*>() != nullptr);
    QVERIFY(order.section().height() >= PrintOrderStageSection::preparingMinimumHeight);
    order.panel.setStage(Stage::preparing(u"Sending the print file to our print partner…"_s));
    QCOMPARE(order.section().preparingText()->text(), u"Sending the print file to our print partner…"_s);
    QCOMPARE(order.view->stageSheet()->content()->width(), PrintOrderPanelView::stageWidth);
    QTest::qWait(50);
    testing::saveScreenshot(*order.view->stageSheet(), u"print-order-stage-preparing"_s);
}

void PrintOrderStageTest::warnsThatTheFileStillHasToGo()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        StagedOrder order;
        QVERIFY(QTest::qWaitForWindowExposed(&order.window));
        QVERIFY(testing::finishes(order.panel.handOverPrintFile()));
        QCOMPARE(order.handOffs, 1);
        QCOMPARE(order.panel.stage(), std::optional<Stage>(Stage::unsent(u"The print partner is not reachable."_s)));
        StudioSheet* sheet = order.view->stageSheet();
        QVERIFY(sheet && sheet->isVisible());
        auto* header = order.section().findChild<SheetHeader*>();
        QVERIFY(header && header->subtitle() && header->glyph());
        QCOMPARE(header->title()->text().front().text, ui::localized("Paid. The print file still has to go to the printer"));
        // The service's words as the subtitle, then what becomes of the order.
        QCOMPARE(header->subtitle()->text(), u"The print partner is not reachable."_s);
        QVERIFY(shownTexts(order.section()).contains(ui::localized(
            "Your order is safe and waits for the file. Try again now, or close: it is sent by itself the next time "
            "this mosaic is open and online.")));
        QVERIFY(order.section().closeButton() && order.section().tryAgainButton());
        QCOMPARE(order.section().tryAgainButton()->text(), ui::localized("Try again"));
        QVERIFY(order.section().tryAgainButton()->isDefault());
        QTest::qWait(50);
        testing::saveScreenshot(*sheet, u"print-order-stage-unsent-%1"_s.arg(lookName(look)));

        // Return tries again: the whole hand-off once more, and the warning again.
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return order.handOffs == 2; }));
        QVERIFY(QTest::qWaitFor([&] { return order.section().tryAgainButton() != nullptr; }));
        QCOMPARE(order.panel.stage()->kind(), Stage::Kind::unsent);
        QVERIFY(!order.fixture.session->completion());
    }
}

void PrintOrderStageTest::closesTheWarningIntoTheCompletion()
{
    StagedOrder order;
    QVERIFY(QTest::qWaitForWindowExposed(&order.window));
    QVERIFY(testing::finishes(order.panel.handOverPrintFile()));
    QVERIFY(order.section().closeButton());
    QTest::mouseClick(order.section().closeButton(), Qt::LeftButton);
    QCOMPARE(order.panel.stage(), std::nullopt);
    QVERIFY(QTest::qWaitFor([&] { return order.view->stageSheet() == nullptr; }));
    QVERIFY(order.fixture.session->completion());
    QCOMPARE(order.fixture.session->completion()->frame, u"none"_s);
    QCOMPARE(order.fixture.session->step(), JourneyStep::order);
}

void PrintOrderStageTest::showsNothingToPayWithoutAPage()
{
    StagedOrder order;
    order.fixture.shop.server.answer("GET", "/shop/licence",
                                     testing::LoopbackServer::Answer::json(JSON::object({{"status", "open"}})));
    order.panel.setStage(Stage::paying());
    QVERIFY(order.view->stageSheet());
    QCOMPARE(order.section().paymentPanel(), nullptr);
    QVERIFY(shownTexts(order.section()).isEmpty());
    QTest::qWait(200);
    QVERIFY(order.fixture.shop.server.requests("/shop/licence").empty());
}

RIRAZOVAR_QT_TEST(PrintOrderStageTest)

}  // namespace rirazovar

#include "print_order_stage_test.moc"
