#pragma once
// The print shop's catalogue: digital products, print sizes, frames, delivery countries, print prices in
// euro cents and the sentence on where prints go, read once from the application's "catalog.json"; with
// the size rules the storefront, the maker, the sidebar and the order panel ask of it.
//
// No answer is kept: every query walks the document again, so answers follow the settings (language,
// paper system) and the user's locale at once. Queries never throw; a missing catalogue or a member of
// the wrong kind gives an empty list, an empty text or none. Prices are whole euro cents until they
// become text, in the user's locale (ICU's default locale, which the application sets at start).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/print/packages.h"

namespace rirazovar::Catalog {

// One digital product of the shop.
struct Product {
    std::string id;          // its member name under "digital"
    std::string name;        // in the catalogue language, else English, else the id
    std::int64_t cents = 0;  // euro cents; 0 when the catalogue gives no integer

    // The price in euros, in the conventions of the user's current locale with the euro's own number of
    // decimals ("€49.00", "49,00 €").
    [[nodiscard]] std::string price() const;

    friend bool operator==(const Product&, const Product&) = default;
};

// The settings, installed by the application at launch before the first query, and read anew at every
// query that needs them.
// The candidate places of "catalog.json", in order. Default: none, so there is no catalogue.
extern std::function<std::vector<std::filesystem::path>()> locate;
// The language of product names and the delivery sentence ("en", "nl"). Default: "en".
extern std::function<std::string()> locale;
// Whether US paper sizes apply. Default: the user's locale measures in the US system.
extern std::function<bool()> usPaper;

// The catalogue document. The first read loads it from the first candidate of `locate` that exists
// (exactly once, also when several threads ask first: the others wait for it); it stays absent when
// that file cannot be read or parsed, and a missing catalogue is not looked for again.
[[nodiscard]] std::optional<JSON> raw();
// Replaces the document for every later query, without loading.
void setRaw(std::optional<JSON> document);
// The loading rule of the first read: the first candidate that exists, read whole and parsed; only
// spaces, tabs, line feeds and carriage returns may follow the value. Later candidates are not looked
// at, even when the chosen one fails.
[[nodiscard]] std::optional<JSON> load(const std::vector<std::filesystem::path>& candidates);

// The digital products in file order; a key given twice gives two products.
[[nodiscard]] std::vector<Product> products();
// "artwork" when the catalogue lists it, else "poster_file" (older catalogues' name for it).
[[nodiscard]] std::string artworkID();
[[nodiscard]] std::optional<Product> artwork();
// The show video.
[[nodiscard]] constexpr std::string_view showID() { return "show_full"; }
// The fixed, localised names of the artwork and the show video; any other product's catalogue name,
// or the id itself.
[[nodiscard]] std::string displayName(std::string_view productID);

// Whether the order panel's e-mail entry will do: an address is needed only once a gift code is typed.
[[nodiscard]] bool emailReady(std::string_view giftCode, std::string_view email);

// The sizes that can be delivered somewhere: the user's measuring system first, then the larger
// area first, otherwise in catalogue order.
[[nodiscard]] std::vector<std::string> printSizes();
// The delivery countries to which this size goes, in the order of printCountries().
[[nodiscard]] std::vector<std::string> countries(std::string_view size);
[[nodiscard]] std::vector<std::string> printFrames();
// The delivery countries ("NL", "DE" …): "launch_countries" of the print section when it is an array
// (an empty one included), else the top-level "countries".
[[nodiscard]] std::vector<std::string> printCountries();
// The sentence on where prints are delivered, in the catalogue language, else English, else empty.
[[nodiscard]] std::string printDeliveryScope();
// The starting price of a size and frame: from "from_cents" when it lists the size at all, else the
// retail price.
[[nodiscard]] std::optional<std::int64_t> fromCents(std::string_view size, std::string_view frame);
[[nodiscard]] std::optional<std::int64_t> retailCents(std::string_view size, std::string_view frame);

// The price of the print a package holds: 0 for the digital package; for a print, the starting price
// of a size that is sold (none for a size that is not among printSizes()).
[[nodiscard]] std::optional<std::int64_t> packageCents(Package package, std::string_view size,
                                                       std::string_view frame);
// The size the storefront speaks of first: "US18x24" for US paper, else "50x70", unless the region
// sells only the other one.
[[nodiscard]] std::string everydaySize();
// The user's region when prints go there, else the first delivery country, else "NL".
[[nodiscard]] std::string shippingCountry();
// The sizes of printSizes() that go to shippingCountry(), in that order.
[[nodiscard]] std::vector<std::string> sizesForThisRegion();
// The steps of a size control, smallest area first: the region's sizes of the wanted system, or all of
// them when the region sells none of that system.
[[nodiscard]] std::vector<std::string> sizeStepSizes(bool us);
// "50x70" when it is a step, else "US18x24" when that is; with neither, "US18x24" for US paper without
// any step and "50x70" otherwise, whether or not it is offered.
[[nodiscard]] std::string recommendedSize(bool us);
// The sizes no longer sold as prints: "A2" and "A3".
[[nodiscard]] const std::set<std::string, std::less<>>& retiredSizes();
// The step nearest to a paper by the ratio of their areas, never below the recommended size; a step
// is its own match.
[[nodiscard]] std::string sizeStepMatch(std::string_view paper, bool us);
// The size that replaces a retired paper, when that size is sold; none for a paper still sold.
[[nodiscard]] std::optional<std::string> movedSize(std::string_view from, bool us);
// An amount in the user's locale: no decimals for whole amounts, two otherwise. The currency is an ISO
// 4217 code ("EUR", "CHF"); euros unless another is given.
[[nodiscard]] std::string wholePrice(std::int64_t cents, std::string_view currency = "EUR");

}  // namespace rirazovar::Catalog
