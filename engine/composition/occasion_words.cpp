#include "engine/composition/occasion_words.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"

namespace rirazovar::OccasionWords {
namespace {

constexpr std::array<std::string_view, 7> languageCodes{"en", "nl", "de", "fr", "es", "it", "pt"};

}  // namespace

std::string_view rawValue(Family family)
{
    switch (family) {
    case Family::mother:
        return "mother";
    case Family::father:
        return "father";
    case Family::grandparent:
        return "grandparent";
    }
    return "mother";
}

std::optional<Family> family(std::string_view rawValue)
{
    for (const Family member : allFamilies)
        if (OccasionWords::rawValue(member) == rawValue)
            return member;
    return std::nullopt;
}

std::span<const std::string_view> languages() { return languageCodes; }

const std::map<std::string, std::map<Family, std::vector<std::string>>, std::less<>>& table()
{
    using enum Family;
    static const std::map<std::string, std::map<Family, std::vector<std::string>>, std::less<>> words{
        {"en", {{mother, {"MUM", "MOM", "MAMA"}}, {father, {"DAD", "PAPA"}}, {grandparent, {"NANA", "GRAN", "NAN", "POP"}}}},
        {"nl", {{mother, {"MAMA", "MAM"}}, {father, {"PAPA", "PAP"}}, {grandparent, {"OMA", "OPA"}}}},
        {"de", {{mother, {"MAMA", "MAMI"}}, {father, {"PAPA", "PAPI"}}, {grandparent, {"OMA", "OPA", "OMI", "OPI"}}}},
        {"fr", {{mother, {"MAMAN", "MAMA"}}, {father, {"PAPA"}}, {grandparent, {"MAMIE", "MAMY", "PAPY", "PAPI"}}}},
        {"es", {{mother, {"MAM\u00C1", "MAMA"}}, {father, {"PAP\u00C1", "PAPA"}}, {grandparent, {"YAYA", "YAYO", "ABU"}}}},
        {"it", {{mother, {"MAMMA", "MAMA"}}, {father, {"PAP\u00C0", "PAPA", "BABBO"}}, {grandparent, {"NONNA", "NONNO"}}}},
        {"pt",
         {{mother, {"MAM\u00C3E", "M\u00C3E"}},
          {father, {"PAPAI", "PAI"}},
          {grandparent, {"VOV\u00D3", "VOV\u00D4", "AV\u00D3", "AV\u00D4"}}}},
    };
    return words;
}

std::string language(const std::optional<std::string_view>& localization)
{
    const std::string lower = UnicodeText::lowercased(localization.value_or("en"));
    std::size_t index = 0;
    std::size_t end = 0;
    while (index < lower.size()) {
        const char32_t scalar = UTF8::decode(lower, index);
        if (!u_isalpha(static_cast<UChar32>(scalar)))
            break;
        end = index;
    }
    const std::string code = lower.substr(0, end);
    return table().contains(code) ? code : "en";
}

std::vector<std::string> words(Family family, const std::optional<std::string_view>& localization)
{
    return table().find(language(localization))->second.at(family);
}

std::vector<std::string> words(Family family, const std::optional<std::string_view>& localization,
                               std::span<const std::string> languages)
{
    const std::string first = language(localization);
    std::vector<std::string> order{first};
    for (const auto& code : languages)
        if (code != first)
            order.push_back(code);
    std::vector<std::string> result;
    std::vector<std::string> seen;  // lower-case forms of the words offered so far
    for (const auto& code : order) {
        const auto entry = table().find(code);
        if (entry == table().end())
            continue;
        for (const auto& word : entry->second.at(family)) {
            auto lower = UnicodeText::lowercased(word);
            if (std::find(seen.begin(), seen.end(), lower) != seen.end())
                continue;
            seen.push_back(std::move(lower));
            result.push_back(word);
        }
    }
    return result;
}

std::string keep(std::string_view word, std::span<const std::string> words)
{
    if (std::find(words.begin(), words.end(), word) != words.end())
        return std::string(word);
    return words.empty() ? std::string(word) : words.front();
}

}  // namespace rirazovar::OccasionWords
