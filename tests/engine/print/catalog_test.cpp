#include "engine/print/catalog.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/project/poster_tables.h"
#include "tests/engine/print/catalog_fixture.h"
#include "tests/support/assets.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::CatalogTest;
using Strings = std::vector<std::string>;

void writeFile(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// ICU writes a no-break or narrow no-break space between amount and symbol, depending on its version.
std::string withPlainSpaces(std::string text)
{
    for (const std::string_view space : {"\u202f", "\u00a0", "\u2009"})
        for (auto at = text.find(space); at != std::string::npos; at = text.find(space))
            text.replace(at, space.size(), " ");
    return text;
}

// The settings as they stand before the application installs its own.
TEST(CatalogSettings, Defaults)
{
    const icu::Locale saved = icu::Locale::getDefault();
    const struct {
        const char* locale;
        bool usPaper;
    } cases[] = {{"en_US", true}, {"es_US", true}, {"en_GB", false}, {"de_DE", false}, {"nl", false}};
    for (const auto& c : cases) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        EXPECT_EQ(Catalog::usPaper(), c.usPaper) << c.locale;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
    EXPECT_EQ(Catalog::locale(), "en");
    EXPECT_TRUE(Catalog::locate().empty());
}

TEST_F(CatalogTest, WithoutACatalogueEveryAnswerIsNeutral)
{
    for (const bool us : {false, true}) {
        SCOPED_TRACE(us ? "US paper" : "metric paper");
        useUSPaper(us);
        const std::string preferred = us ? "US18x24" : "50x70";
        EXPECT_TRUE(Catalog::products().empty());
        EXPECT_EQ(Catalog::artworkID(), "poster_file");
        EXPECT_EQ(Catalog::artwork(), std::nullopt);
        EXPECT_EQ(Catalog::displayName("artwork"), "Digital artwork");
        EXPECT_EQ(Catalog::displayName("show_full"), "Immersive video");
        EXPECT_EQ(Catalog::displayName("poster_file"), "poster_file");
        EXPECT_TRUE(Catalog::printSizes().empty());
        EXPECT_TRUE(Catalog::printFrames().empty());
        EXPECT_TRUE(Catalog::printCountries().empty());
        EXPECT_TRUE(Catalog::countries("50x70").empty());
        EXPECT_EQ(Catalog::printDeliveryScope(), "");
        EXPECT_EQ(Catalog::fromCents("50x70", "none"), std::nullopt);
        EXPECT_EQ(Catalog::retailCents("50x70", "none"), std::nullopt);

        EXPECT_EQ(Catalog::shippingCountry(), "NL");
        EXPECT_TRUE(Catalog::sizesForThisRegion().empty());
        EXPECT_TRUE(Catalog::sizeStepSizes(us).empty());
        EXPECT_EQ(Catalog::recommendedSize(us), preferred);
        EXPECT_EQ(Catalog::everydaySize(), preferred);
        EXPECT_EQ(Catalog::sizeStepMatch("A2", us), preferred);
        EXPECT_EQ(Catalog::movedSize("A2", us), std::nullopt);
    }
    useLocale("en_US");
    EXPECT_EQ(Catalog::shippingCountry(), "NL");
}

TEST_F(CatalogTest, LoadingTakesTheFirstCandidateThatExists)
{
    const testing::TemporaryFolder folder;
    writeFile(folder / "good.json", R"({"print": {"frames": ["oak"]}})");
    writeFile(folder / "trailing-space.json", "{\"print\": {\"frames\": [\"oak\"]}} \r\n\t\n");
    writeFile(folder / "stray-letter.json", "{\"print\": {\"frames\": [\"oak\"]}}x");
    writeFile(folder / "stray-letter-after-line.json", "{\"print\": {\"frames\": [\"oak\"]}}\nx");
    writeFile(folder / "broken.json", R"({"print": )");
    std::filesystem::create_directory(folder / "folder.json");

    const struct {
        const char* name;
        std::vector<std::string> candidates;
        bool present;
    } cases[] = {
        {"one good file", {"good.json"}, true},
        {"spaces and line breaks after the object", {"trailing-space.json"}, true},
        {"missing files are passed over", {"missing.json", "good.json"}, true},
        {"a stray letter after the object", {"stray-letter.json"}, false},
        {"a stray letter on the next line", {"stray-letter-after-line.json"}, false},
        {"a broken file", {"broken.json"}, false},
        {"a broken file stops the search", {"broken.json", "good.json"}, false},
        {"an unreadable candidate stops the search", {"folder.json", "good.json"}, false},
        {"no file at all", {"missing.json"}, false},
        {"no candidates", {}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::filesystem::path> candidates;
        for (const auto& name : c.candidates)
            candidates.push_back(folder / name);
        const auto document = Catalog::load(candidates);
        EXPECT_EQ(document.has_value(), c.present) << c.name;
        if (document) {
            EXPECT_EQ(*document, JSON::parse(R"({"print": {"frames": ["oak"]}})")) << c.name;
        }
    }
}

// Several threads read the catalogue first; true when it was located and loaded once, each of them got
// it, a later change of place is ignored and an assignment replaces it.
bool loadsOnceForSeveralThreads()
{
    const testing::TemporaryFolder folder;
    writeFile(folder / "catalog.json", R"({"print": {"frames": ["oak"]}})");
    std::atomic<int> located = 0;
    Catalog::locate = [&] {
        ++located;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the others queue up
        return std::vector<std::filesystem::path>{folder / "missing.json", folder / "catalog.json"};
    };
    std::atomic<int> loaded = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&] {
            if (Catalog::printFrames() == Strings{"oak"})
                ++loaded;
        });
    for (auto& reader : readers)
        reader.join();
    Catalog::locate = [] { return std::vector<std::filesystem::path>{}; };
    const bool kept = Catalog::printFrames() == Strings{"oak"};
    Catalog::setRaw(JSON::parse(R"({"print": {"frames": ["black"]}})"));
    const bool replaced = Catalog::printFrames() == Strings{"black"};
    return located == 1 && loaded == 8 && kept && replaced;
}

// The catalogue is loaded by the first read of the process, so this runs in a process of its own.
TEST(CatalogLoading, TheFirstReadLoadsOnceWhileSeveralThreadsAsk)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(loadsOnceForSeveralThreads() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(CatalogTest, ProductsAreNamedInTheCatalogueLanguage)
{
    useCatalogue(R"({"digital": {
        "artwork": {"name": {"en": "Artwork file", "nl": "Kunstwerkbestand"}, "price_cents": 2900},
        "show_full": {"name": {"en": "Show video"}, "price_cents": 1900.0},
        "plain_name": {"name": "Plain", "price_cents": "1500"},
        "no_english": {"name": {"de": "Nur Deutsch"}},
        "not_an_object": 12
    }})");
    const struct {
        const char* language;
        std::vector<Catalog::Product> products;
    } cases[] = {
        {"en",
         {{"artwork", "Artwork file", 2900},
          {"show_full", "Show video", 1900},
          {"plain_name", "plain_name", 0},
          {"no_english", "no_english", 0},
          {"not_an_object", "not_an_object", 0}}},
        {"nl",
         {{"artwork", "Kunstwerkbestand", 2900},
          {"show_full", "Show video", 1900},
          {"plain_name", "plain_name", 0},
          {"no_english", "no_english", 0},
          {"not_an_object", "not_an_object", 0}}},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        EXPECT_EQ(Catalog::products(), c.products) << c.language;
        // The system's own products keep their fixed names; the others are named by the catalogue.
        EXPECT_EQ(Catalog::displayName("artwork"), "Digital artwork") << c.language;
        EXPECT_EQ(Catalog::displayName("show_full"), "Immersive video") << c.language;
        EXPECT_EQ(Catalog::displayName("plain_name"), "plain_name") << c.language;
        EXPECT_EQ(Catalog::displayName("unknown"), "unknown") << c.language;
    }
    EXPECT_EQ(Catalog::artworkID(), "artwork");
    EXPECT_EQ(Catalog::showID(), "show_full");
}

TEST_F(CatalogTest, AProductKeyGivenTwiceGivesTwoProducts)
{
    useCatalogue(R"({"digital": {
        "poster_file": {"name": {"en": "First"}, "price_cents": 100},
        "extra": {"name": {"en": "Extra"}},
        "poster_file": {"name": {"en": "Second"}, "price_cents": 200}
    }})");
    EXPECT_EQ(Catalog::products(), (std::vector<Catalog::Product>{
                                       {"poster_file", "First", 100}, {"extra", "Extra", 0}, {"poster_file", "Second", 200}}));
    // Without "artwork" the artwork is the older "poster_file", the first of the two.
    EXPECT_EQ(Catalog::artworkID(), "poster_file");
    EXPECT_EQ(Catalog::artwork(), (Catalog::Product{"poster_file", "First", 100}));
    EXPECT_EQ(Catalog::displayName("poster_file"), "First");
    EXPECT_EQ(Catalog::displayName("extra"), "Extra");
}

TEST_F(CatalogTest, DeliveryCountriesAndAvailability)
{
    const struct {
        const char* name;
        const char* catalogue;
        Strings countries;
        Strings sizes;  // metric paper
    } cases[] = {
        {"launch countries, availability by size",
         R"({"countries": ["FR"], "print": {"sizes": ["50x70", "A0", "70x100", "US18x24"],
             "launch_countries": ["NL", "DE", "BE", 7],
             "availability": {"A0": ["BE", "NL", "US"], "70x100": [], "US18x24": "NL"}}})",
         {"NL", "DE", "BE"},
         {"A0", "50x70", "US18x24"}},
        {"an empty launch list does not fall back",
         R"({"countries": ["NL"], "print": {"sizes": ["50x70", "A0"], "launch_countries": []}})",
         {},
         {}},
        {"top-level countries without a launch list",
         R"({"countries": ["NL", "DE"], "print": {"sizes": ["50x70", "A0"], "launch_countries": "NL"}})",
         {"NL", "DE"},
         {"A0", "50x70"}},
        {"top-level countries without a print section",
         R"({"countries": ["NL"], "print": ["50x70"]})",
         {"NL"},
         {}},
        {"countries only under availability",
         R"({"print": {"sizes": ["50x70"], "availability": {"50x70": ["NL"]}}})",
         {},
         {}},
    };
    for (const auto& c : cases) {
        useCatalogue(c.catalogue);
        EXPECT_EQ(Catalog::printCountries(), c.countries) << c.name;
        EXPECT_EQ(Catalog::printSizes(), c.sizes) << c.name;
    }

    useCatalogue(cases[0].catalogue);
    // In the order of the delivery countries; a country named for the size alone is not delivered to.
    EXPECT_EQ(Catalog::countries("A0"), (Strings{"NL", "BE"}));
    EXPECT_EQ(Catalog::countries("70x100"), Strings{});
    EXPECT_EQ(Catalog::countries("50x70"), (Strings{"NL", "DE", "BE"}));
    EXPECT_EQ(Catalog::countries("US18x24"), (Strings{"NL", "DE", "BE"}));  // a list that is no array limits nothing
    EXPECT_EQ(Catalog::countries("B1"), (Strings{"NL", "DE", "BE"}));
}

TEST_F(CatalogTest, PrintSizesPutTheUsersSystemFirstThenTheLargerArea)
{
    useCatalogue(R"({"countries": ["NL"], "print": {
        "sizes": ["50x70", "A0", "US18x24", "70x100", "B1", "US24x36", 3, "A3", "US11x17"]}})");
    EXPECT_EQ(Catalog::printSizes(), (Strings{"A0", "70x100", "50x70", "A3", "B1", "US24x36", "US18x24", "US11x17"}));
    useUSPaper(true);
    EXPECT_EQ(Catalog::printSizes(), (Strings{"US24x36", "US18x24", "US11x17", "A0", "70x100", "50x70", "A3", "B1"}));
    EXPECT_EQ(Catalog::printFrames(), Strings{});
}

TEST_F(CatalogTest, StartingPricesComeFromTheStartingTableWhenItListsTheSize)
{
    useCatalogue(R"({"print": {
        "from_cents": {"50x70": {"none": 3900, "black": "10900"}, "A0": 12},
        "retail_cents": {"50x70": {"none": 4900, "oak": 13900, "black": 12900},
                         "70x100": {"none": 6900, "oak": 18900.0, "white": "17900", "black": 1e20}}}})");
    const struct {
        const char* size;
        const char* frame;
        std::optional<std::int64_t> from, retail;
    } cases[] = {
        {"50x70", "none", 3900, 4900},
        {"50x70", "oak", std::nullopt, 13900},           // the size is listed, the frame is not: no price
        {"50x70", "black", std::nullopt, 12900},         // a price written as text is no price
        {"A0", "none", std::nullopt, std::nullopt},      // listed, but not as an object
        {"70x100", "none", 6900, 6900},                  // not listed: the retail price
        {"70x100", "oak", 18900, 18900},                 // an integral number
        {"70x100", "white", std::nullopt, std::nullopt}, // text
        {"70x100", "black", std::nullopt, std::nullopt}, // beyond a 64-bit integer
        {"US18x24", "none", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Catalog::fromCents(c.size, c.frame), c.from) << c.size << " " << c.frame;
        EXPECT_EQ(Catalog::retailCents(c.size, c.frame), c.retail) << c.size << " " << c.frame;
    }
}

TEST_F(CatalogTest, DeliveryScopeInTheCatalogueLanguage)
{
    const struct {
        const char* catalogue;
        const char* language;
        const char* scope;
    } cases[] = {
        {R"({"print": {"delivery_scope": {"en": "Europe", "nl": "Europa"}}})", "nl", "Europa"},
        {R"({"print": {"delivery_scope": {"en": "Europe", "nl": "Europa"}}})", "fr", "Europe"},
        {R"({"print": {"delivery_scope": {"en": "Europe", "nl": 3}}})", "nl", "Europe"},
        {R"({"print": {"delivery_scope": {"de": "Europa"}}})", "fr", ""},
        {R"({"print": {"delivery_scope": "Europe"}})", "en", ""},
    };
    for (const auto& c : cases) {
        useCatalogue(c.catalogue);
        useLanguage(c.language);
        EXPECT_EQ(Catalog::printDeliveryScope(), c.scope) << c.catalogue << " in " << c.language;
    }
}

TEST(Catalog, EmailIsNeededOnlyWithAGiftCode)
{
    const struct {
        const char* giftCode;
        const char* email;
        bool ready;
    } cases[] = {
        {"", "", true},
        {"   ", "", true},
        {"\t \u00a0\u3000", "not an address", true},  // tabs and Unicode spaces are trimmed
        {"\n", "", false},                             // line breaks are not
        {"GIFT", "", false},
        {"GIFT", "anna@example.nl", true},
        {" GIFT ", "  anna@example.nl\t", true},
        {"GIFT", "a@b.c", true},
        {"GIFT", "anna@example", false},
        {"GIFT", "anna.b@example", false},
        {"GIFT", "anna @example.nl", false},
        {"GIFT", "anna@exa mple.nl", false},
        {"GIFT", "anna@ex@ample.nl", false},
        {"GIFT", "@example.nl", false},
        {"GIFT", "anna@.nl", false},
        {"GIFT", "anna@example.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Catalog::emailReady(c.giftCode, c.email), c.ready)
            << "gift code \"" << c.giftCode << "\", e-mail \"" << c.email << '"';
}

TEST_F(CatalogTest, PricesFollowTheUsersLocale)
{
    const struct {
        const char* locale;
        std::int64_t cents;
        const char* whole;
        const char* product;
    } cases[] = {
        {"en_US", 4950, "€49.50", "€49.50"},
        {"en_US", 4900, "€49", "€49.00"},
        {"en_US", 0, "€0", "€0.00"},
        {"en_US", -250, "-€2.50", "-€2.50"},
        {"en_US", -300, "-€3", "-€3.00"},
        {"en_US", 123456, "€1,234.56", "€1,234.56"},
        {"de_DE", 4950, "49,50 €", "49,50 €"},
        {"de_DE", 4900, "49 €", "49,00 €"},
        {"de_DE", 0, "0 €", "0,00 €"},
        {"de_DE", -250, "-2,50 €", "-2,50 €"},
        {"de_DE", 123456, "1.234,56 €", "1.234,56 €"},
    };
    for (const auto& c : cases) {
        useLocale(c.locale);
        EXPECT_EQ(withPlainSpaces(Catalog::wholePrice(c.cents)), c.whole) << c.locale << " " << c.cents;
        EXPECT_EQ(withPlainSpaces(Catalog::Product{"artwork", "Artwork", c.cents}.price()), c.product)
            << c.locale << " " << c.cents;
    }
}

// The worked values: sizes of both systems, all delivered to the user's country.
TEST_F(CatalogTest, SizeStepsRecommendedSizesAndMatches)
{
    useCatalogue(R"({"countries": ["NL"], "print": {
        "sizes": ["50x70", "70x100", "A0", "US11x17", "US18x24", "US24x36"]}})");
    const struct {
        bool us;
        Strings steps;
        const char* recommended;
    } systems[] = {
        {false, {"50x70", "70x100", "A0"}, "50x70"},
        {true, {"US11x17", "US18x24", "US24x36"}, "US18x24"},
    };
    for (const auto& s : systems) {
        EXPECT_EQ(Catalog::sizeStepSizes(s.us), s.steps) << "us " << s.us;
        EXPECT_EQ(Catalog::recommendedSize(s.us), s.recommended) << "us " << s.us;
    }
    const struct {
        bool us;
        const char* paper;
        const char* match;
        std::optional<std::string> moved;
    } cases[] = {
        {false, "A2", "50x70", "50x70"},
        {false, "A3", "50x70", "50x70"},
        {false, "US24x36", "70x100", std::nullopt},
        {false, "B1", "50x70", std::nullopt},  // outside the engine's tables
        {false, "A0", "A0", std::nullopt},
        {false, "50x70", "50x70", std::nullopt},
        {true, "A2", "US18x24", "US18x24"},
        {true, "A3", "US18x24", "US18x24"},
        {true, "A0", "US24x36", std::nullopt},
        {true, "US11x17", "US11x17", std::nullopt},  // a step, although smaller than the recommended size
        {true, "50x70", "US18x24", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Catalog::sizeStepMatch(c.paper, c.us), c.match) << c.paper << " us " << c.us;
        EXPECT_EQ(Catalog::movedSize(c.paper, c.us), c.moved) << c.paper << " us " << c.us;
    }
    EXPECT_EQ(Catalog::retiredSizes(), (std::set<std::string, std::less<>>{"A2", "A3"}));
}

TEST_F(CatalogTest, SizesFollowTheUsersRegion)
{
    // Metric sizes go everywhere, inch sizes to North America only.
    useCatalogue(R"({"print": {"sizes": ["A0", "70x100", "50x70", "US24x36", "US18x24", "US11x17"],
        "launch_countries": ["DE", "NL", "US"],
        "availability": {"A0": ["NL", "DE"], "US24x36": ["US"], "US18x24": ["US"], "US11x17": ["US"]}}})");
    const struct {
        const char* locale;
        bool us;
        const char* country;
        Strings region;
        Strings steps;
        const char* recommended;
        const char* everyday;
    } cases[] = {
        {"nl_NL", false, "NL", {"A0", "70x100", "50x70"}, {"50x70", "70x100", "A0"}, "50x70", "50x70"},
        // Not a delivery country: the sizes of the first one.
        {"ja_JP", false, "DE", {"A0", "70x100", "50x70"}, {"50x70", "70x100", "A0"}, "50x70", "50x70"},
        {"en", false, "NL", {"A0", "70x100", "50x70"}, {"50x70", "70x100", "A0"}, "50x70", "50x70"},
        // US paper where only metric sizes go: the metric steps.
        {"nl_NL", true, "NL", {"A0", "70x100", "50x70"}, {"50x70", "70x100", "A0"}, "50x70", "50x70"},
        {"en_US", true, "US", {"US24x36", "US18x24", "US11x17", "70x100", "50x70"},
         {"US11x17", "US18x24", "US24x36"}, "US18x24", "US18x24"},
        {"en_US", false, "US", {"70x100", "50x70", "US24x36", "US18x24", "US11x17"}, {"50x70", "70x100"}, "50x70",
         "50x70"},
    };
    for (const auto& c : cases) {
        useLocale(c.locale);
        useUSPaper(c.us);
        const std::string name = std::string(c.locale) + (c.us ? " US paper" : " metric paper");
        EXPECT_EQ(Catalog::shippingCountry(), c.country) << name;
        EXPECT_EQ(Catalog::sizesForThisRegion(), c.region) << name;
        EXPECT_EQ(Catalog::sizeStepSizes(c.us), c.steps) << name;
        EXPECT_EQ(Catalog::recommendedSize(c.us), c.recommended) << name;
        EXPECT_EQ(Catalog::everydaySize(), c.everyday) << name;
    }
}

TEST_F(CatalogTest, RecommendedAndEverydaySizesWhereThePreferredOneIsNotSold)
{
    const struct {
        const char* name;
        const char* sizes;
        bool us;
        const char* recommended;
        const char* everyday;
    } cases[] = {
        // "50x70" is recommended to US paper even where it is not offered.
        {"inch sizes without 18 × 24", R"(["US24x36", "US11x17"])", true, "50x70", "US18x24"},
        {"no sizes at all", "[]", true, "US18x24", "US18x24"},
        {"metric paper, only 18 × 24", R"(["US18x24", "US11x17"])", false, "US18x24", "US18x24"},
        {"metric paper, 50 × 70 and 18 × 24", R"(["US18x24", "50x70"])", false, "50x70", "50x70"},
        {"US paper, 50 × 70 and 18 × 24", R"(["US18x24", "50x70"])", true, "US18x24", "US18x24"},
        {"US paper, only 50 × 70", R"(["50x70", "A0"])", true, "50x70", "50x70"},
        {"US paper, neither", R"(["A0", "US24x36"])", true, "50x70", "US18x24"},
    };
    for (const auto& c : cases) {
        useCatalogue(std::string(R"({"countries": ["NL"], "print": {"sizes": )") + c.sizes + "}}");
        useUSPaper(c.us);
        EXPECT_EQ(Catalog::recommendedSize(c.us), c.recommended) << c.name;
        EXPECT_EQ(Catalog::everydaySize(), c.everyday) << c.name;
    }
}

TEST_F(CatalogTest, TheShippedCatalogueSellsEveryPaperButTheRetiredOnes)
{
    const auto document = Catalog::load({testing::appResourcesFolder() / "catalog.json"});
    ASSERT_TRUE(document) << testing::appResourcesFolder() / "catalog.json";
    Catalog::setRaw(document);

    const auto artwork = Catalog::artwork();
    ASSERT_TRUE(artwork);
    EXPECT_EQ(artwork->id, "artwork");
    EXPECT_EQ(artwork->name, "Digital artwork");
    EXPECT_GT(artwork->cents, 0);
    const auto products = Catalog::products();
    const auto show = std::find_if(products.begin(), products.end(),
                                   [](const Catalog::Product& p) { return p.id == Catalog::showID(); });
    ASSERT_NE(show, products.end());
    EXPECT_EQ(show->name, "Immersive video");
    EXPECT_GT(show->cents, 0);
    EXPECT_NE(Catalog::printDeliveryScope(), "");

    EXPECT_EQ(Catalog::printFrames(), (Strings{"none", "black", "white", "oak"}));
    Strings engineSizes;
    for (const auto& paper : Engine::papers)
        if (!Catalog::retiredSizes().contains(paper.name))
            engineSizes.emplace_back(paper.name);
    Strings sold = Catalog::printSizes();
    std::sort(sold.begin(), sold.end());
    std::sort(engineSizes.begin(), engineSizes.end());
    EXPECT_EQ(sold, engineSizes);
    for (const auto& size : sold)
        for (const auto& frame : Catalog::printFrames()) {
            const auto from = Catalog::fromCents(size, frame), retail = Catalog::retailCents(size, frame);
            ASSERT_TRUE(from && retail) << size << " " << frame;
            EXPECT_GT(*from, 0) << size << " " << frame;
            EXPECT_LE(*from, *retail) << size << " " << frame;
        }
    for (const char* locale : {"nl_NL", "de_DE", "en_GB", "en_US"}) {
        useLocale(locale);
        EXPECT_FALSE(Catalog::sizeStepSizes(false).empty()) << locale;
        EXPECT_EQ(Catalog::shippingCountry(), std::string(icu::Locale(locale).getCountry())) << locale;
    }
}

}  // namespace
}  // namespace rirazovar
