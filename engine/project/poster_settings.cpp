#include "engine/project/poster_settings.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"

namespace rirazovar::Engine {

namespace {

// The sample first name on the older format's show signs.
constexpr std::string_view legacySampleName = "ANNA";

constexpr std::array<std::string_view, 10> showKeys{
    "name", "occasion", "footer", "tagline", "theme_eyebrow", "themes", "journey_themes", "signs", "welcome_eyebrow",
    "welcome_line",
};

bool isForbiddenInOccasion(char32_t scalar)
{
    const auto c = static_cast<UChar32>(scalar);
    if ((scalar >= 0x1C && scalar <= 0x1F) || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE))
        return true;
    switch (u_charType(c)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:  // the zero-width joiner among them
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED: return true;
    default: return false;
    }
}

// The text of a string member; empty when the value is missing or of another kind.
std::string stringOrEmpty(const JSON* value)
{
    if (value == nullptr)
        return {};
    return value->asString().value_or(std::string());
}

const JSON* member(const std::optional<JSON>& value, std::string_view key)
{
    return value ? value->find(key) : nullptr;
}

JSON pair(std::string_view first, std::string_view second) { return JSON::array({first, second}); }

// ASCII letters and digits of the compatibility decomposition; every other kept character becomes "-".
std::string slugPart(std::string_view text)
{
    const std::string decomposed = UnicodeText::nfkd(text);
    std::string part;
    std::size_t index = 0;
    while (index < decomposed.size()) {
        const char32_t c = UTF8::decode(decomposed, index);
        if (c > 0x7F)
            continue;
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        part.push_back(alphanumeric ? static_cast<char>(c) : '-');
    }
    const auto first = part.find_first_not_of('-');
    if (first == std::string::npos)
        return "Vizuvo";
    return part.substr(first, part.find_last_not_of('-') - first + 1);
}

}  // namespace

std::string validOccasion(std::string_view occasion)
{
    const std::string cleaned = stripped(UnicodeText::nfc(occasion));
    std::int64_t count = 0;
    bool allDigits = true, forbidden = false;
    std::size_t index = 0;
    while (index < cleaned.size()) {
        const char32_t c = UTF8::decode(cleaned, index);
        ++count;
        allDigits = allDigits && c >= '0' && c <= '9';
        forbidden = forbidden || isForbiddenInOccasion(c);
    }
    const std::int64_t limit = allDigits ? maxNumber : maxOccasion;
    if (count < 1 || count > limit || forbidden)
        throw EngineError(
            localized("Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA."));
    return cleaned;
}

std::string validTypography(std::string_view name)
{
    if (std::find(typographies.begin(), typographies.end(), name) == typographies.end())
        throw EngineError(localized("Unknown typography preset: '") + std::string(name) + localized("'."));
    return std::string(name);
}

const JSON& legacySettings()
{
    static const JSON document = JSON::object({
        {"occasion", "40"},
        {"caption", "Curator of Pure Love and Laughter, Infinite Adventures, and a Home to Friends & Family"},
        {"footer", "Original since 1986"},
        {"typography", "legacy"},
        {"show", JSON::object({
                     {"tagline", "Forty years of bringing people together"},
                     {"theme_eyebrow", "CURATOR OF"},
                     {"themes", JSON::array({
                                    pair("PURE LOVE", "The people who feel like home."),
                                    pair("DANCING", "For all the nights that became stories."),
                                    pair("LAUGHTER", "The kind you can still hear."),
                                    pair("MEMORIES", "Little moments. A whole universe."),
                                    pair("FRIENDS & FAMILY", "Every orbit leads back to you."),
                                })},
                     {"journey_themes", JSON::array({
                                            pair("Pure Love & Laughter", "The moments that bring us together."),
                                            pair("Infinite Adventures", "So many places. So many stories."),
                                            pair("Home to Friends & Family", "Every orbit leads back to you."),
                                        })},
                     {"signs", JSON::array({legacySampleName, "ORIGINAL \u00b7 1986", "FORTY", "MEMORIES"})},
                     {"welcome_eyebrow", "THE BIRTHDAY EXPERIENCE \u00b7 VOL. 40"},
                     {"welcome_line", "40 YEARS, COUNTLESS CONNECTIONS"},
                 })},
    });
    return document;
}

JSON defaultSettings(const std::optional<JSON>& manifest)
{
    const std::string person = stringOrEmpty(member(manifest, "person"));
    if (const JSON* photos = member(manifest, "photos"); photos != nullptr && !photos->isNull())
        return legacySettings().merging(JSON::object({{"display_name", person}}));
    return JSON::object({
        {"display_name", person},
        {"occasion", "40"},
        {"caption", ""},
        {"footer", ""},
        {"typography", "studio"},
        {"show", JSON::object()},
    });
}

JSON posterText(const std::optional<JSON>& layout, const JSON& settings)
{
    const auto fromLayoutOrSettings = [&](std::string_view layoutKey, std::string_view settingsKey) -> JSON {
        if (const JSON* value = member(layout, layoutKey))
            return *value;
        return stringOrEmpty(settings.find(settingsKey));
    };
    JSON texts = JSON::object({
        {"title", fromLayoutOrSettings("title", "display_name")},
        {"caption", fromLayoutOrSettings("caption", "caption")},
        {"years", fromLayoutOrSettings("years", "footer")},
    });

    const JSON* tiles = member(layout, "tiles");
    std::string occasion, typography;
    if (tiles != nullptr && tiles->truthy()) {
        // A rendered layout speaks for itself; one that lacks these members counts as the number 40 in
        // the older typography.
        const JSON* layoutOccasion = layout->find("occasion");
        const JSON* layoutTypography = layout->find("typography");
        occasion = layoutOccasion != nullptr ? stringOrEmpty(layoutOccasion) : "40";
        typography = layoutTypography != nullptr ? stringOrEmpty(layoutTypography) : "legacy";
    } else {
        occasion = stringOrEmpty(settings.find("occasion"));
        typography = stringOrEmpty(settings.find("typography"));
    }
    texts.set("occasion", validOccasion(occasion));
    texts.set("typography", validTypography(typography));
    return texts;
}

std::string posterSlug(const std::optional<JSON>& layout, const JSON& settings)
{
    const JSON texts = posterText(layout, settings);
    std::string title = stringOrEmpty(texts.find("title"));
    if (title.empty())
        title = "Vizuvo";
    std::string occasion = stringOrEmpty(texts.find("occasion"));
    if (const auto shape = Shapes::shape(occasion))
        occasion = std::string(shape->id);
    return slugPart(title) + "-" + slugPart(occasion);
}

JSON showTexts(const JSON& settings)
{
    const std::string name = stringOrEmpty(settings.find("display_name"));
    const std::string occasion = stringOrEmpty(settings.find("occasion"));
    const auto shape = Shapes::shape(occasion);
    const std::string shownOccasion = shape ? std::string(shape->noun) : occasion;
    const std::string signOccasion = shape ? std::string() : occasion;

    JSON signs = JSON::array();
    std::string welcomeEyebrow = "A UNIVERSE OF MEMORIES";
    {
        JSON::Array texts;
        for (const std::string& text : {UnicodeText::uppercased(name), UnicodeText::uppercased(signOccasion),
                                        std::string("MEMORIES"), std::string("LOVE")})
            if (!text.empty())
                texts.emplace_back(text);
        signs = JSON(std::move(texts));
        if (!signOccasion.empty())
            welcomeEyebrow += " \u00b7 " + UnicodeText::uppercased(signOccasion);
    }

    JSON texts = JSON::object({
        {"name", name},
        {"occasion", shownOccasion},
        {"footer", stringOrEmpty(settings.find("footer"))},
        {"tagline", ""},
        {"theme_eyebrow", "A LIFE OF"},
        {"themes", JSON::array({
                       pair("LOVE", "The people who feel like home."),
                       pair("LAUGHTER", "The kind you can still hear."),
                       pair("ADVENTURES", "So many places. So many stories."),
                       pair("MEMORIES", "Little moments. A whole universe."),
                       pair("FRIENDS & FAMILY", "Every orbit leads back to you."),
                   })},
        {"journey_themes", JSON::array({
                               pair("Love & Laughter", "The moments that bring us together."),
                               pair("Adventures", "So many places. So many stories."),
                               pair("Friends & Family", "Every orbit leads back to you."),
                           })},
        {"signs", signs},
        {"welcome_eyebrow", welcomeEyebrow},
        {"welcome_line", "EVERY MOMENT, EVERYONE YOU LOVE"},
    });
    if (const JSON* show = settings.find("show")) {
        if (const auto pairs = show->asObject())
            for (const auto& [key, value] : *pairs)
                if (std::find(showKeys.begin(), showKeys.end(), key) != showKeys.end())
                    texts.set(key, value);
    }
    return texts;
}

bool isPortrait(const std::optional<JSON>& settings)
{
    const JSON* orientation = member(settings, "orientation");
    return orientation != nullptr && orientation->asString() == "portrait";
}

std::string occasionWord(std::string_view occasion)
{
    if (const auto shape = Shapes::shape(occasion))
        return std::string(shape->noun);
    return std::string(occasion);
}

bool turnsLandscape(const std::optional<std::string>& from, const std::optional<std::string>& to, bool portrait)
{
    if (!portrait || !from || !to || !Shapes::shape(*from) || Shapes::shape(*to))
        return false;
    try {
        (void)validOccasion(*to);
        return true;
    } catch (const EngineError&) {
        return false;  // an invalid new occasion keeps the poster as it is
    }
}

}  // namespace rirazovar::Engine
