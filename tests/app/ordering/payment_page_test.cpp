// The payment page: its navigation policy as a table, and the page itself in the browser with data pages
// and loopback addresses (no network), where a return to the shop finishes, a frame or another checkout
// does not, new windows go to the browser and failures are reported.
#include "app/ordering/payment_page.h"

#include <QTest>
#include <vector>

#include "app/base/interface_language.h"
#include "tests/app/ordering/web_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Decision = PaymentPage::Decision;
using LoadState = PaymentPage::LoadState;

namespace {

const char* name(Decision decision)
{
    switch (decision) {
    case Decision::allow: return "allow";
    case Decision::cancel: return "cancel";
    case Decision::finish: return "finish";
    }
    return "?";
}

// A page and what it reported.
struct RecordedPage {
    std::vector<LoadState> states;
    int finished = 0;
    std::unique_ptr<PaymentPage> page;

    RecordedPage(const QUrl& url, const QString& checkout)
    {
        page = std::make_unique<PaymentPage>(
            url, checkout, [this](const LoadState& state) { states.push_back(state); }, [this] { ++finished; });
        page->resize(480, 360);
        page->show();
    }
    [[nodiscard]] bool reaches(LoadState::Kind kind, int milliseconds = 20000)
    {
        return QTest::qWaitFor([&] { return !states.empty() && states.back().kind() == kind; }, milliseconds);
    }
};

// The addresses the opener was given while the test ran.
struct RecordedOpener {
    PaymentPage::Opener saved = PaymentPage::opener();
    std::vector<QUrl> opened;
    RecordedOpener()
    {
        PaymentPage::opener() = [this](const QUrl& url) { opened.push_back(url); };
    }
    ~RecordedOpener() { PaymentPage::opener() = saved; }
};

}  // namespace

class PaymentPageTest : public QObject {
    Q_OBJECT
private slots:
    void decidesEveryNavigation();
    void readsTheCheckoutOfTheQuery();
    void wordsTheFailuresItKnows();
};

void PaymentPageTest::decidesEveryNavigation()
{
    const struct {
        const char* url;
        bool mainFrame;
        Decision decision;
    } cases[] = {
        // The shop's return address with this checkout, in the main frame: the payment's end.
        {"https://shop.rirazovar.com/paid?checkout=co_1", true, Decision::finish},
        {"https://shop.rirazovar.com/paid?session=s&checkout=co_1&checkout=co_2", true, Decision::finish},
        {"http://shop.rirazovar.com/paid?checkout=co_1", true, Decision::finish},
        // Another checkout, none, an empty one, a frame: an ordinary page.
        {"https://shop.rirazovar.com/paid?checkout=co_2", true, Decision::allow},
        {"https://shop.rirazovar.com/paid?checkout=co_12", true, Decision::allow},
        {"https://shop.rirazovar.com/paid", true, Decision::allow},
        {"https://shop.rirazovar.com/paid?checkout", true, Decision::allow},
        {"https://shop.rirazovar.com/paid?Checkout=co_1", true, Decision::allow},
        {"https://shop.rirazovar.com/paid?checkout=co_2&checkout=co_1", true, Decision::allow},
        {"https://shop.rirazovar.com/paid?checkout=co_1", false, Decision::allow},
        // The provider's own pages that carry the id are its pages; a look-alike host is not the provider.
        {"https://checkout.stripe.com/c/pay?checkout=co_1", true, Decision::allow},
        {"https://stripe.com/?checkout=co_1", true, Decision::allow},
        {"https://CHECKOUT.STRIPE.COM/?checkout=co_1", true, Decision::allow},
        {"https://notstripe.com/?checkout=co_1", true, Decision::finish},
        {"https://stripe.com.example.net/?checkout=co_1", true, Decision::finish},
        // Secure content and the pages a page makes itself load; anything else is refused.
        {"https://checkout.stripe.com/c/pay/co_1", true, Decision::allow},
        {"about:blank", true, Decision::allow},
        {"about:srcdoc", false, Decision::allow},
        {"data:text/html,<p>3-D Secure</p>", false, Decision::allow},
        {"blob:https://checkout.stripe.com/8f1e", true, Decision::allow},
        {"http://checkout.stripe.com/c/pay/co_1", true, Decision::cancel},
        {"http://example.net/", false, Decision::cancel},
        {"file:///etc/passwd", true, Decision::cancel},
        {"javascript:alert(1)", true, Decision::cancel},
        {"ftp://example.net/file", true, Decision::cancel},
        {"", true, Decision::cancel},
        {"no scheme at all", true, Decision::cancel},
    };
    for (const auto& c : cases) {
        const Decision decision = PaymentPage::policy(QUrl(QString::fromUtf8(c.url)), c.mainFrame, u"co_1"_s);
        QVERIFY2(decision == c.decision, qPrintable(u"%1 (main frame %2): %3, expected %4"_s.arg(
                                             QString::fromUtf8(c.url), QString::number(c.mainFrame),
                                             QString::fromUtf8(name(decision)), QString::fromUtf8(name(c.decision)))));
    }
}

void PaymentPageTest::readsTheCheckoutOfTheQuery()
{
    const struct {
        const char* url;
        std::optional<QString> value;
    } cases[] = {
        {"https://a.example/?checkout=co_1", u"co_1"_s},
        {"https://a.example/?checkout=co%201&x=y", u"co 1"_s},
        {"https://a.example/?checkout=a+b", u"a+b"_s},
        {"https://a.example/?check%6Fut=co_1", u"co_1"_s},
        {"https://a.example/?checkout=", u""_s},
        {"https://a.example/?checkout", std::nullopt},
        {"https://a.example/?checkouts=co_1", std::nullopt},
        {"https://a.example/", std::nullopt},
    };
    for (const auto& c : cases)
        QCOMPARE(PaymentPage::checkoutValue(QUrl(QString::fromUtf8(c.url))), c.value);
    QVERIFY(PaymentPage::isProviderHost(u"stripe.com"_s));
    QVERIFY(PaymentPage::isProviderHost(u"js.Stripe.com"_s));
    QVERIFY(!PaymentPage::isProviderHost(u"notstripe.com"_s));
    QVERIFY(!PaymentPage::isProviderHost(u"stripe.com.evil.example"_s));
}

void PaymentPageTest::wordsTheFailuresItKnows()
{
    installInterfaceLanguage("en");
    QCOMPARE(PaymentPage::failureDescription(-106, u"net::ERR_INTERNET_DISCONNECTED"_s),
             u"The Internet connection appears to be offline."_s);
    QCOMPARE(PaymentPage::failureDescription(-7, u"net::ERR_TIMED_OUT"_s), u"The request timed out."_s);
    QCOMPARE(PaymentPage::failureDescription(-118, u"net::ERR_CONNECTION_TIMED_OUT"_s), u"The request timed out."_s);
    QCOMPARE(PaymentPage::failureDescription(-102, u"net::ERR_CONNECTION_REFUSED"_s), u"net::ERR_CONNECTION_REFUSED"_s);
}

// In the browser, under Xvfb.
class PaymentPageWebTest : public QObject {
    Q_OBJECT
private slots:
    // Each test skips on its own: a class skipped as a whole would end the program's later classes too.
    void init()
    {
        if (!testing::hasBrowserDisplay())
            QSKIP("Runs in the browser under Xvfb (the app_ordering_payment_page test).");
        installInterfaceLanguage("en");
    }

    void finishesAtTheReturnAddressWithoutLoadingIt();
    void aFrameOrAnotherCheckoutDoesNotFinish();
    void refusesInsecurePagesWithoutAFailure();
    void opensNewWindowsInTheBrowser();
    void reportsAPageThatCannotBeReached();
    void stopsALoadThatTakesTooLong();
    void reloadsForANewToken();
};

void PaymentPageWebTest::finishesAtTheReturnAddressWithoutLoadingIt()
{
    const int port = testing::closedPort();
    const QUrl page = testing::htmlPage(
        u"<p>Stripe</p><script>setTimeout(() => { location.href = 'https://127.0.0.1:%1/paid?checkout=co_1'; }, 50)</script>"_s.arg(port));
    RecordedPage recorded(page, u"co_1"_s);
    QVERIFY(QTest::qWaitFor([&] { return recorded.finished == 1; }, 20000));
    QTest::qWait(300);
    // The page stays on the last page of the provider; nothing failed.
    QCOMPARE(recorded.page->currentUrl(), page);
    QCOMPARE(recorded.finished, 1);
    QCOMPARE(recorded.states.back(), LoadState::loaded());
    for (const LoadState& state : recorded.states)
        QVERIFY(state.kind() != LoadState::Kind::failed);
}

void PaymentPageWebTest::aFrameOrAnotherCheckoutDoesNotFinish()
{
    const int port = testing::closedPort();
    const QString returnAddress = u"https://127.0.0.1:%1/paid?checkout="_s.arg(port);
    const struct {
        const char* name;
        QString html;
    } cases[] = {
        {"a frame", u"<iframe src='%1co_1'></iframe>"_s.arg(returnAddress)},
        {"another checkout", u"<script>location.href = '%1co_2';</script>"_s.arg(returnAddress)},
    };
    for (const auto& c : cases) {
        RecordedPage recorded(testing::htmlPage(c.html), u"co_1"_s);
        // The address loads as any other (and fails, nobody listening there), in the frame or the page.
        QVERIFY2(QTest::qWaitFor([&] { return recorded.states.size() >= 2; }, 20000), c.name);
        QTest::qWait(500);
        QVERIFY2(recorded.finished == 0, c.name);
    }
}

void PaymentPageWebTest::refusesInsecurePagesWithoutAFailure()
{
    const QUrl page = testing::htmlPage(
        u"<script>setTimeout(() => { location.href = 'http://127.0.0.1:%1/card'; }, 50)</script>"_s.arg(testing::closedPort()));
    RecordedPage recorded(page, u"co_1"_s);
    QVERIFY(recorded.reaches(LoadState::Kind::loaded));
    QTest::qWait(600);
    QCOMPARE(recorded.page->currentUrl(), page);
    QCOMPARE(recorded.states, (std::vector<LoadState>{LoadState::loading(), LoadState::loaded()}));
    QCOMPARE(recorded.finished, 0);
}

void PaymentPageWebTest::opensNewWindowsInTheBrowser()
{
    RecordedOpener opener;
    const QString secure = u"https://127.0.0.1:%1/help"_s.arg(testing::closedPort());
    RecordedPage recorded(testing::htmlPage(u"<script>window.open('http://127.0.0.1:1/plain'); window.open('%1');"
                                            "window.open('https://127.0.0.1:1/paid?checkout=co_1');</script>"_s.arg(secure)),
                          u"co_1"_s);
    QVERIFY(QTest::qWaitFor([&] { return opener.opened.size() >= 2; }, 20000));
    QTest::qWait(300);
    // Only the https windows, each in the browser; a window never finishes the payment.
    QCOMPARE(opener.opened, (std::vector<QUrl>{QUrl(secure), QUrl(u"https://127.0.0.1:1/paid?checkout=co_1"_s)}));
    QCOMPARE(recorded.finished, 0);
}

void PaymentPageWebTest::reportsAPageThatCannotBeReached()
{
    RecordedPage recorded(QUrl(u"https://127.0.0.1:%1/pay"_s.arg(testing::closedPort())), u"co_1"_s);
    QVERIFY(recorded.reaches(LoadState::Kind::failed));
    QCOMPARE(recorded.states.front(), LoadState::loading());
    QCOMPARE(recorded.states.back().description(), u"net::ERR_CONNECTION_REFUSED"_s);
}

void PaymentPageWebTest::stopsALoadThatTakesTooLong()
{
    const testing::SilentPort silent;
    RecordedPage recorded(silent.url(), u"co_1"_s);
    recorded.page->setLoadTimeout(400ms);
    QVERIFY(recorded.reaches(LoadState::Kind::failed));
    QCOMPARE(recorded.states.back(), LoadState::failed(u"The request timed out."_s));
    // The stopped load reports nothing more.
    QTest::qWait(300);
    QCOMPARE(recorded.states.back(), LoadState::failed(u"The request timed out."_s));
}

void PaymentPageWebTest::reloadsForANewToken()
{
    RecordedPage recorded(QUrl(u"https://127.0.0.1:%1/pay"_s.arg(testing::closedPort())), u"co_1"_s);
    QVERIFY(recorded.reaches(LoadState::Kind::failed));
    const std::size_t before = recorded.states.size();
    // The same token changes nothing; another loads the checkout again.
    recorded.page->setReloadToken(0);
    QTest::qWait(300);
    QCOMPARE(recorded.states.size(), before);
    recorded.page->setReloadToken(1);
    QVERIFY(QTest::qWaitFor([&] { return recorded.states.size() >= before + 2; }, 20000));
    QCOMPARE(recorded.states[before], LoadState::loading());
    QCOMPARE(recorded.states.back().kind(), LoadState::Kind::failed);
}

RIRAZOVAR_QT_TEST(PaymentPageTest)
RIRAZOVAR_QT_TEST(PaymentPageWebTest)

}  // namespace rirazovar

#include "payment_page_test.moc"
