// The offers of the order panel as the buyer reads them: badges, what the prices include, where each is
// printed, when it arrives, and what it is framed with.
#include <QTest>
#include <memory>

#include <unicode/timezone.h>

#include "app/base/interface_language.h"
#include "app/ordering/print_order_panel.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Date = DeliveryWindow::Date;

// Midnight UTC of a day, plus hours.
Date utc(int year, unsigned month, unsigned day, int hours = 0)
{
    return std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) +
           std::chrono::hours(hours);
}

JSON delivery(const char* earliest, const char* latest)
{
    return JSON::object({{"delivery", JSON::object({{"earliest", earliest}, {"latest", latest}})}});
}

JSON days(std::int64_t earliest, std::int64_t latest)
{
    return JSON::object({{"delivery_days", JSON::array({JSON::fromInt(earliest), JSON::fromInt(latest)})}});
}

QStringList badges(const PrintOrderPanel::OfferList& list)
{
    QStringList shown;
    for (const auto& line : list.lines)
        shown << (line.badge ? line.badge->text : u"-"_s);
    return shown;
}

}  // namespace

class PrintOffersTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }
    void cleanup() { installInterfaceLanguage("en"); }

    void marksTheCheapestTheExpressAndTheFastest();
    void saysWhatThePricesInclude();
    void describesTheFrameOfEachPartner();
    void showsASharedDescriptionOnce();
    void namesWhereEachOfferIsPrinted();
    void takesTheLatestArrivalAsADay();
};

void PrintOffersTest::marksTheCheapestTheExpressAndTheFastest()
{
    testing::OrderPanelFixture fixture;
    PrintOrderPanel& panel = fixture.make();
    const Date now = utc(2026, 5, 4, 9);  // a Monday
    using testing::offer;
    const struct {
        const char* name;
        std::string answer;
        QStringList order;
        QStringList badges;
    } cases[] = {
        {"tied prices",
         testing::options({offer("a", 4200), offer("b", 3900), offer("c", 3900)}),
         {"b", "c", "a"},
         {"-", "-", "-"}},
        {"one offer", testing::options({offer("solo", 4200, JSON::object({{"shipping", "express"}}))}), {"solo"}, {"Express"}},
        {"cheapest and express",
         testing::options({offer("a", 3900, JSON::object({{"shipping", "express"}})), offer("b", 4200)}),
         {"a", "b"},
         {"Best price", "-"}},
        {"fastest by written date",
         testing::options({offer("a", 3900, delivery("2026-05-10", "2026-05-14")),
                           offer("b", 4200, delivery("2026-05-09", "2026-05-12")),
                           offer("c", 4900, delivery("2026-05-08", "2026-05-13"))}),
         {"a", "b", "c"},
         {"Best price", "Fastest", "-"}},
        {"same latest date",
         testing::options({offer("a", 3900, delivery("2026-05-10", "2026-05-12")),
                           offer("b", 3900, delivery("2026-05-09", "2026-05-12"))}),
         {"a", "b"},
         {"-", "-"}},
        // A bad written date falls back on the working days, and without them never beats a date; counted
        // days (Monday + 3 = Thursday 7th) beat a written Friday.
        {"counted and dateless",
         testing::options({offer("a", 3900, delivery("2026-05-10", "soon")), offer("b", 4200, days(2, 3)),
                           offer("c", 4100, delivery("2026-05-09", "2026-05-08")), offer("d", std::nullopt)}),
         {"a", "c", "b", "d"},
         {"Best price", "-", "Fastest", "-"}},
        // Two offers without a price tie: no best price.
        {"priceless", testing::options({offer("a", std::nullopt), offer("b", std::nullopt)}), {"a", "b"}, {"-", "-"}},
    };
    for (const auto& c : cases) {
        fixture.answerQuotes(c.answer);
        QVERIFY(fixture.quote());
        const PrintOrderPanel::OfferList list = panel.offerList(now);
        QStringList order;
        for (const auto& line : list.lines)
            order << line.quoteID.value_or(u"-"_s);
        QVERIFY2(order == c.order, c.name);
        QVERIFY2(badges(list) == c.badges, qPrintable(u"%1: %2"_s.arg(c.name, badges(list).join(u", "_s))));
    }

    // A row is chosen by the chosen offer's id; prices in the offer's currency, none without a price.
    fixture.answerQuotes(testing::options(
        {offer("a", 3900, JSON::object({{"currency", "USD"}})), offer("b", 4250), offer("c", std::nullopt)}));
    QVERIFY(fixture.quote());
    panel.setSelectedOffer(u"b"_s);
    const PrintOrderPanel::OfferList list = panel.offerList(now);
    QCOMPARE(list.lines[0].price, PrintOrderSheet::price(3900, u"USD"_s));
    QCOMPARE(list.lines[1].price, PrintOrderSheet::price(4250));
    QVERIFY(list.lines[2].price.isEmpty());
    QVERIFY(!list.lines[0].chosen && list.lines[1].chosen && !list.lines[2].chosen);
}

void PrintOffersTest::saysWhatThePricesInclude()
{
    const struct {
        int copies;
        const char* country;
        const char* language;
        QString note;
    } cases[] = {
        {1, "US", "en", u"Prices include delivery"_s},
        {1, "us", "en", u"Prices include delivery"_s},
        {0, "gb", "en", u"Prices include delivery"_s},
        {1, "NL", "en", u"Prices include VAT and delivery"_s},
        {3, "DE", "en", u"Prices for 3 copies, VAT and delivery included"_s},
        {2, "GB", "en", u"Prices for 2 copies, delivery included"_s},
        {3, "DE", "de", u"Preise für 3 Exemplare, inkl. MwSt. und Versand"_s},
        {1, "DE", "de", u"Preise inkl. MwSt. und Versand"_s},
    };
    for (const auto& c : cases) {
        installInterfaceLanguage(c.language);
        QCOMPARE(PrintOrderPanel::priceNote(c.copies, QString::fromLatin1(c.country)), c.note);
    }
}

void PrintOffersTest::describesTheFrameOfEachPartner()
{
    const JSON prodigi = JSON::object({{"pdf_profile", "prodigi"}});
    const JSON printful = JSON::object({{"pdf_profile", "printful"}});
    const JSON pine = JSON::parse(R"({"pdf_profile": "framer", "frame": {"material": "Pine", "width_mm": 25}})");
    const JSON full = JSON::parse(R"({"frame": {"glazing": "glass", "width_mm": 30, "finish": "", "material": "Ash"}})");
    const struct {
        const char* name;
        JSON offer;
        const char* frame;
        const char* paper;
        std::optional<QString> text;
    } cases[] = {
        {"unframed", printful, "none", "50x70", u"Heavyweight matte art paper, delivered without a frame"_s},
        {"prodigi black", prodigi, "black", "50x70", u"Solid wood, satin black finish, 20 mm · acrylic glazing · ready to hang"_s},
        {"prodigi white", prodigi, "white", "A2", u"Solid wood, satin white finish, 20 mm · acrylic glazing · ready to hang"_s},
        {"prodigi oak", prodigi, "oak", "US18x24", u"Solid wood, natural wood look, 20 mm · acrylic glazing · ready to hang"_s},
        {"printful black", printful, "black", "50x70", u"Ayous wood, black, 19 mm · acrylic glazing · ready to hang"_s},
        {"printful oak in inches", printful, "oak", "US18x24",
         u"Ayous wood, natural wood look, 19 mm · acrylic glazing · ready to hang"_s},
        {"printful oak in centimetres", printful, "oak", "50x70", u"Solid oak, 19 mm · acrylic glazing · ready to hang"_s},
        // Other partners, and other frames of the two, describe their own "frame" object.
        {"pine", pine, "black", "50x70", u"Pine · 25 mm"_s},
        {"in order, empty kept", full, "walnut", "50x70", u"Ash ·  · 30 mm · glass"_s},
        {"prodigi walnut", prodigi, "walnut", "50x70", std::nullopt},
        {"null frame", JSON::parse(R"({"frame": null})"), "black", "50x70", std::nullopt},
        {"no frame", JSON::object(), "oak", "50x70", std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(PrintOrderPanel::frameDescription(c.offer, QString::fromLatin1(c.frame), c.paper) == c.text, c.name);

    installInterfaceLanguage("de");
    QCOMPARE(PrintOrderPanel::frameDescription(printful, u"oak"_s, "50x70"),
             std::optional<QString>(u"Massive Eiche, 19\u00A0mm · Acrylglas · aufhängefertig"_s));
}

void PrintOffersTest::showsASharedDescriptionOnce()
{
    testing::OrderPanelFixture fixture;
    using testing::offer;
    const JSON prodigi = JSON::object({{"pdf_profile", "prodigi"}});
    const JSON printful = JSON::object({{"pdf_profile", "printful"}});
    fixture.answerQuotes(testing::options({offer("a", 3900, prodigi), offer("b", 4200, printful), offer("c", 4900)}));

    // Unframed: one description for all, under the list, and none in the rows.
    PrintOrderPanel& printed = fixture.make(Package::printed);
    QVERIFY(fixture.quote());
    PrintOrderPanel::OfferList list = printed.offerList();
    QCOMPARE(list.sharedDescription, std::optional<QString>(u"Heavyweight matte art paper, delivered without a frame"_s));
    for (const auto& line : list.lines)
        QVERIFY(!line.description);

    // Framed by two partners: each row its own; the offer without one shows none.
    PrintOrderPanel& framed = fixture.make(Package::framed);
    fixture.frame = u"black"_s;
    QVERIFY(fixture.quote());
    list = framed.offerList();
    QVERIFY(!list.sharedDescription);
    QCOMPARE(list.lines[0].description,
             std::optional<QString>(u"Solid wood, satin black finish, 20 mm · acrylic glazing · ready to hang"_s));
    QCOMPARE(list.lines[1].description, std::optional<QString>(u"Ayous wood, black, 19 mm · acrylic glazing · ready to hang"_s));
    QVERIFY(!list.lines[2].description);

    // Two offers of one partner and one without a description: the one text stands once.
    fixture.answerQuotes(testing::options({offer("a", 3900, prodigi), offer("b", 4200, prodigi), offer("c", 4900)}));
    QVERIFY(fixture.quote());
    list = framed.offerList();
    QCOMPARE(list.sharedDescription,
             std::optional<QString>(u"Solid wood, satin black finish, 20 mm · acrylic glazing · ready to hang"_s));
    QVERIFY(!list.lines[0].description && !list.lines[1].description);
}

void PrintOffersTest::namesWhereEachOfferIsPrinted()
{
    const testing::IcuDefaults english("en_GB");
    const struct {
        JSON madeIn;
        QString text;
    } cases[] = {
        {JSON("NL"), u"Printed in the Netherlands"_s},
        {JSON("GB"), u"Printed in the United Kingdom"_s},
        {JSON("US"), u"Printed in the United States"_s},
        {JSON("CZ"), u"Printed in the Czech Republic"_s},
        {JSON("DE"), u"Printed in Germany"_s},
        {JSON("QO"), u"Printed in Outlying Oceania"_s},
        {JSON("XY"), u"Printed by our print partner"_s},
        {JSON(""), u"Printed by our print partner"_s},
        {JSON::fromInt(31), u"Printed by our print partner"_s},
    };
    for (const auto& c : cases)
        QCOMPARE(PrintOrderPanel::madeIn(JSON::object({{"made_in", c.madeIn}})), c.text);
    QCOMPARE(PrintOrderPanel::madeIn(JSON::object()), u"Printed by our print partner"_s);

    // The region's name in the user's language.
    installInterfaceLanguage("de");
    const testing::IcuDefaults german("de_DE");
    QCOMPARE(PrintOrderPanel::madeIn(JSON::object({{"made_in", "DE"}})), u"Druckort: Deutschland"_s);
    QCOMPARE(PrintOrderPanel::madeIn(JSON::object({{"made_in", "NL"}})), u"Gedruckt in den Niederlanden"_s);
}

void PrintOffersTest::takesTheLatestArrivalAsADay()
{
    const testing::IcuDefaults english("en_GB", "Europe/Amsterdam");
    const Date monday = utc(2026, 5, 4, 9);
    const struct {
        const char* name;
        JSON offer;
        QDate latest;
    } cases[] = {
        {"written", delivery("2026-05-10", "2026-05-14"), QDate(2026, 5, 14)},
        {"written before the earliest", delivery("2026-05-10", "2026-05-08"), QDate(2026, 5, 8)},
        {"counted", days(2, 3), QDate(2026, 5, 7)},
        {"counted over a weekend", days(3, 6), QDate(2026, 5, 12)},
        {"bad date, counted", JSON::parse(R"({"delivery": {"latest": "2026-02-30"}, "delivery_days": [1, 2]})"),
         QDate(2026, 5, 6)},
        {"one count", JSON::parse(R"({"delivery_days": [2]})"), PrintOrderPanel::distantFuture},
        {"nothing", JSON::object(), PrintOrderPanel::distantFuture},
    };
    for (const auto& c : cases)
        QVERIFY2(PrintOrderPanel::latestArrival(c.offer, monday) == c.latest,
                 qPrintable(u"%1: %2"_s.arg(c.name, PrintOrderPanel::latestArrival(c.offer, monday).toString(Qt::ISODate))));

    QCOMPARE(PrintOrderPanel::arrival(delivery("2026-05-12", "2026-05-14"), monday),
             std::optional<QString>(u"Arrives Tue 12\u2009–\u2009Thu 14 May"_s));
    QCOMPARE(PrintOrderPanel::arrival(JSON::object(), monday), std::nullopt);
}

RIRAZOVAR_QT_TEST(PrintOffersTest)

// The arrival west of UTC: run by ctest with TZ set to a zone behind UTC (app_ordering_west). A written
// day is that day, and a counted one is the day the buyer's own calendar reaches, not UTC's.
class PrintOffersWestTest : public QObject {
    Q_OBJECT
private slots:
    void namesTheWrittenDays();
};

void PrintOffersWestTest::namesTheWrittenDays()
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (zone->getRawOffset() >= 0)
        QSKIP("Runs with TZ west of UTC (the app_ordering_west test).");
    installInterfaceLanguage("en");
    const testing::IcuDefaults english("en_US");

    // Monday 11 May, 23:30 in the west; already Tuesday in UTC.
    const Date now = utc(2026, 5, 12, 6) + std::chrono::minutes(30);
    const JSON written = delivery("2026-05-12", "2026-05-14");
    QCOMPARE(PrintOrderPanel::arrival(written, now), std::optional<QString>(u"Arrives Tue, May 12\u2009–\u2009Thu, May 14"_s));
    QCOMPARE(PrintOrderPanel::latestArrival(written, now), QDate(2026, 5, 14));
    // Two working days from Monday evening: Wednesday, where UTC's Tuesday would give Thursday.
    QCOMPARE(PrintOrderPanel::latestArrival(days(1, 2), now), QDate(2026, 5, 13));
    QCOMPARE(PrintOrderPanel::arrival(days(1, 2), now), std::optional<QString>(u"Arrives Tue, May 12\u2009–\u2009Wed, May 13"_s));
}

RIRAZOVAR_QT_TEST(PrintOffersWestTest)

}  // namespace rirazovar

#include "print_offers_test.moc"
