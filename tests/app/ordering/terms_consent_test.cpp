#include "app/ordering/terms_consent.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/terms_sheet.h"
#include "app/studio/sidebar/look_sections.h"
#include "app/studio/studio_sheet.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace {

using Answer = testing::LoopbackServer::Answer;

const std::string acceptance = "I accept the terms of sale & the withdrawal notice.";

// Waits until the model's load has ended.
bool loaded(const CheckoutConsentModel& model)
{
    return QTest::qWaitFor([&] { return !model.loading(); }, 20000);
}

// The consent as the order panel shows it: a panel column wide.
struct Panel : testing::PaperWindow<TermsConsent> {
    explicit Panel(CheckoutConsentModel& model) : PaperWindow(380, 20, model), consent(view)
    {
        window.resize(380, 130);
    }
    TermsConsent* consent;
};

// The window as it is once its layout has taken the last change in.
void saveScreenshot(QWidget& window, const QString& name)
{
    QTest::qWait(30);
    testing::saveScreenshot(window, name);
}

// Which of its three contents the view shows: "terms", "loading" or "failed".
QString shownState(const TermsConsent& view)
{
    QStringList shown;
    if (view.readLink().isVisibleTo(view.parentWidget()))
        shown << "terms";
    if (view.loadingLine().isVisibleTo(view.parentWidget()))
        shown << "loading";
    if (view.retryButton().isVisibleTo(view.parentWidget()))
        shown << "failed";
    return shown.join('+');
}

}  // namespace

class TermsConsentTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        installInterfaceLanguage("en");
        Appearance::shared().setOverride(false);
    }
    void aFreshModelBlocksAndOffersRetry();
    void tickingAcceptsTheTermsAndAReloadWithdrawsIt();
    void loadsOnceAtATime();
    void unusableTermsFailAndRetryLoadsAgain();
    void anEndedLoadFails();
    void showsTheFullTermsUntilDoneOrEscape();
    void screenshots();
};

void TermsConsentTest::aFreshModelBlocksAndOffersRetry()
{
    CheckoutConsentModel model;
    QCOMPARE(model.blocker(), QString("The terms could not be loaded. Try again before paying."));
    QVERIFY(!model.accepted());
    QVERIFY(!model.loading() && !model.failed());

    Panel panel(model);
    panel.window.show();
    QCOMPARE(shownState(*panel.consent), QString("failed"));
    QCOMPARE(panel.consent->failureText().text(), QString("The terms could not be loaded. Try again before paying."));
    QCOMPARE(panel.consent->retryButton().text(), QString("Retry"));
}

void TermsConsentTest::tickingAcceptsTheTermsAndAReloadWithdrawsIt()
{
    testing::LoopbackShop shop;
    shop.server.answer("GET", "/shop/contracts/current", Answer::json(testing::termsDocument("en")));
    CheckoutConsentModel model;
    Panel panel(model);
    panel.window.show();

    model.reload();
    QVERIFY(model.loading());
    QCOMPARE(model.blocker(), QString("Loading terms…"));
    QCOMPARE(shownState(*panel.consent), QString("loading"));
    QVERIFY(loaded(model));
    QVERIFY(!model.failed());
    QVERIFY(model.consent().document());
    QCOMPARE(model.blocker(), QString("Accept the terms of sale to continue."));
    QCOMPARE(shownState(*panel.consent), QString("terms"));
    // The terms' own words, as written: an ampersand is no shortcut, markup no markup.
    QCOMPARE(panel.consent->checkbox().text(), QString::fromStdString(acceptance));
    QCOMPARE(panel.consent->checkbox().sentence().textFormat(), Qt::PlainText);
    QVERIFY(!panel.consent->checkbox().box().isChecked());

    QTest::mouseClick(&panel.consent->checkbox().box(), Qt::LeftButton);
    QVERIFY(model.consent().accepted());
    QCOMPARE(model.blocker(), std::nullopt);
    QVERIFY(model.accepted() == (AcceptedContract{"2024-06", sha256Hex(testing::termsText), "en"}));
    QCOMPARE(model.accepted()->json().pythonCanonicalText(),
             R"({"terms_accepted": true, "terms_sha256": ")" + sha256Hex(testing::termsText) +
                 R"(", "terms_version": "2024-06"})");
    // A press on the sentence is a press on the box.
    QTest::mouseClick(&panel.consent->checkbox().sentence(), Qt::LeftButton);
    QVERIFY(!model.accepted());
    QTest::mouseClick(&panel.consent->checkbox().sentence(), Qt::LeftButton);
    QVERIFY(model.accepted());

    // Every load withdraws the acceptance, also when the same terms come back.
    model.reload();
    QVERIFY(!model.accepted());
    QVERIFY(!model.consent().document());
    QVERIFY(loaded(model));
    QVERIFY(model.consent().document());
    QVERIFY(!model.accepted());
    QVERIFY(!panel.consent->checkbox().box().isChecked());
    QCOMPARE(model.blocker(), QString("Accept the terms of sale to continue."));
}

void TermsConsentTest::loadsOnceAtATime()
{
    testing::LoopbackShop shop;
    shop.server.answer("GET", "/shop/contracts/current", Answer::json(testing::termsDocument("en")));
    CheckoutConsentModel model;
    QSignalSpy loading(&model, &CheckoutConsentModel::loadingChanged);
    model.reload();
    model.reload();
    QVERIFY(loaded(model));
    QTest::qWait(100);
    QCOMPARE(shop.server.requests("/shop/contracts/current").size(), std::size_t(1));
    QCOMPARE(loading.count(), 2);
    QVERIFY(model.consent().document());
}

void TermsConsentTest::unusableTermsFailAndRetryLoadsAgain()
{
    testing::LoopbackShop shop;
    JSON wrongDigest = testing::termsDocument("en");
    wrongDigest.set("sha256", sha256Hex("other terms"));
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {
        {"a wrong digest", Answer::json(wrongDigest)},
        {"terms of another language", Answer::json(testing::termsDocument("de"))},
        {"no acceptance text", Answer::json(testing::termsDocument("en", std::nullopt))},
        {"a refusal", Answer::json(JSON::object({{"error", "no_terms"}, {"message", "No terms."}}), 404)},
        {"no JSON", Answer{200, "<html/>", "text/html", {}}},
    };
    CheckoutConsentModel model;
    Panel panel(model);
    panel.window.show();
    for (const auto& c : cases) {
        shop.server.answer("GET", "/shop/contracts/current", c.answer);
        model.reload();
        QVERIFY2(loaded(model), c.name);
        QVERIFY2(model.failed(), c.name);
        QVERIFY2(!model.consent().document(), c.name);
        QVERIFY2(model.blocker() == QString("The terms could not be loaded. Try again before paying."), c.name);
        QVERIFY2(shownState(*panel.consent) == "failed", c.name);
    }

    shop.server.answer("GET", "/shop/contracts/current", Answer::json(testing::termsDocument("en")));
    QTest::mouseClick(&panel.consent->retryButton(), Qt::LeftButton);
    QVERIFY(model.loading());
    QVERIFY(!model.failed());
    QVERIFY(loaded(model));
    QVERIFY(!model.failed());
    QCOMPARE(shownState(*panel.consent), QString("terms"));
}

void TermsConsentTest::anEndedLoadFails()
{
    testing::LoopbackShop shop;
    const testing::SilentRoute silent(shop.server, "/shop/contracts/current");
    CheckoutConsentModel model;
    model.reload();
    QTest::qWait(100);
    QVERIFY(model.loading());
    model.cancel();
    QVERIFY(QTest::qWaitFor([&] { return !model.loading(); }, 4000));
    QVERIFY(model.failed());
    QVERIFY(!model.consent().document());
}

void TermsConsentTest::showsTheFullTermsUntilDoneOrEscape()
{
    testing::LoopbackShop shop;
    shop.server.answer("GET", "/shop/contracts/current", Answer::json(testing::termsDocument("en")));
    CheckoutConsentModel model;
    Panel panel(model);
    panel.window.show();
    model.reload();
    QVERIFY(loaded(model));

    QTest::mouseClick(&panel.consent->readLink(), Qt::LeftButton);
    QVERIFY(panel.consent->reading());
    StudioSheet* sheet = panel.consent->termsSheet();
    QVERIFY(sheet && sheet->isVisible());
    auto* terms = qobject_cast<TermsSheet*>(sheet->content());
    QVERIFY(terms);
    QCOMPARE(terms->text().text(), QString::fromUtf8(testing::termsText));
    QCOMPARE(terms->text().textFormat(), Qt::PlainText);
    QVERIFY(terms->text().textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(terms->width(), TermsSheet::sheetWidth);

    // Terms gone while the sheet is open leave it empty.
    model.setConsent(CheckoutConsent());
    QCOMPARE(terms->text().text(), QString());
    model.reload();
    QVERIFY(loaded(model));
    QCOMPARE(terms->text().text(), QString::fromUtf8(testing::termsText));

    QTest::mouseClick(&terms->doneButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !panel.consent->reading(); }, 2000));

    panel.consent->setReading(true);
    QVERIFY(panel.consent->reading());
    QTest::keyClick(panel.consent->termsSheet(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return !panel.consent->reading(); }, 2000));
}

void TermsConsentTest::screenshots()
{
    installStudioPalette();
    testing::LoopbackShop shop;
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        shop.server.answer("GET", "/shop/contracts/current", Answer::json(testing::termsDocument(language)));
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            const QString suffix = QStringLiteral("-%1%2").arg(language, dark ? "-dark" : "");
            CheckoutConsentModel model;
            Panel panel(model);
            panel.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
            saveScreenshot(panel.window, "terms-consent-failed" + suffix);
            {
                const testing::SilentRoute silent(shop.server, "/shop/contracts/current");
                model.reload();
                QTest::qWait(50);
                saveScreenshot(panel.window, "terms-consent-loading" + suffix);
                model.cancel();
                QVERIFY(loaded(model));
            }
            shop.server.answer("GET", "/shop/contracts/current", Answer::json(testing::termsDocument(language)));
            model.reload();
            QVERIFY(loaded(model));
            QVERIFY(model.consent().document());
            saveScreenshot(panel.window, "terms-consent-ready" + suffix);
            model.setAccepted(true);
            saveScreenshot(panel.window, "terms-consent-accepted" + suffix);
            panel.consent->setReading(true);
            QVERIFY(QTest::qWaitForWindowExposed(panel.consent->termsSheet()));
            saveScreenshot(*panel.consent->termsSheet(), "terms-sheet" + suffix);
            panel.consent->setReading(false);

            // Terms as long as real ones scroll.
            std::string longText;
            for (int article = 1; article <= 12; ++article)
                longText += std::to_string(article) + ". Article " + std::to_string(article) +
                            "\nThe maker prints every poster to order. Delivery times are estimates; the parcel "
                            "is insured until it is handed over.\n\n";
            shop.server.answer("GET", "/shop/contracts/current",
                               Answer::json(testing::termsDocument(language, acceptance, longText)));
            model.reload();
            QVERIFY(loaded(model));
            panel.consent->setReading(true);
            QVERIFY(QTest::qWaitForWindowExposed(panel.consent->termsSheet()));
            saveScreenshot(*panel.consent->termsSheet(), "terms-sheet-long" + suffix);
            panel.consent->setReading(false);
        }
    }
}

RIRAZOVAR_QT_TEST(TermsConsentTest)

}  // namespace rirazovar

#include "terms_consent_test.moc"
