// The delivery address of the order panel: the search against an address search of the test's own, the
// country and the address's mode when the panel appears, the moves between the modes, and the summary.
#include <QTest>

#include "app/base/interface_language.h"
#include "app/ordering/address_lookup.h"
#include "app/ordering/print_order_panel.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Address = PrintOrderSheet::Address;
using Postal = AddressSearch::PostalAddress;

// Waits for the continuations the fake's ready futures schedule on the GUI thread.
void settleLookups() { QTest::qWait(20); }

const Address filled{u"Anna"_s, u"Dam 1"_s, u"3rd floor"_s, u"1012 JS"_s, u"Amsterdam"_s, u"NH"_s, u"+31 6 1234"_s};

}  // namespace

class DeliveryAddressTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }

    void searchesWithTheCountrysName();
    void fillsTheAddressFromAChosenSuggestion();
    void startsInTheCountryAndModeTheAddressAllows();
    void movesBetweenTheModes();
    void sumsTheAddressUpOnOneLine();
};

void DeliveryAddressTest::searchesWithTheCountrysName()
{
    const testing::IcuDefaults english("en_GB");
    auto search = std::make_shared<testing::FakeAddressSearch>();
    AddressLookup lookup(search);
    QVERIFY(lookup.canSearch());
    const struct {
        const char* name;
        QString query;
        QString country;
        std::optional<std::vector<AddressSearch::Completion>> answer;
        std::optional<QString> fragment;  // none: nothing asked
        std::size_t results;
    } cases[] = {
        {"three letters", u"Dam"_s, u"NL"_s, testing::streets(12), u"Dam, Netherlands"_s, 5},
        {"trimmed of spaces and tabs", u" \tKeizersgracht 12 "_s, u"DE"_s, testing::streets(3),
         u"Keizersgracht 12, Germany"_s, 3},
        {"two letters and a space", u"Da "_s, u"NL"_s, testing::streets(4), std::nullopt, 0},
        {"a code without a name", u"Main"_s, u"XY"_s, testing::streets(1), u"Main, XY"_s, 1},
        {"a failed search", u"Damr"_s, u"NL"_s, std::nullopt, u"Damr, Netherlands"_s, 0},
    };
    for (const auto& c : cases) {
        // Suggestions of an earlier search are on screen.
        search->completions = testing::streets(2);
        lookup.update(u"earlier"_s, u"NL"_s);
        settleLookups();
        QCOMPARE(lookup.results().size(), std::size_t(2));

        search->fragments.clear();
        const int cancels = search->cancels;
        search->completions = c.answer;
        lookup.update(c.query, c.country);
        settleLookups();
        QVERIFY2((search->fragments.empty() ? std::optional<QString>() : search->fragments.back()) == c.fragment, c.name);
        QVERIFY2(lookup.results().size() == c.results, c.name);
        // A short text stops the running search.
        QCOMPARE(search->cancels, cancels + (c.fragment ? 0 : 1));
    }
    // The first five, in the service's order.
    search->completions = testing::streets(12);
    lookup.update(u"Dam"_s, u"NL"_s);
    settleLookups();
    QCOMPARE(lookup.results().front().title, u"Street 1"_s);
    QCOMPARE(lookup.results().back().title, u"Street 5"_s);

    // The panel searches in its country; a change of country alone searches nothing.
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make(Package::framed, true, search);
    panel.setCountry(u"BE"_s);
    search->fragments.clear();
    panel.setQuery(u"Grote Markt"_s);
    panel.setCountry(u"NL"_s);
    settleLookups();
    QCOMPARE(search->fragments, (std::vector<QString>{u"Grote Markt, Belgium"_s}));
    panel.setQuery(u"Grote Markt 1"_s);
    QCOMPARE(search->fragments.back(), u"Grote Markt 1, Netherlands"_s);

    // Without a search nothing is asked, ever.
    AddressLookup none(nullptr);
    none.update(u"Dam 1"_s, u"NL"_s);
    QVERIFY(!none.canSearch() && none.results().empty());
    auto resolved = none.resolve({u"Dam 1"_s, QString()});
    QVERIFY(testing::finishes(resolved));
    QVERIFY(!resolved.result());
}

void DeliveryAddressTest::fillsTheAddressFromAChosenSuggestion()
{
    const testing::IcuDefaults english("en_GB");
    testing::OrderPanelFixture fixture;
    auto search = std::make_shared<testing::FakeAddressSearch>();
    search->completions = testing::streets(3);
    const struct {
        const char* name;
        std::optional<Postal> place;
        bool fails;
        Address address;
        QString country;
        std::optional<QString> message;
        bool changed;
    } cases[] = {
        {"a US address keeps its state",
         Postal{u"12 Main St"_s, u"62701"_s, u"Springfield"_s, u"IL"_s, u"us"_s}, false,
         {u"Anna"_s, u"12 Main St"_s, u"3rd floor"_s, u"62701"_s, u"Springfield"_s, u"IL"_s, u"+31 6 1234"_s},
         u"US"_s, std::nullopt, true},
        {"a German address has no state",
         Postal{u"Unter den Linden 1"_s, u"10117"_s, u"Berlin"_s, u"Berlin"_s, u"DE"_s}, false,
         {u"Anna"_s, u"Unter den Linden 1"_s, u"3rd floor"_s, u"10117"_s, u"Berlin"_s, QString(), u"+31 6 1234"_s},
         u"DE"_s, std::nullopt, true},
        {"no country code keeps the country",
         Postal{u"Grote Markt 1"_s, u"1000"_s, u"Brussel"_s, u"BXL"_s, QString()}, false,
         {u"Anna"_s, u"Grote Markt 1"_s, u"3rd floor"_s, u"1000"_s, u"Brussel"_s, QString(), u"+31 6 1234"_s},
         u"NL"_s, u"Earlier"_s, true},
        {"a country not served",
         Postal{u"1-1 Chiyoda"_s, u"100-0001"_s, u"Tokyo"_s, u"Tokyo"_s, u"JP"_s}, false,
         {u"Anna"_s, u"1-1 Chiyoda"_s, u"3rd floor"_s, u"100-0001"_s, u"Tokyo"_s, QString(), u"+31 6 1234"_s},
         u"NL"_s, u"We don’t deliver posters to Japan yet."_s, true},
        {"nothing found", std::nullopt, false, filled, u"NL"_s, u"Earlier"_s, false},
        {"a failed look-up", Postal{u"x"_s, u"y"_s, u"z"_s, QString(), u"NL"_s}, true, filled, u"NL"_s, u"Earlier"_s, false},
    };
    for (const auto& c : cases) {
        PrintOrderPanel& panel = fixture.make(Package::framed, true, search);
        panel.setAddress(filled);
        panel.setCountry(u"NL"_s);
        panel.setMessage(u"Earlier"_s);
        panel.setEditingAddress(true);
        panel.setQuery(u"Street"_s);
        settleLookups();
        QVERIFY(!panel.lookup().results().empty());
        search->places.clear();
        if (c.place)
            search->places[u"Street 2"_s] = *c.place;
        search->resolveFails = c.fails;

        QVERIFY(testing::finishes(panel.choose(panel.lookup().results()[1])));
        QVERIFY2(panel.address() == c.address, c.name);
        QVERIFY2(panel.country() == c.country, c.name);
        QVERIFY2(panel.message() == c.message, c.name);
        // A found address opens the fields for checking; nothing found leaves the search as it was.
        QVERIFY2(panel.addressFields() == c.changed, c.name);
        QVERIFY2(panel.query().isEmpty() == c.changed, c.name);
        QVERIFY2(panel.lookup().results().empty() == c.changed, c.name);
    }

    // Return takes the first suggestion; without suggestions it does nothing.
    search->resolveFails = false;
    search->places[u"Street 1"_s] = {u"Damrak 1"_s, u"1012 LG"_s, u"Amsterdam"_s, QString(), u"NL"_s};
    PrintOrderPanel& panel = fixture.make(Package::framed, true, search);
    panel.setQuery(u"Damrak"_s);
    settleLookups();
    panel.chooseFirstSuggestion();
    QVERIFY(QTest::qWaitFor([&] { return panel.address().line1 == u"Damrak 1"_s; }));
    panel.setAddress({});
    panel.chooseFirstSuggestion();
    settleLookups();
    QVERIFY(panel.address().line1.isEmpty());
}

void DeliveryAddressTest::startsInTheCountryAndModeTheAddressAllows()
{
    // The user's region when prints go there, else the first delivery country, else NL.
    const struct {
        const char* locale;
        std::optional<JSON> catalogue;
        QString country;
    } defaults[] = {
        {"de_DE", testing::orderCatalogue(), u"DE"_s},
        {"ja_JP", testing::orderCatalogue(), u"NL"_s},
        {"en_US", JSON::parse(R"({"print": {"launch_countries": ["BE", "US"]}})"), u"US"_s},
        {"fr_FR", JSON::parse(R"({"print": {"launch_countries": ["BE", "US"]}})"), u"BE"_s},
        {"fr", JSON::parse(R"({"countries": ["LU"]})"), u"LU"_s},
        {"fr_FR", JSON::object(), u"NL"_s},
    };
    testing::OrderPanelFixture fixture;
    for (const auto& c : defaults) {
        const testing::IcuDefaults locale(c.locale);
        Catalog::setRaw(c.catalogue);
        QCOMPARE(PrintOrderPanel::defaultCountry(), c.country);
        QCOMPARE(fixture.make().country(), c.country);
    }
    Catalog::setRaw(testing::orderCatalogue());

    // On appearing: a country the paper does not go to becomes the first it goes to; with none, it stays.
    fixture.answerQuotes(testing::options({testing::offer("q", 100)}));
    const struct {
        const char* name;
        std::string paper;
        QString country;
        QString shown;
    } countries[] = {
        {"deliverable", "50x70", u"DE"_s, u"DE"_s},
        {"not for this paper", "US18x24", u"DE"_s, u"US"_s},
        {"not at all", "50x70", u"JP"_s, u"NL"_s},
        {"no country for the paper", "70x100", u"DE"_s, u"DE"_s},
    };
    Catalog::setRaw(JSON::parse(R"({"print": {"sizes": ["50x70", "US18x24"], "launch_countries": ["NL", "DE", "US"],
                                              "availability": {"US18x24": ["US"], "70x100": []}}})"));
    for (const auto& c : countries) {
        fixture.project.setCurrentMember("paper", c.paper);
        fixture.session->reload();
        PrintOrderPanel& panel = fixture.make();
        panel.setCountry(c.country);
        panel.appear();
        QVERIFY2(panel.country() == c.shown, c.name);
        panel.disappear();
    }
    fixture.project.setCurrentMember("paper", "50x70");
    fixture.session->reload();

    // The address opens for editing unless it has a street and a city: in the search when there is
    // one, else in the fields.
    auto search = std::make_shared<testing::FakeAddressSearch>();
    const struct {
        const char* name;
        Address saved;
        bool searchable;
        PrintOrderPanel::AddressMode mode;
    } modes[] = {
        {"complete", filled, true, PrintOrderPanel::AddressMode::summary},
        {"complete, no search", filled, false, PrintOrderPanel::AddressMode::summary},
        {"no city", {u"Anna"_s, u"Dam 1"_s, {}, u"1012 JS"_s, {}, {}, {}}, true, PrintOrderPanel::AddressMode::search},
        {"no city, no search", {u"Anna"_s, u"Dam 1"_s, {}, u"1012 JS"_s, {}, {}, {}}, false,
         PrintOrderPanel::AddressMode::fields},
        {"nothing", {}, true, PrintOrderPanel::AddressMode::search},
        {"a city of spaces", {{}, u"Dam 1"_s, {}, {}, u" "_s, {}, {}}, true, PrintOrderPanel::AddressMode::summary},
    };
    for (const auto& c : modes) {
        c.saved.save();
        PrintOrderPanel& panel = fixture.make(Package::framed, true, c.searchable ? search : nullptr);
        QCOMPARE(panel.address(), c.saved);
        panel.appear();
        QVERIFY2(panel.addressMode() == c.mode, c.name);
        panel.disappear();
    }
}

void DeliveryAddressTest::movesBetweenTheModes()
{
    testing::OrderPanelFixture fixture;
    auto search = std::make_shared<testing::FakeAddressSearch>();
    search->completions = testing::streets(3);
    using Mode = PrintOrderPanel::AddressMode;

    // "Change": the fields, with the address as it is.
    filled.save();
    PrintOrderPanel& panel = fixture.make(Package::framed, true, search);
    panel.appear();
    QCOMPARE(panel.addressMode(), Mode::summary);
    panel.changeAddress();
    QCOMPARE(panel.addressMode(), Mode::fields);
    QCOMPARE(panel.address(), filled);

    // "Search for the address": the lines go, name and phone stay.
    panel.searchForAddress();
    QCOMPARE(panel.addressMode(), Mode::search);
    QCOMPARE(panel.address(), (Address{u"Anna"_s, {}, {}, {}, {}, {}, u"+31 6 1234"_s}));

    // "Enter the address by hand": the trimmed search text becomes the street when there is none.
    panel.setQuery(u"  Prinsengracht 263\t"_s);
    settleLookups();
    QVERIFY(!panel.lookup().results().empty());
    panel.enterAddressByHand();
    QCOMPARE(panel.addressMode(), Mode::fields);
    QCOMPARE(panel.address().line1, u"Prinsengracht 263"_s);
    QVERIFY(panel.query().isEmpty() && panel.lookup().results().empty());
    // … and is dropped when there is one.
    panel.searchForAddress();
    Address typed = panel.address();
    typed.line1 = u"Herengracht 1"_s;
    panel.setAddress(typed);
    panel.setQuery(u"Keizersgracht"_s);
    panel.enterAddressByHand();
    QCOMPARE(panel.address().line1, u"Herengracht 1"_s);
    QVERIFY(panel.query().isEmpty());

    // The phone field, once asked for.
    QVERIFY(!panel.showPhone());
    panel.setShowPhone(true);
    QVERIFY(panel.showPhone());

    // Without a search there is no way into one.
    Address({u"Anna"_s, u"Dam 1"_s, {}, {}, {}, {}, {}}).save();
    PrintOrderPanel& plain = fixture.make();
    plain.appear();
    QCOMPARE(plain.addressMode(), Mode::fields);
    plain.searchForAddress();
    QCOMPARE(plain.addressMode(), Mode::fields);
    QCOMPARE(plain.address().line1, u"Dam 1"_s);
}

void DeliveryAddressTest::sumsTheAddressUpOnOneLine()
{
    const struct {
        Address address;
        QString summary;
    } cases[] = {
        {filled, u"Dam 1, 3rd floor, 1012 JS Amsterdam, NH"_s},
        {{u"Anna"_s, u"Dam 1"_s, {}, u"1012 JS"_s, {}, {}, u"+31"_s}, u"Dam 1, 1012 JS"_s},
        {{{}, u"Dam 1"_s, {}, {}, u"Amsterdam"_s, {}, {}}, u"Dam 1, Amsterdam"_s},
        {{{}, {}, u"Box 4"_s, {}, {}, u"IL"_s, {}}, u"Box 4, IL"_s},
        {{u"Anna"_s, {}, {}, {}, {}, {}, u"+31"_s}, QString()},
    };
    for (const auto& c : cases)
        QCOMPARE(PrintOrderPanel::addressSummary(c.address), c.summary);
}

RIRAZOVAR_QT_TEST(DeliveryAddressTest)

}  // namespace rirazovar

#include "delivery_address_test.moc"
