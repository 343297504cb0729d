#pragma once
// Localisation of the engine's messages. The English text is the key; the application fills the one
// catalogue for the user's language at start. Without a catalogue, or for a key it lacks, the English
// text is the message.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace rirazovar {

// The message for the current language.
[[nodiscard]] std::string localized(std::string_view english);

// The message for the current language with its placeholders filled: "%@" (a text) and "%lld" (a
// count) take the arguments in order, and "%1$@", "%2$lld" … name one, so that a translation may
// put them in another order. A placeholder without an argument is left as it stands.
[[nodiscard]] std::string localized(std::string_view english, std::initializer_list<std::string> arguments);
// The same with the arguments in a list made at run time.
[[nodiscard]] std::string localized(std::string_view english, std::span<const std::string> arguments);

// The message for a count. Its key is the English text of the plural category "other" ("%lld photos");
// the catalogue holds the text's forms by CLDR plural category ("zero", "one", "two", "few", "many",
// "other"), and the count picks one through the plural rules of the catalogue's language. A missing
// form falls back to "other", a missing entry to the text's plain translation, then to the key. The
// count may be fractional (1.5 picks "other" in English, "one" in French). Placeholders are filled as
// above; the caller formats the count among the arguments.
[[nodiscard]] std::string localizedCount(std::string_view english, double count,
                                         std::initializer_list<std::string> arguments);
[[nodiscard]] std::string localizedCount(std::string_view english, double count,
                                         std::span<const std::string> arguments);

// One language's texts: English key → translated text, and for texts with a count, the forms by
// plural category. English has a catalogue too, holding only the forms of its counted texts.
struct LocalizationCatalogue {
    using Texts = std::map<std::string, std::string, std::less<>>;
    using Forms = std::map<std::string, std::string, std::less<>>;  // plural category → text

    std::string language = "en";  // a language code, "de"; picks the plural rules
    Texts texts;
    std::map<std::string, Forms, std::less<>> plurals;
};

// The catalogue of a language from its file: English → translation, and English → an object of forms by
// plural category ("one", "other" …) for a text with a count. Other members, and forms that are not
// texts, are left out; a file that cannot be read or parsed gives an empty catalogue. The language is
// left for the caller to set.
[[nodiscard]] LocalizationCatalogue readLocalizationCatalogue(const std::filesystem::path& file);

// Replaces the catalogue. Safe to call from any thread.
void installLocalization(LocalizationCatalogue catalogue);
// Replaces the catalogue with plain texts only, under English's plural rules.
void setLocalizationCatalogue(std::map<std::string, std::string, std::less<>> catalogue);

}  // namespace rirazovar
