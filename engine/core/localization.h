#pragma once
// Localisation of the engine's messages. The English text is the key; the application fills the one
// catalogue for the user's language at start. Without a catalogue, or for a key it lacks, the English
// text is the message.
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

// Replaces the catalogue (English key → translated text). Safe to call from any thread.
void setLocalizationCatalogue(std::map<std::string, std::string, std::less<>> catalogue);

}  // namespace rirazovar
