#include "engine/print/packages.h"

#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "engine/core/localization.h"
#include "engine/print/catalog.h"
#include "tests/engine/print/catalog_fixture.h"

namespace rirazovar {
namespace {

using testing::CatalogTest;

TEST(Package, CasesRawValuesAndNames)
{
    const struct {
        Package package;
        const char* id;
        bool isPrint;
        const char* name;
    } cases[] = {
        {Package::digital, "digital", false, "Digital artwork"},
        {Package::printed, "printed", true, "Printed artwork"},
        {Package::framed, "framed", true, "Framed artwork"},
    };
    ASSERT_EQ(Package::allCases().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(Package::allCases()[i], c.package) << c.id;  // digital, printed, framed
        EXPECT_EQ(c.package.id(), c.id);
        EXPECT_EQ(Package::fromRawValue(c.id), c.package) << c.id;
        EXPECT_EQ(c.package.isPrint(), c.isPrint) << c.id;
        EXPECT_EQ(c.package.name(), c.name) << c.id;
        EXPECT_EQ(c.package.fullName(false), c.name) << c.id;
        EXPECT_EQ(c.package.fullName(true), std::string(c.name) + " + Immersive video") << c.id;
    }
    for (const char* text : {"Printed", "print", "", " digital", "FRAMED"})
        EXPECT_EQ(Package::fromRawValue(text), std::nullopt) << '"' << text << '"';
    EXPECT_EQ(Package::recommended(), Package::printed);
    EXPECT_NE(Package::printed, Package::framed);
    const auto all = Package::allCases();
    const std::unordered_set<Package> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(std::hash<Package>{}(Package::framed), std::hash<std::string_view>{}("framed"));
}

TEST(Package, NamesComeFromTheLocalizationCatalogue)
{
    setLocalizationCatalogue({{"Framed artwork", "Ingelijst kunstwerk"},
                              {"Immersive video", "Meeslepende video"},
                              {"%@ + %@", "%@ met %@"}});
    const std::string withVideo = Package::framed.fullName(true);
    const std::string name = Package::framed.name();
    setLocalizationCatalogue({});
    EXPECT_EQ(name, "Ingelijst kunstwerk");
    EXPECT_EQ(withVideo, "Ingelijst kunstwerk met Meeslepende video");
}

TEST_F(CatalogTest, PackagePricesAreThoseOfSoldSizes)
{
    useCatalogue(R"({"countries": ["NL"], "print": {"sizes": ["50x70", "70x100"],
        "availability": {"70x100": []},
        "from_cents": {"50x70": {"none": 3900, "black": 10900}},
        "retail_cents": {"50x70": {"oak": 13900}, "A2": {"none": 2900}, "70x100": {"none": 6900}}}})");
    const struct {
        Package package;
        const char* size;
        const char* frame;
        std::optional<std::int64_t> cents;
    } cases[] = {
        {Package::digital, "A2", "none", 0},
        {Package::digital, "none-such", "", 0},
        {Package::printed, "50x70", "none", 3900},
        {Package::framed, "50x70", "black", 10900},
        {Package::framed, "50x70", "oak", std::nullopt},  // not in the starting table that lists the size
        {Package::printed, "A2", "none", std::nullopt},   // priced, but not sold
        {Package::printed, "70x100", "none", std::nullopt},  // delivered nowhere
    };
    for (const auto& c : cases)
        EXPECT_EQ(Catalog::packageCents(c.package, c.size, c.frame), c.cents)
            << c.package.id() << " " << c.size << " " << c.frame;

    Catalog::setRaw(std::nullopt);
    EXPECT_EQ(Catalog::packageCents(Package::digital, "50x70", "none"), 0);
    EXPECT_EQ(Catalog::packageCents(Package::printed, "50x70", "none"), std::nullopt);
}

}  // namespace
}  // namespace rirazovar
