#pragma once
// The four colours of a poster (ground, ink, shape, accent), the contrast arithmetic that judges them,
// and the derivation that turns one requested ground into a set that stays legible once printed:
// every candidate is judged on its proofed colour, as the press will show it.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/composition/print_proof.h"
#include "engine/core/json.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

struct PosterColours {
    // Why a derived set differs from what was asked for; raw values are stored in poster documents.
    enum class Note { printable, readable, veryDark };

    // A set derived from a requested ground, with the notes for the user.
    struct Derived;

    struct Suggestion {
        std::string_view id;
        std::string_view hex;
    };

    using Triple = std::array<double, 3>;

    // Each a number sign and six lowercase hexadecimal digits.
    std::string bg = "#ffffff";
    std::string ink = "#000000";
    std::string shape = "#ffffff";
    std::string accent = "#000000";

    friend bool operator==(const PosterColours&, const PosterColours&) = default;

    [[nodiscard]] static PosterColours fromPalette(const Engine::Palette& palette);
    // The four explicit colours of a colours object ("background", "ink", "shape", "accent"), each
    // normalised; none when the value is not such an object or any colour is missing or invalid.
    [[nodiscard]] static std::optional<PosterColours> fromJSON(const std::optional<JSON>& value);
    // {"background", "ink", "shape", "accent"} in this order.
    [[nodiscard]] JSON json() const;

    static constexpr double inkMinimum = 7.0;
    static constexpr double inkTarget = 8.0;
    static constexpr double accentMinimum = 4.5;
    static constexpr double shapeContrastLight = 1.27;
    static constexpr double shapeContrastDark = 1.75;
    // The luminance of the darkest suggested ground, the "midnight" palette's.
    [[nodiscard]] static double darkestSuggested();

    // The grounds the background pickers offer, in order.
    static const std::array<Suggestion, 7> suggestions;

    [[nodiscard]] static std::string_view rawValue(Note note);
    [[nodiscard]] static std::optional<Note> note(std::string_view rawValue);

    // The text trimmed of spaces and tabs and lower-cased when it is then "#" and six hex digits.
    [[nodiscard]] static std::optional<std::string> hex(const std::optional<std::string_view>& text);
    // WCAG 2 relative luminance; a text that does not read as a colour is black.
    [[nodiscard]] static double luminance(std::string_view colour);
    // WCAG 2 contrast ratio, 1…21, symmetric.
    [[nodiscard]] static double contrast(std::string_view first, std::string_view second);
    // A channel in 0…1 as two lowercase hex digits.
    [[nodiscard]] static std::string hexByte(double channel);
    // "#rrggbb" of a colour with channels in 0…1.
    [[nodiscard]] static std::string hexText(const Triple& rgb);

    [[nodiscard]] static Triple srgbToOKLab(double r, double g, double b);
    [[nodiscard]] static Triple oklabToLinear(double l, double a, double b);
    // Out-of-gamut colours keep lightness and hue and lose chroma until they fit; then sRGB-encoded.
    [[nodiscard]] static Triple oklabToSRGB(double l, double a, double b);

    [[nodiscard]] static Derived derive(const std::optional<std::string_view>& requested, const PrintProof& proof);
};

struct PosterColours::Derived {
    std::string requested;  // the normalised requested colour, "#ffffff" when none was valid
    PosterColours colours;
    std::vector<Note> notes;  // in the order printable, readable, veryDark; each at most once
    friend bool operator==(const Derived&, const Derived&) = default;
};

}  // namespace rirazovar

namespace rirazovar::Engine {

// The document has a string "background" that reads as a colour.
[[nodiscard]] bool hasOwnBackground(const std::optional<JSON>& document);
// The colours of a poster document: its own derived colours when it has a background and four
// valid colours, else its palette ("ivory" when absent or unknown).
[[nodiscard]] PosterColours posterColours(const std::optional<JSON>& document);
// The notes stored with a document's own colours, in order, duplicates kept.
[[nodiscard]] std::vector<PosterColours::Note> colourNotes(const std::optional<JSON>& document);

}  // namespace rirazovar::Engine
