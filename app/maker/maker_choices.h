#pragma once
// Every choice the poster maker asks of the user, as one plain value, and the rules that derive the rest
// from it: the word or number the photos form and why it may be refused, the captions, the design sent
// to the renderer, the backgrounds and lettering offered, and how many photos to gather for the paper.
// Nothing here keeps state or touches files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/maker/maker_kind.h"
#include "app/maker/maker_preview_request.h"
#include "app/base/design_profiles.h"
#include "engine/composition/poster_design.h"
#include "engine/project/text_style.h"

namespace rirazovar {

struct MakerChoices {
    MakerKind kind = MakerKind::birthday;
    std::string occasion;  // as typed, before cleaning
    std::string name;      // as typed
    // A paper of the poster tables: the catalogue's recommended size of the user's paper system.
    std::string paper;
    // A palette name, a suggested ground's id, "photos" (a tone of the subject's photos) or "own".
    std::string ground = "ivory";
    std::optional<std::string> ownColour;  // "#rrggbb", used when the ground is "own"
    bool shapeBehind = true;
    std::string mosaicStyle = "filled";  // "filled" or "open"
    std::string textStyle = "modern";
    // None: the kind's first default caption; empty: no caption line; else the typed caption.
    std::optional<std::string> caption;
    std::optional<std::string> captionStyle;  // none: the design's default
    std::optional<double> textScale;          // none: 1.0
    std::string footer;
    bool onlyThatYear = true;  // read only for the year kind

    // The defaults; the paper follows the paper system in use (PaperSystem::current).
    MakerChoices();

    // Switches the kind and resets what depends on it: the occasion (the first suggested word, else a
    // numeric kind's default number, else empty), the caption, the ground and lettering (the kind's
    // first), the shape behind. A memorial poster keeps only a quiet lettering.
    void setKind(MakerKind next);

    // The kind's design profile; "other" for a kind without one of its own.
    [[nodiscard]] const DesignProfiles::Profile& profile() const;
    // "25" for anniversaries, the current year for the year kind, else "30".
    [[nodiscard]] std::string defaultNumber() const;

    // The text that is validated: a shape kind's symbol, the own word in capitals, else the occasion.
    [[nodiscard]] std::string typedOccasion() const;
    // The cleaned occasion when the engine accepts it (and a numeric kind's reads as a whole number).
    [[nodiscard]] std::optional<std::string> validOccasion() const;
    // What the photos form: the valid occasion, else the kind's fallback.
    [[nodiscard]] std::string occasionWord() const;
    // Why the occasion step may not be left; none with a valid occasion.
    [[nodiscard]] std::optional<std::string> occasionReason() const;

    // The typed name without leading and trailing spaces and tabs, else the fallback.
    [[nodiscard]] std::string posterName(std::string_view fallback) const;
    // The typed caption (also an empty one), else the kind's first default caption.
    [[nodiscard]] std::string captionText(std::string_view name, bool collection, std::int64_t people) const;

    // The background colour of a ground: the own colour, the photos' tone, a suggestion's colour; none
    // for a palette (the palette colours the poster) and anything unknown.
    [[nodiscard]] std::optional<std::string> backgroundHex(std::string_view ground,
                                                           const std::optional<std::string>& photoTone) const;
    // The design the renderer and the previews draw: portrait for a shape, the palette of the ground,
    // the background, lettering, shape, caption style and a scale (1.0 when none was chosen).
    [[nodiscard]] PosterDesign design(const std::optional<std::string>& photoTone) const;

    // The backgrounds the look step offers: the three palettes and the kind's first other ground.
    [[nodiscard]] std::vector<std::string> groundChoices() const;
    // The lettering styles the lettering step offers: three quiet ones for a memorial, else all.
    [[nodiscard]] std::vector<TextStyle> letteringChoices() const;

    // The photos to gather for the paper: its balanced tile count (240 for a paper the engine does not
    // know) with a third more, from 420 to 2500.
    [[nodiscard]] std::int64_t gatherLimit() const;
    // The same for a tile count: target × 1.35 rounded up in whole numbers, held in 420 … 2500.
    [[nodiscard]] static std::int64_t gatherLimit(std::int64_t target);

    friend bool operator==(const MakerChoices&, const MakerChoices&) = default;
};

// The text without leading and trailing spaces and tabs (line breaks stay).
[[nodiscard]] std::string trimmedSpacesAndTabs(std::string_view text);

}  // namespace rirazovar
