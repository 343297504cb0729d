#include <QTest>
#include <functional>

#include "app/base/interface_language.h"
#include "app/base/print_order_sheet.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/print_order_panel.h"
#include "tests/app/ordering/checkout_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Answer = testing::LoopbackServer::Answer;

}  // namespace

class OrderDetailsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }
    void cleanup() { installInterfaceLanguage("en"); }

    void namesTheFirstThingStillMissing();
    void namesWhatTheAddressSearchNeeds();
    void labelsTheSummaryByPackageAndCopies();
    void keepsTheCopiesFromOneToTen();
    void wordsThePayButtonAndTheApproval();
};

void OrderDetailsTest::namesTheFirstThingStillMissing()
{
    using Change = std::function<void(PrintOrderPanel&)>;
    const auto address = [](std::function<void(PrintOrderSheet::Address&)> edit) -> Change {
        return [edit](PrintOrderPanel& panel) {
            PrintOrderSheet::Address changed = panel.address();
            edit(changed);
            panel.setAddress(changed);
        };
    };
    const struct {
        const char* name;
        Change change;
        std::optional<QString> reason;
    } cases[] = {
        {"everything in", [](PrintOrderPanel&) {}, std::nullopt},
        {"a name of spaces", address([](auto& a) { a.name = u"  \t"_s; }), u"Fill in the name to deliver to."_s},
        {"no street", address([](auto& a) { a.line1.clear(); }), u"Fill in the delivery address."_s},
        {"a postcode of spaces", address([](auto& a) { a.postalCode = u" "_s; }), u"Fill in the postcode."_s},
        {"no city", address([](auto& a) { a.city.clear(); }), u"Fill in the city."_s},
        {"the US without a state",
         [](PrintOrderPanel& panel) { panel.setCountry(u"US"_s); }, u"Fill in the state."_s},
        {"the US with a state",
         [](PrintOrderPanel& panel) {
             panel.setCountry(u"US"_s);
             PrintOrderSheet::Address changed = panel.address();
             changed.state = u"NY"_s;
             panel.setAddress(changed);
         },
         std::nullopt},
        {"another country without a state", [](PrintOrderPanel& panel) { panel.setCountry(u"DE"_s); }, std::nullopt},
        {"a gift code without an e-mail", [](PrintOrderPanel& panel) { panel.setGiftCode(u"GIFT"_s); },
         u"Fill in your email for the receipt."_s},
        {"a gift code with a poor e-mail",
         [](PrintOrderPanel& panel) {
             panel.setGiftCode(u"GIFT"_s);
             panel.setEmail(u"anna@example"_s);
         },
         u"Fill in your email for the receipt."_s},
        {"a gift code with an e-mail",
         [](PrintOrderPanel& panel) {
             panel.setGiftCode(u"GIFT"_s);
             panel.setEmail(u" anna@example.org "_s);
         },
         std::nullopt},
        {"a gift code of spaces", [](PrintOrderPanel& panel) { panel.setGiftCode(u"   "_s); }, std::nullopt},
        {"the terms not accepted", [](PrintOrderPanel& panel) { panel.contract().setAccepted(false); },
         u"Accept the terms of sale to continue."_s},
        {"the artwork not approved", [](PrintOrderPanel& panel) { panel.setApproved(false); },
         u"Tick that you’ve checked your artwork."_s},
        // The first that applies wins.
        {"no name and no approval",
         [](PrintOrderPanel& panel) {
             panel.setApproved(false);
             panel.setAddress({});
         },
         u"Fill in the name to deliver to."_s},
    };
    testing::CheckoutFixture fixture;
    for (const auto& c : cases) {
        PrintOrderPanel& panel = fixture.ready();
        c.change(panel);
        // Another country asks for prices again.
        QVERIFY(QTest::qWaitFor([&] { return panel.quote().has_value(); }));
        QVERIFY2(panel.disabledReason() == c.reason,
                 qPrintable(u"%1: %2"_s.arg(c.name, panel.disabledReason().value_or(u"none"_s))));
        panel.disappear();
    }

    // The prices: before an offer comes, and after a failed request.
    fixture.answerQuotes(R"({"options": []})");
    PrintOrderPanel& waiting = fixture.make(Package::printed);
    waiting.setAddress(testing::dutchAddress());
    waiting.appear();
    QVERIFY(QTest::qWaitFor([&] { return waiting.quote() && waiting.contract().consent().document(); }));
    waiting.contract().setAccepted(true);
    waiting.setApproved(true);
    QCOMPARE(waiting.disabledReason(), std::optional<QString>(u"Waiting for the prices."_s));
    fixture.answerQuotes(JSON::object({{"error", "closed"}, {"message", "Closed."}}).pythonCanonicalText(), 503);
    QVERIFY(fixture.quote());
    QCOMPARE(waiting.disabledReason(), std::optional<QString>(u"No price yet."_s));
}

void OrderDetailsTest::namesWhatTheAddressSearchNeeds()
{
    testing::CheckoutFixture fixture;
    auto search = std::make_shared<testing::FakeAddressSearch>();
    search->completions = std::vector<AddressSearch::Completion>{};
    PrintOrderPanel& panel = fixture.make(Package::printed, true, search);
    panel.setAddress({u"Anna"_s, QString(), QString(), QString(), QString(), QString(), QString()});
    panel.appear();
    QVERIFY(testing::CheckoutFixture::loaded(panel));
    QCOMPARE(panel.addressMode(), PrintOrderPanel::AddressMode::search);

    // Nothing typed, or only spaces: the address is missing.
    QCOMPARE(panel.disabledReason(), std::optional<QString>(u"Fill in the delivery address."_s));
    panel.setQuery(u"  "_s);
    QCOMPARE(panel.disabledReason(), std::optional<QString>(u"Fill in the delivery address."_s));
    // Typed, nothing found yet; then found.
    panel.setQuery(u"Main"_s);
    QCOMPARE(panel.disabledReason(), std::optional<QString>(u"No match yet: keep typing, or enter the address by hand."_s));
    search->completions = testing::streets(2);
    panel.setQuery(u"Main S"_s);
    QVERIFY(QTest::qWaitFor([&] { return !panel.lookup().results().empty(); }));
    QCOMPARE(panel.disabledReason(), std::optional<QString>(u"Choose the address from the list, or enter it by hand."_s));
    // In the fields the search text says nothing.
    panel.setAddressFields(true);
    QCOMPARE(panel.disabledReason(), std::optional<QString>(u"Fill in the delivery address."_s));
}

void OrderDetailsTest::labelsTheSummaryByPackageAndCopies()
{
    testing::CheckoutFixture fixture;
    const struct {
        const char* name;
        Package package;
        const char* frame;
        int copies;
        QString title;
        QString label;
    } cases[] = {
        {"printed, one copy", Package::printed, "oak", 1, u"Printed artwork"_s, u"Printed artwork 50 × 70 cm"_s},
        {"printed, three copies", Package::printed, "oak", 3, u"Printed artwork"_s, u"3 × Printed artwork 50 × 70 cm"_s},
        {"framed", Package::framed, "oak", 1, u"Framed artwork"_s, u"Framed artwork 50 × 70 cm"_s},
        {"framed in no frame", Package::framed, "none", 2, u"Printed artwork"_s, u"2 × Printed artwork 50 × 70 cm"_s},
    };
    for (const auto& c : cases) {
        fixture.frame = QString::fromLatin1(c.frame);
        PrintOrderPanel& panel = fixture.ready(c.package);
        panel.setCopies(c.copies);
        QVERIFY(QTest::qWaitFor([&] { return panel.quote() && panel.copies() == c.copies; }));
        QCOMPARE(panel.packageTitle(), c.title);
        QCOMPARE(panel.summaryLabel(), c.label);
        QVERIFY2(panel.summary().has_value(), c.name);
        QCOMPARE(panel.summary()->label, c.label);
        QCOMPARE(panel.summary()->amount, PrintOrderSheet::price(8900, u"EUR"_s));
        QCOMPARE(panel.summary()->total, PrintOrderSheet::price(9400, u"EUR"_s));
        panel.disappear();
    }

    // German words around the same numbers.
    installInterfaceLanguage("de");
    fixture.frame = u"oak"_s;
    PrintOrderPanel& german = fixture.make(Package::framed);
    german.setCopies(3);
    QCOMPARE(german.summaryLabel(), u"3 × Gerahmtes Kunstwerk 50 × 70 cm"_s);

    // No summary without an integer price.
    fixture.answerQuotes(testing::options({testing::offer("q-x", std::nullopt)}));
    PrintOrderPanel& unpriced = fixture.make(Package::printed);
    QVERIFY(fixture.quote());
    QVERIFY(unpriced.chosenOffer().has_value());
    QVERIFY(!unpriced.summary());
}

void OrderDetailsTest::keepsTheCopiesFromOneToTen()
{
    testing::CheckoutFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    const struct {
        int asked;
        int kept;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {7, 7}, {10, 10}, {11, 10}};
    for (const auto& c : cases) {
        panel.setCopies(c.asked);
        QCOMPARE(panel.copies(), c.kept);
    }
}

void OrderDetailsTest::wordsThePayButtonAndTheApproval()
{
    testing::CheckoutFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    // Before the prices and the terms.
    QCOMPARE(panel.payTitle(), u"Pay"_s);
    QCOMPARE(panel.approvalLabel(), u"I’ve checked the photos and text in my artwork."_s);
    panel.appear();
    QVERIFY(testing::CheckoutFixture::loaded(panel));
    // The total, and the terms' own sentence as the shop wrote it.
    QCOMPARE(panel.payTitle(), u"Pay %1"_s.arg(PrintOrderSheet::price(9400, u"EUR"_s)));
    QCOMPARE(panel.approvalLabel(), u"I approve the artwork."_s);
    QVERIFY(!panel.asksEmail());
    panel.setGiftCode(u" \t"_s);
    QVERIFY(!panel.asksEmail());
    panel.setGiftCode(u" G "_s);
    QVERIFY(panel.asksEmail());
}

RIRAZOVAR_QT_TEST(OrderDetailsTest)

}  // namespace rirazovar

#include "order_details_test.moc"
