#pragma once
// The studio preferences: the small choices views remember between runs (a sort order, a folded panel,
// centimetres or inches), text values under dotted keys such as "studio.paperSystem", kept together in
// the settings entry "studioPrefs". Callers encode and decode their own values (booleans "1" and "0",
// enumerations by their raw text) and keep their own defaults.
#include <QString>
#include <optional>

namespace rirazovar {

// The text under the key, or none. The entry is read afresh at each call; an entry that is not a group of
// texts (a plain value, a nested group, one value that is not text) reads as empty.
[[nodiscard]] std::optional<QString> studioPref(const QString& key);
// Stores the value under the key and writes the whole entry back; an entry that read as empty is
// replaced by one holding only this key.
void setStudioPref(const QString& key, const QString& value);
// A yes-or-no preference: on only when it holds exactly "1"; "0", any other text and no value are off.
[[nodiscard]] bool studioPrefFlag(const QString& key);

}  // namespace rirazovar
