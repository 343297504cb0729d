#pragma once
// The rules every part of the system applies to a project's settings document and to a rendered
// layout: what counts as a valid occasion and typography, the settings a project starts with, the
// texts the poster and the show display, the file-name stem of a poster and its orientation.
// Settings and layouts are read leniently: a member of the wrong kind counts as missing.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar::Engine {

// The occasion in its cleaned form (NFC, stripped): up to four ASCII digits, or a word of up to five
// scalars without separators, controls, format characters or unassigned code points. Throws
// EngineError otherwise.
[[nodiscard]] std::string validOccasion(std::string_view occasion);

// The name unchanged when it is exactly one of the typographies; throws EngineError otherwise.
[[nodiscard]] std::string validTypography(std::string_view name);

// The settings of a project that has no settings document: the older sample document for a project
// whose manifest lists photos, else the plain defaults; either named after the manifest's "person".
[[nodiscard]] JSON defaultSettings(const std::optional<JSON>& manifest);

// The fixed sample settings of the older project format.
[[nodiscard]] const JSON& legacySettings();

// "title", "caption", "years", "occasion" and "typography" of a poster, from a rendered layout where
// it has them and from the settings otherwise. Throws EngineError for an invalid occasion or typography.
[[nodiscard]] JSON posterText(const std::optional<JSON>& layout, const JSON& settings);

// "<title>-<occasion>" in ASCII letters, digits and "-", for file names. Throws as posterText does.
[[nodiscard]] std::string posterSlug(const std::optional<JSON>& layout, const JSON& settings);

// The ten texts of the show, with the settings' "show" overrides laid over them.
[[nodiscard]] JSON showTexts(const JSON& settings);

// True only for the "orientation" string "portrait".
[[nodiscard]] bool isPortrait(const std::optional<JSON>& settings);

// The noun of the background shape the occasion selects, else the occasion unchanged.
[[nodiscard]] std::string occasionWord(std::string_view occasion);

// Whether a portrait poster turns to landscape as its occasion changes from a shape to a valid number
// or word.
[[nodiscard]] bool turnsLandscape(const std::optional<std::string>& from, const std::optional<std::string>& to,
                                  bool portrait);

}  // namespace rirazovar::Engine
