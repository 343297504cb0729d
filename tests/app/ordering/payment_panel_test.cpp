// The payment panel: what its status line says in each state, the watch on a slow page and the retry,
// the way out to the browser; its view with the provider's page under Xvfb, in the checkout's sheet of
// the order panel, where Cancel and Escape end the paying stage and its watch; and, as the root user with
// the web view's sandbox on, the checkout that says why it has no page and keeps the program running.
#include "app/ordering/payment_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <unicode/locid.h>
#include <unistd.h>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/ordering/payment_page.h"
#include "app/ordering/payment_panel_view.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/print_order_panel_view.h"
#include "app/ordering/print_order_stage_section.h"
#include "app/studio/error_text_view.h"
#include "app/studio/quiet_link.h"
#include "app/studio/studio_sheet.h"
#include "show-support/web_engine_start.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/app/ordering/web_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/environment.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using LoadState = PaymentPage::LoadState;
using Status = PaymentPanel::Status;

namespace {

const QUrl checkoutPage(u"https://checkout.stripe.com/c/pay/co_1"_s);

// A process in which a web view can start, whoever runs the tests: the root user's only with the sandbox
// off. The panels these tests make never start one.
struct WebViewsStart {
    testing::ScopedVariable sandbox{"QTWEBENGINE_DISABLE_SANDBOX", "1"};
};

// The addresses the opener was given while the test ran.
struct RecordedPanelOpener {
    PaymentPage::Opener saved = PaymentPage::opener();
    std::vector<QUrl> opened;
    RecordedPanelOpener()
    {
        PaymentPage::opener() = [this](const QUrl& url) { opened.push_back(url); };
    }
    ~RecordedPanelOpener() { PaymentPage::opener() = saved; }
};

using testing::Look;
using testing::looks;
using testing::lookName;
using testing::shownTexts;

// The panel's view in a window of the sheet's paper, at the paying sheet's width.
struct PaymentPanelWindow {
    QWidget window;
    PaymentPanelView* view;

    explicit PaymentPanelWindow(PaymentPanel& panel)
    {
        tintWithInk(window);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        view = new PaymentPanelView(panel, &window);
        layout->addWidget(view);
        window.resize(PrintOrderPanelView::stagePayingWidth + 48, PaymentPanelView::panelHeight + 48);
        window.show();
    }
};

// The order panel's view in a window, its shop answering that the checkout is still open and its payment
// watch asking often; the paying stage shows the payment panel in the checkout's sheet.
struct CheckoutWindow {
    testing::OrderPanelFixture fixture;
    PrintOrderPanel* panel = nullptr;
    QWidget window;
    PrintOrderPanelView* view = nullptr;

    CheckoutWindow()
    {
        fixture.shop.server.answer("GET", "/shop/licence",
                                   testing::LoopbackServer::Answer::json(JSON::object({{"checkout_id", "co_1"}, {"status", "open"}})));
        panel = &fixture.make(Package::framed);
        panel->setPaymentPolling(50ms, PrintOrderPanel::paymentPollRounds);
        tintWithInk(window);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        view = new PrintOrderPanelView(*panel, nullptr, &window);
        layout->addWidget(view);
        window.resize(1120, 800);
        window.show();
    }

    // The checkout "co_1" at the address, in the paying stage.
    void pay(const QUrl& url)
    {
        panel->setCheckout(PrintOrderPanel::Checkout{u"co_1"_s, url});
        panel->setStage(PrintOrderSheet::Stage::paying());
    }
};

}  // namespace

class PaymentPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }

    void saysWhatThePageIsDoing();
    void watchesForASlowPageAndStartsOverOnRetry();
    void opensOnlyASecureCheckoutInTheBrowser();
};

void PaymentPanelTest::saysWhatThePageIsDoing()
{
    const struct {
        const char* name;
        bool finished;
        LoadState load;
        bool slow;
        Status status;
        bool offersBrowser;
        QString text;
    } cases[] = {
        {"loading", false, LoadState::loading(), false, Status::loading, false, u"Loading Stripe's secure page…"_s},
        {"slow", false, LoadState::loading(), true, Status::slow, true,
         u"This is taking longer than usual. Stripe's page can open in your browser instead; this window moves on by "
         "itself when the payment arrives either way."_s},
        {"failed", false, LoadState::failed(u"net::ERR_CONNECTION_REFUSED"_s), false, Status::failed, true,
         u"Stripe's page could not be loaded. (net::ERR_CONNECTION_REFUSED)"_s},
        {"loaded", false, LoadState::loaded(), true, Status::loaded, false,
         u"Your card details go to Stripe, not to Rirazovar. This window moves on by itself when the payment arrives."_s},
        {"paid while loading for long", true, LoadState::loading(), true, Status::paid, false, u"Paid. Confirming the payment…"_s},
        {"paid after a failure", true, LoadState::failed(u"x"_s), false, Status::paid, false, u"Paid. Confirming the payment…"_s},
    };
    const WebViewsStart start;
    for (const auto& c : cases) {
        PaymentPanel panel(checkoutPage, u"co_1"_s, std::nullopt, {});
        QVERIFY(panel.pageAvailable());
        panel.setSlowAfter(1ms);
        if (c.slow) {
            panel.appear();
            QVERIFY(QTest::qWaitFor([&] { return panel.slow(); }));
        }
        panel.setLoad(c.load);
        if (c.finished)
            panel.setFinished();
        QVERIFY2(panel.status() == c.status, c.name);
        QVERIFY2(panel.statusOffersBrowser() == c.offersBrowser, c.name);
        QCOMPARE(panel.statusText(), c.text);
    }
}

void PaymentPanelTest::watchesForASlowPageAndStartsOverOnRetry()
{
    const WebViewsStart start;
    PaymentPanel panel(checkoutPage, u"co_1"_s, std::nullopt, {});
    panel.setSlowAfter(60ms);
    // Not before the panel is on screen.
    QTest::qWait(120);
    QVERIFY(!panel.slow());
    panel.appear();
    QVERIFY(QTest::qWaitFor([&] { return panel.slow(); }, 2000));

    // A retry: slow no more until the time has passed again; the failure shown until the page loads anew.
    panel.setLoad(LoadState::failed(u"net::ERR_CONNECTION_REFUSED"_s));
    panel.retry();
    QCOMPARE(panel.reloads(), 1);
    QVERIFY(!panel.slow());
    QCOMPARE(panel.status(), Status::failed);
    panel.setLoad(LoadState::loading());
    QCOMPARE(panel.status(), Status::loading);
    QVERIFY(QTest::qWaitFor([&] { return panel.slow(); }, 2000));

    // A page that loads in time is never slow; a later appearance starts nothing.
    panel.retry();
    panel.setLoad(LoadState::loaded());
    panel.appear();
    QTest::qWait(150);
    QVERIFY(!panel.slow());
    QCOMPARE(panel.reloads(), 2);
}

void PaymentPanelTest::opensOnlyASecureCheckoutInTheBrowser()
{
    RecordedPanelOpener opener;
    int closed = 0;
    for (const char* url : {"https://checkout.stripe.com/c/pay/co_1", "http://checkout.stripe.com/c/pay/co_1", "https:///no-host"}) {
        PaymentPanel panel(QUrl(QString::fromUtf8(url)), u"co_1"_s, std::nullopt, [&closed] { ++closed; });
        panel.openInBrowser();
        panel.close();
    }
    QCOMPARE(opener.opened, std::vector<QUrl>{checkoutPage});
    QCOMPARE(closed, 3);
}

// The view, with the provider's page in the browser, under Xvfb.
class PaymentPanelWebTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void cleanupTestCase() { Appearance::shared().setOverride(std::nullopt); }
    // Each test skips on its own: a class skipped as a whole would end the program's later classes too.
    void init()
    {
        if (!testing::hasBrowserDisplay())
            QSKIP("Runs in the browser under Xvfb (the app_ordering_payment_panel test).");
        installInterfaceLanguage("en");
        Appearance::shared().setOverride(false);
    }

    // First of the class: only the first web profile of a program starts the web engine.
    void theNextOrderGoesToTheUsersCountryOnceAPaymentPageHasShown();
    void showsEachStateInItsStatusLine();
    void showsTheShownPageAndTheMessage();
    void retriesAndOpensTheBrowserFromTheStatusLine();
    void cancelAndEscapeClose();
    void paysInTheCheckoutSheetWhileTheWatchRuns();
};

// The program's first payment page starts the web engine, which sets the process's ICU locale to its
// own language alone ("en" for a user in the United States). The order after it still starts in the
// user's country, and prices and dates keep the user's region.
void PaymentPanelWebTest::theNextOrderGoesToTheUsersCountryOnceAPaymentPageHasShown()
{
    // As the interface language sets it for English in the United States.
    const testing::IcuDefaults unitedStates("en_US");
    CheckoutWindow checkout;
    QCOMPARE(checkout.panel->country(), u"US"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&checkout.window));
    const testing::SilentPort silent;
    checkout.pay(silent.url());
    QVERIFY(checkout.view->stageSection() && checkout.view->stageSection()->paymentPanel());
    QVERIFY(checkout.view->stageSection()->paymentPanel()->page() != nullptr);
    QTest::qWait(300);
    QCOMPARE(QString::fromLatin1(icu::Locale::getDefault().getName()), u"en_US"_s);
    QTest::mouseClick(&checkout.view->stageSection()->paymentPanel()->cancelButton(), Qt::LeftButton);

    PrintOrderPanel& next = checkout.fixture.make(Package::framed);
    QCOMPARE(next.country(), u"US"_s);
}

void PaymentPanelWebTest::showsEachStateInItsStatusLine()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        const testing::SilentPort silent;
        PaymentPanel panel(silent.url(), u"co_1"_s, std::nullopt, {});
        panel.setSlowAfter(300ms);
        PaymentPanelWindow window(panel);
        PaymentPanelView& view = *window.view;
        QVERIFY(QTest::qWaitForWindowExposed(&window.window));
        QCOMPARE(view.height(), PaymentPanelView::panelHeight);
        QVERIFY(view.page() != nullptr);
        QVERIFY(view.page()->height() >= PaymentPanelView::pageMinimumHeight);

        // Loading: the spinner's row, the footer's way out.
        QCOMPARE(panel.status(), Status::loading);
        QCOMPARE(shownTexts(view.statusLine()), QStringList{panel.statusText()});
        QVERIFY(view.browserLink().isVisible());
        QVERIFY(!view.message().isVisible());
        testing::saveScreenshot(window.window, u"payment-panel-loading-%1"_s.arg(lookName(look)));

        // Slow: the explanation and the retry row; the footer's link stands back.
        QVERIFY(QTest::qWaitFor([&] { return panel.slow(); }, 5000));
        QCOMPARE(shownTexts(view.statusLine()), QStringList{panel.statusText()});
        QVERIFY(view.retryButton() && view.retryBrowserButton());
        QVERIFY(!view.browserLink().isVisible());
        QTest::qWait(50);
        testing::saveScreenshot(window.window, u"payment-panel-slow-%1"_s.arg(lookName(look)));

        // Failed: the friendly text with the whole one under "Details", and the retry row.
        panel.setLoad(LoadState::failed(u"net::ERR_CONNECTION_REFUSED"_s));
        auto* error = view.statusLine().findChild<ErrorTextView*>();
        QVERIFY(error != nullptr);
        QCOMPARE(error->raw(), panel.statusText());
        QVERIFY(error->hasDetails());
        QVERIFY(view.retryButton() != nullptr);
        QVERIFY(!view.browserLink().isVisible());
        QTest::qWait(50);
        testing::saveScreenshot(window.window, u"payment-panel-failed-%1"_s.arg(lookName(look)));

        // Paid: confirming, whatever the page does; the footer's link is back.
        panel.setFinished();
        QCOMPARE(panel.status(), Status::paid);
        QCOMPARE(shownTexts(view.statusLine()), QStringList{panel.statusText()});
        QVERIFY(view.retryButton() == nullptr);
        QVERIFY(view.browserLink().isVisible());
        QTest::qWait(50);
        testing::saveScreenshot(window.window, u"payment-panel-paid-%1"_s.arg(lookName(look)));
    }
}

void PaymentPanelWebTest::showsTheShownPageAndTheMessage()
{
    PaymentPanel panel(testing::htmlPage(u"<body style='font: 15px sans-serif'><h3>Pay Rirazovar</h3>"
                                         "<p>€ 89.00</p><input placeholder='1234 1234 1234 1234'></body>"_s),
                       u"co_1"_s, std::nullopt, {});
    PaymentPanelWindow window(panel);
    PaymentPanelView& view = *window.view;
    QVERIFY(QTest::qWaitFor([&] { return panel.status() == Status::loaded; }, 20000));
    QCOMPARE(shownTexts(view.statusLine()), QStringList{panel.statusText()});
    // The order panel's message, as written, under the status line.
    panel.setMessage(u"The payment page expired. Start the order again. <b>"_s);
    QVERIFY(view.message().isVisible());
    QCOMPARE(view.message().text(), u"The payment page expired. Start the order again. <b>"_s);
    QCOMPARE(view.message().textFormat(), Qt::PlainText);
    QTest::qWait(300);
    testing::saveScreenshot(window.window, u"payment-panel-shown-message"_s);
    panel.setMessage(std::nullopt);
    QVERIFY(!view.message().isVisible());
}

void PaymentPanelWebTest::retriesAndOpensTheBrowserFromTheStatusLine()
{
    RecordedPanelOpener opener;
    const QUrl refused(u"https://127.0.0.1:%1/pay"_s.arg(testing::closedPort()));
    PaymentPanel panel(refused, u"co_1"_s, std::nullopt, {});
    PaymentPanelWindow window(panel);
    PaymentPanelView& view = *window.view;
    QVERIFY(QTest::qWaitFor([&] { return panel.status() == Status::failed; }, 20000));
    QCOMPARE(panel.load().description(), u"net::ERR_CONNECTION_REFUSED"_s);
    QVERIFY(view.retryButton() != nullptr);

    QTest::mouseClick(view.retryBrowserButton(), Qt::LeftButton);
    QCOMPARE(opener.opened, std::vector<QUrl>{refused});
    // "Try again" loads the checkout once more: loading, then the failure again.
    QTest::mouseClick(view.retryButton(), Qt::LeftButton);
    QCOMPARE(panel.reloads(), 1);
    QCOMPARE(view.page()->reloadToken(), 1);
    QVERIFY(QTest::qWaitFor([&] { return panel.status() == Status::loading; }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return panel.status() == Status::failed; }, 20000));
}

void PaymentPanelWebTest::cancelAndEscapeClose()
{
    const testing::SilentPort silent;
    int closed = 0;
    PaymentPanel panel(silent.url(), u"co_1"_s, std::nullopt, [&closed] { ++closed; });
    PaymentPanelWindow window(panel);
    PaymentPanelView& view = *window.view;
    window.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.window));
    QTest::mouseClick(&view.cancelButton(), Qt::LeftButton);
    QCOMPARE(closed, 1);
    // Escape, wherever the focus is in the panel: the page, or the footer.
    for (QWidget* focus : {static_cast<QWidget*>(view.page()), static_cast<QWidget*>(&view.browserLink())}) {
        QWidget* target = focus->focusProxy() != nullptr ? focus->focusProxy() : focus;
        target->setFocus();
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target, Qt::Key_Escape);
    }
    QCOMPARE(closed, 3);
}

void PaymentPanelWebTest::paysInTheCheckoutSheetWhileTheWatchRuns()
{
    for (const Look& look : looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        CheckoutWindow checkout;
        const testing::SilentPort silent;
        PrintOrderPanel& panel = *checkout.panel;
        PrintOrderPanelView* view = checkout.view;
        testing::OrderPanelFixture& fixture = checkout.fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&checkout.window));
        checkout.pay(silent.url());
        QVERIFY(view->stageSheet() && view->stageSection());
        PaymentPanelView* payment = view->stageSection()->paymentPanel();
        QVERIFY(payment != nullptr);
        QCOMPARE(payment->panel().url(), silent.url());
        QCOMPARE(payment->panel().checkoutID(), u"co_1"_s);
        // The watch runs from the moment the page shows.
        QVERIFY(QTest::qWaitFor([&] { return fixture.shop.server.requests("/shop/licence").size() >= 2; }, 5000));
        // The order panel's message reaches the page.
        panel.setMessage(u"The payment page expired. Start the order again."_s);
        QCOMPARE(payment->message().text(), u"The payment page expired. Start the order again."_s);
        QTest::qWait(100);
        testing::saveScreenshot(*view->stageSheet(), u"print-order-stage-paying-%1"_s.arg(lookName(look)));

        // Cancel ends the paying stage, the sheet and the watch.
        QTest::mouseClick(&payment->cancelButton(), Qt::LeftButton);
        QCOMPARE(panel.stage(), std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return view->stageSheet() == nullptr; }));
        QTest::qWait(100);
        const std::size_t asked = fixture.shop.server.requests("/shop/licence").size();
        QTest::qWait(300);
        QCOMPARE(fixture.shop.server.requests("/shop/licence").size(), asked);
        QCOMPARE(panel.message(), std::optional<QString>(u"The payment page expired. Start the order again."_s));
    }
}

// As the root user with the web view's sandbox on, where making the payment page would end the whole
// application (the area's own offscreen program).
class PaymentPanelRootTest : public QObject {
    Q_OBJECT
private slots:
    void saysWhyThePaymentPageCannotStartAsRoot();
};

// The checkout's sheet of the order panel: the frame says why there is no page, nothing loads, the browser
// is the way to pay, the payment watch runs on, and Cancel ends the stage as before.
void PaymentPanelRootTest::saysWhyThePaymentPageCannotStartAsRoot()
{
    if (::getuid() != 0)
        QSKIP("the web engine's sandbox refuses only the root user");
    const testing::ScopedVariable sandbox("QTWEBENGINE_DISABLE_SANDBOX", std::nullopt);
    const testing::ScopedVariable flags("QTWEBENGINE_CHROMIUM_FLAGS", std::nullopt);
    const auto restore = qScopeGuard([] { installInterfaceLanguage("en"); });
    QVERIFY(!showWebEngineCanStart());
    for (const char* language : {"en", "de", "fr"}) {
        installInterfaceLanguage(language);
        RecordedPanelOpener opener;
        CheckoutWindow checkout;
        PrintOrderPanel& panel = *checkout.panel;
        PrintOrderPanelView* view = checkout.view;
        QVERIFY(QTest::qWaitForWindowExposed(&checkout.window));
        checkout.pay(checkoutPage);
        QVERIFY(view->stageSheet() && view->stageSection());
        PaymentPanelView* payment = view->stageSection()->paymentPanel();
        QVERIFY(payment != nullptr);
        QVERIFY(payment->isVisible());
        QCOMPARE(payment->panel().status(), Status::unavailable);
        QVERIFY(payment->page() == nullptr);
        const QWidgetList widgets = QApplication::allWidgets();
        QVERIFY(std::none_of(widgets.begin(), widgets.end(),
                             [](const QWidget* widget) { return widget->inherits("QWebEngineView"); }));

        auto* notice = payment->findChild<QWidget*>(u"paymentUnavailable"_s);
        QVERIFY(notice != nullptr && notice->isVisible());
        QCOMPARE(notice->findChild<QLabel*>(u"reason"_s)->text(), payment->panel().statusText());
        if (QString(language) == u"en"_s) {
            QCOMPARE(notice->findChild<QLabel*>(u"headline"_s)->text(), u"The payment page can’t start"_s);
            QCOMPARE(payment->panel().statusText(),
                     u"Its web view does not run as the root user. Start the program as another user."_s);
        }
        // Nothing is under way: no spinner, no retry; the browser is the way to pay.
        QVERIFY(!payment->statusLine().isVisible());
        QVERIFY(payment->retryButton() == nullptr);
        QVERIFY(payment->browserLink().isVisible());
        QTest::mouseClick(&payment->browserLink(), Qt::LeftButton);
        QCOMPARE(opener.opened, std::vector<QUrl>{checkoutPage});

        // The watch asks the shop all the same: a payment made in the browser arrives.
        QVERIFY(QTest::qWaitFor([&] { return checkout.fixture.shop.server.requests("/shop/licence").size() >= 2; }, 5000));
        panel.setMessage(u"The payment page expired. Start the order again."_s);
        QCOMPARE(payment->message().text(), u"The payment page expired. Start the order again."_s);
        panel.setMessage(std::nullopt);
        // No watch of a slow page: the panel stays as it is.
        payment->panel().setSlowAfter(1ms);
        QTest::qWait(100);
        QVERIFY(!payment->panel().slow());
        testing::saveScreenshot(*view->stageSheet(), u"print-order-stage-paying-as-root-%1"_s.arg(QString(language)));

        QTest::mouseClick(&payment->cancelButton(), Qt::LeftButton);
        QCOMPARE(panel.stage(), std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return view->stageSheet() == nullptr; }));
    }
}

RIRAZOVAR_QT_TEST(PaymentPanelTest)
RIRAZOVAR_QT_TEST(PaymentPanelWebTest)
RIRAZOVAR_QT_TEST(PaymentPanelRootTest)

}  // namespace rirazovar

#include "payment_panel_test.moc"
