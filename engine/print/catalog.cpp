#include "engine/print/catalog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"
#include "engine/project/poster_tables.h"

namespace rirazovar::Catalog {

namespace {

bool localeMeasuresInUSSystem()
{
    UErrorCode status = U_ZERO_ERROR;
    const UMeasurementSystem system = ulocdata_getMeasurementSystem(icu::Locale::getDefault().getName(), &status);
    return U_SUCCESS(status) && system == UMS_US;
}

// The cached document: not loaded yet, or loaded (present or absent). The lock is held while the first
// reader loads, so the others wait for its result instead of loading again.
struct Document {
    std::mutex mutex;
    bool loaded = false;
    std::optional<JSON> value;
};

Document& document()
{
    static Document instance;
    return instance;
}

// The strings of an array, in order; other elements are skipped. Empty for a missing member or one
// that is no array.
std::vector<std::string> stringsOf(const JSON* array)
{
    std::vector<std::string> result;
    if (array == nullptr)
        return result;
    for (const JSON& element : array->asArray().value_or({}))
        if (const auto text = element.asStringView())
            result.emplace_back(*text);
    return result;
}

// The member at a path of keys; none as soon as one is missing or a step is no object.
const JSON* memberAt(const JSON* value, std::initializer_list<std::string_view> path)
{
    for (const std::string_view key : path) {
        if (value == nullptr)
            return nullptr;
        value = value->find(key);
    }
    return value;
}

// The text of a "language → text" object in the catalogue language, else in English.
std::optional<std::string> inCatalogueLanguage(const JSON* texts)
{
    if (texts == nullptr)
        return std::nullopt;
    if (const JSON* text = texts->find(locale()); text != nullptr && text->kind() == JSON::Kind::string)
        return text->asString();
    if (const JSON* text = texts->find("en"); text != nullptr && text->kind() == JSON::Kind::string)
        return text->asString();
    return std::nullopt;
}

// Texts compare as the system compares them everywhere: equal when canonically equivalent.
bool sameText(std::string_view a, std::string_view b) { return UnicodeText::canonicallyEqual(a, b); }

bool contains(const std::vector<std::string>& list, std::string_view item)
{
    return std::any_of(list.begin(), list.end(), [item](const std::string& element) { return sameText(element, item); });
}

bool isInchSize(std::string_view size) { return Engine::inches().find(size) != Engine::inches().end(); }

// Square millimetres of the landscape paper; 0 for a size the engine does not know.
double area(std::string_view size)
{
    const auto millimetres = Engine::paperMillimetres(size, false);
    return millimetres ? millimetres->width * millimetres->height : 0.0;
}

std::vector<std::string> sortedByArea(std::vector<std::string> sizes)
{
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const std::string& a, const std::string& b) { return area(a) < area(b); });
    return sizes;
}

// An amount in a currency (its ISO 4217 code) in the user's current locale; the currency's own decimals
// unless fractionDigits says otherwise.
std::string money(std::int64_t cents, std::string_view currency, std::optional<int> fractionDigits)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString code = icu::UnicodeString::fromUTF8(currency);
    auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                         .unit(icu::CurrencyUnit(code.getTerminatedBuffer(), status));
    if (fractionDigits)
        formatter = std::move(formatter).precision(icu::number::Precision::fixedFraction(*fractionDigits));
    const icu::UnicodeString text = formatter.formatDouble(static_cast<double>(cents) / 100.0, status).toString(status);
    std::string result;
    if (U_SUCCESS(status))
        text.toUTF8String(result);
    return result;
}

const icu::RegexPattern* emailPattern()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$", 0, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    return pattern.get();
}

}  // namespace

std::function<std::vector<std::filesystem::path>()> locate = [] { return std::vector<std::filesystem::path>{}; };
std::function<std::string()> locale = [] { return std::string("en"); };
std::function<bool()> usPaper = localeMeasuresInUSSystem;

std::string Product::price() const { return money(cents, "EUR", std::nullopt); }

std::optional<JSON> load(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error))
            continue;
        // The first file that exists is the catalogue; when it cannot be read there is none.
        try {
            return JSON::parse(fileContents(candidate));
        } catch (const std::filesystem::filesystem_error&) {
            return std::nullopt;
        } catch (const JSONParseError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<JSON> raw()
{
    Document& cached = document();
    std::lock_guard lock(cached.mutex);
    if (!cached.loaded) {
        cached.value = load(locate());
        cached.loaded = true;
    }
    return cached.value;
}

void setRaw(std::optional<JSON> replacement)
{
    Document& cached = document();
    std::lock_guard lock(cached.mutex);
    cached.value = std::move(replacement);
    cached.loaded = true;
}

std::vector<Product> products()
{
    std::vector<Product> result;
    const auto catalogue = raw();
    const JSON* digital = catalogue ? catalogue->find("digital") : nullptr;
    if (digital == nullptr)
        return result;
    for (const auto& [id, value] : digital->asObject().value_or({})) {
        if (value.kind() != JSON::Kind::object) {
            result.push_back({id, id, 0});
            continue;
        }
        // A name written as a plain text is not used.
        const JSON* names = value.find("name");
        auto name = names != nullptr && names->kind() == JSON::Kind::object ? inCatalogueLanguage(names) : std::nullopt;
        const JSON* cents = value.find("price_cents");
        result.push_back({id, name.value_or(id), cents != nullptr ? cents->asInt().value_or(0) : 0});
    }
    return result;
}

std::string artworkID()
{
    const auto all = products();
    const bool listed = std::any_of(all.begin(), all.end(), [](const Product& p) { return sameText(p.id, "artwork"); });
    return listed ? "artwork" : "poster_file";
}

std::optional<Product> artwork()
{
    const std::string id = artworkID();
    for (auto& product : products())
        if (sameText(product.id, id))
            return std::move(product);
    return std::nullopt;
}

std::string displayName(std::string_view productID)
{
    if (productID == "artwork")
        return localized("Digital artwork");
    if (productID == showID())
        return localized("Immersive video");
    for (auto& product : products())
        if (sameText(product.id, productID))
            return std::move(product.name);
    return std::string(productID);
}

bool emailReady(std::string_view giftCode, std::string_view email)
{
    if (trimmedBy(giftCode, isSpaceSeparatorOrTab).empty())
        return true;
    const icu::RegexPattern* pattern = emailPattern();
    if (pattern == nullptr)
        return false;
    const std::string_view trimmed = trimmedBy(email, isSpaceSeparatorOrTab);
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size())));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

std::vector<std::string> printCountries()
{
    const auto catalogue = raw();
    if (!catalogue)
        return {};
    if (const JSON* launch = memberAt(&*catalogue, {"print", "launch_countries"});
        launch != nullptr && launch->kind() == JSON::Kind::array)
        return stringsOf(launch);
    return stringsOf(catalogue->find("countries"));
}

std::vector<std::string> countries(std::string_view size)
{
    const std::vector<std::string> delivery = printCountries();
    const auto catalogue = raw();
    const JSON* available = catalogue ? memberAt(&*catalogue, {"print", "availability", size}) : nullptr;
    const bool limited = available != nullptr && available->kind() == JSON::Kind::array;
    if (!limited)
        return delivery;
    // Only delivery countries, in their order: a country named for the size alone is not delivered to.
    const std::vector<std::string> allowed = stringsOf(available);
    std::vector<std::string> result;
    for (const auto& country : delivery)
        if (contains(allowed, country))
            result.push_back(country);
    return result;
}

std::vector<std::string> printSizes()
{
    const auto catalogue = raw();
    std::vector<std::string> sizes;
    for (auto& size : stringsOf(catalogue ? memberAt(&*catalogue, {"print", "sizes"}) : nullptr))
        if (!countries(size).empty())
            sizes.push_back(std::move(size));
    const bool us = usPaper();
    std::stable_sort(sizes.begin(), sizes.end(), [us](const std::string& a, const std::string& b) {
        const bool aFirst = isInchSize(a) == us, bFirst = isInchSize(b) == us;
        if (aFirst != bFirst)
            return aFirst;
        return area(a) > area(b);
    });
    return sizes;
}

std::vector<std::string> printFrames()
{
    const auto catalogue = raw();
    return stringsOf(catalogue ? memberAt(&*catalogue, {"print", "frames"}) : nullptr);
}

std::string printDeliveryScope()
{
    const auto catalogue = raw();
    return inCatalogueLanguage(catalogue ? memberAt(&*catalogue, {"print", "delivery_scope"}) : nullptr)
        .value_or(std::string());
}

std::optional<std::int64_t> retailCents(std::string_view size, std::string_view frame)
{
    const auto catalogue = raw();
    const JSON* cents = catalogue ? memberAt(&*catalogue, {"print", "retail_cents", size, frame}) : nullptr;
    return cents != nullptr ? cents->asInt() : std::nullopt;
}

std::optional<std::int64_t> fromCents(std::string_view size, std::string_view frame)
{
    const auto catalogue = raw();
    // A size that "from_cents" lists at all takes its price from there, present or not.
    if (const JSON* listed = catalogue ? memberAt(&*catalogue, {"print", "from_cents", size}) : nullptr) {
        const JSON* cents = listed->find(frame);
        return cents != nullptr ? cents->asInt() : std::nullopt;
    }
    return retailCents(size, frame);
}

std::optional<std::int64_t> packageCents(Package package, std::string_view size, std::string_view frame)
{
    if (!package.isPrint())
        return 0;
    if (!contains(printSizes(), size))
        return std::nullopt;
    return fromCents(size, frame);
}

std::string shippingCountry()
{
    const char* region = icu::Locale::getDefault().getCountry();
    const std::string candidate = region != nullptr && *region != '\0' ? region : "NL";
    const std::vector<std::string> delivery = printCountries();
    if (contains(delivery, candidate))
        return candidate;
    return delivery.empty() ? "NL" : delivery.front();
}

std::vector<std::string> sizesForThisRegion()
{
    const std::string country = shippingCountry();
    std::vector<std::string> result;
    for (auto& size : printSizes())
        if (contains(countries(size), country))
            result.push_back(std::move(size));
    return result;
}

std::string everydaySize()
{
    const std::string preferred = usPaper() ? "US18x24" : "50x70";
    const std::vector<std::string> sizes = sizesForThisRegion();
    if (sizes.empty() || contains(sizes, preferred))
        return preferred;
    for (const char* size : {"50x70", "US18x24"})
        if (contains(sizes, size))
            return size;
    return preferred;
}

std::vector<std::string> sizeStepSizes(bool us)
{
    const std::vector<std::string> region = sizesForThisRegion();
    std::vector<std::string> steps;
    std::copy_if(region.begin(), region.end(), std::back_inserter(steps),
                 [us](const std::string& size) { return isInchSize(size) == us; });
    // A region that sells none of the wanted system offers what it has.
    return sortedByArea(steps.empty() ? region : std::move(steps));
}

std::string recommendedSize(bool us)
{
    const std::vector<std::string> steps = sizeStepSizes(us);
    for (const char* size : {"50x70", "US18x24"})
        if (contains(steps, size))
            return size;
    return us && steps.empty() ? "US18x24" : "50x70";
}

const std::set<std::string, std::less<>>& retiredSizes()
{
    static const std::set<std::string, std::less<>> sizes{"A2", "A3"};
    return sizes;
}

std::string sizeStepMatch(std::string_view paper, bool us)
{
    const std::vector<std::string> steps = sizeStepSizes(us);
    const std::string recommended = recommendedSize(us);
    if (contains(steps, paper))
        return std::string(paper);
    const double paperArea = area(paper);
    const double floorArea = area(recommended);
    if (paperArea <= 0)
        return recommended;
    // The nearest step by the ratio of areas, never below the recommended size; on a tie the earlier,
    // smaller step stays.
    const std::string* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& step : steps) {
        const double stepArea = area(step);
        if (stepArea < floorArea)
            continue;
        const double distance =
            stepArea > 0 ? std::fabs(std::log(stepArea / paperArea)) : std::numeric_limits<double>::infinity();
        if (best == nullptr || distance < bestDistance) {
            best = &step;
            bestDistance = distance;
        }
    }
    return best != nullptr ? *best : recommended;
}

std::optional<std::string> movedSize(std::string_view from, bool us)
{
    if (retiredSizes().find(from) == retiredSizes().end())
        return std::nullopt;
    std::string match = sizeStepMatch(from, us);
    if (sameText(match, from) || !contains(printSizes(), match))
        return std::nullopt;
    return match;
}

std::string wholePrice(std::int64_t cents, std::string_view currency)
{
    return money(cents, currency, cents % 100 == 0 ? 0 : 2);
}

}  // namespace rirazovar::Catalog
