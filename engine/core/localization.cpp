#include "engine/core/localization.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <exception>
#include <memory>
#include <mutex>

#include "engine/core/json.h"

namespace rirazovar {

namespace {

// A catalogue with the plural rules of its language, made once when it is installed.
struct InstalledCatalogue {
    LocalizationCatalogue catalogue;
    std::unique_ptr<icu::PluralRules> rules;  // null when ICU has none for the language
};

std::mutex catalogueMutex;
std::shared_ptr<const InstalledCatalogue> currentCatalogue;

std::shared_ptr<const InstalledCatalogue> installed()
{
    std::lock_guard lock(catalogueMutex);
    return currentCatalogue;
}

std::string fill(std::string_view text, std::span<const std::string> values)
{
    std::string result;
    std::size_t next = 0;  // the argument of the next placeholder without a position
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            result += text[i++];
            continue;
        }
        // "%", optional digits and "$", then "@" or "lld".
        std::size_t at = i + 1;
        std::size_t position = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - i < 4)
            position = position * 10 + static_cast<std::size_t>(text[at++] - '0');
        const bool positional = at > i + 1;
        if (positional) {
            if (at >= text.size() || text[at] != '$' || position == 0) {
                result += text[i++];
                continue;
            }
            ++at;
        }
        std::size_t length = 0;
        if (text.compare(at, 1, "@") == 0)
            length = 1;
        else if (text.compare(at, 3, "lld") == 0)
            length = 3;
        const std::size_t index = positional ? position - 1 : next;
        if (length == 0 || index >= values.size()) {
            result += text[i++];
            continue;
        }
        result += values[index];
        if (!positional)
            ++next;
        i = at + length;
    }
    return result;
}

std::string pluralCategory(const icu::PluralRules* rules, double count)
{
    if (!rules)
        return "other";
    std::string category;
    rules->select(count).toUTF8String(category);
    return category;
}

}  // namespace

std::string localized(std::string_view english)
{
    if (const auto current = installed()) {
        const auto& texts = current->catalogue.texts;
        if (const auto it = texts.find(english); it != texts.end())
            return it->second;
    }
    return std::string(english);
}

std::string localized(std::string_view english, std::initializer_list<std::string> arguments)
{
    return localized(english, std::span<const std::string>(arguments.begin(), arguments.size()));
}

std::string localized(std::string_view english, std::span<const std::string> values)
{
    return fill(localized(english), values);
}

std::string localizedCount(std::string_view english, double count, std::initializer_list<std::string> arguments)
{
    return localizedCount(english, count, std::span<const std::string>(arguments.begin(), arguments.size()));
}

std::string localizedCount(std::string_view english, double count, std::span<const std::string> values)
{
    const auto current = installed();
    if (!current)
        return fill(english, values);
    const auto& plurals = current->catalogue.plurals;
    const auto entry = plurals.find(english);
    if (entry == plurals.end())
        return localized(english, values);
    const auto& forms = entry->second;
    auto form = forms.find(pluralCategory(current->rules.get(), count));
    if (form == forms.end())
        form = forms.find("other");
    if (form == forms.end())
        return localized(english, values);
    return fill(form->second, values);
}

LocalizationCatalogue readLocalizationCatalogue(const std::filesystem::path& file)
{
    LocalizationCatalogue catalogue;
    try {
        const JSON document = JSON::parseFile(file);
        for (const auto& [english, translation] : document.asObject().value_or({})) {
            if (auto text = translation.asString()) {
                catalogue.texts.emplace(english, std::move(*text));
                continue;
            }
            LocalizationCatalogue::Forms forms;
            for (const auto& [category, form] : translation.asObject().value_or({}))
                if (auto text = form.asString())
                    forms.emplace(category, std::move(*text));
            if (!forms.empty())
                catalogue.plurals.emplace(english, std::move(forms));
        }
    } catch (const std::exception&) {
        // A damaged catalogue must not keep the application from starting: its texts stay English.
        catalogue = {};
    }
    return catalogue;
}

void installLocalization(LocalizationCatalogue catalogue)
{
    auto replacement = std::make_shared<InstalledCatalogue>();
    UErrorCode status = U_ZERO_ERROR;
    replacement->rules.reset(icu::PluralRules::forLocale(icu::Locale(catalogue.language.c_str()), status));
    if (U_FAILURE(status))
        replacement->rules.reset();
    replacement->catalogue = std::move(catalogue);
    std::lock_guard lock(catalogueMutex);
    currentCatalogue = std::move(replacement);
}

void setLocalizationCatalogue(std::map<std::string, std::string, std::less<>> texts)
{
    LocalizationCatalogue catalogue;
    catalogue.texts = std::move(texts);
    installLocalization(std::move(catalogue));
}

}  // namespace rirazovar
