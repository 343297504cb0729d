#pragma once
// Localisation of the engine's messages. The English text is the key; the application fills the one
// catalogue for the user's language at start. Without a catalogue, or for a key it lacks, the English
// text is the message.
#include <map>
#include <string>
#include <string_view>

namespace rirazovar {

// The message for the current language.
[[nodiscard]] std::string localized(std::string_view english);

// Replaces the catalogue (English key → translated text). Safe to call from any thread.
void setLocalizationCatalogue(std::map<std::string, std::string, std::less<>> catalogue);

}  // namespace rirazovar
