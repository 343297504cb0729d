#pragma once
// The poster vocabulary every part of the system looks up by name: papers and their sizes, photo
// densities, palettes, typographies and occasion bands, with the arithmetic that turns a paper name
// into millimetres, centimetres, labels, a preview canvas, print pixels and a tile count.
// The tables are built once and never change; every lookup by name is exact and case-sensitive.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rirazovar::Engine {

// A size in whole units (millimetres, centimetres, inches or pixels), width first.
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A size in real millimetres, width first.
struct SizeF {
    double width = 0;
    double height = 0;
    friend bool operator==(const SizeF&, const SizeF&) = default;
};

// The pixel band an occasion of some length fills on a preview canvas.
struct Band {
    std::int64_t width = 0;
    std::int64_t top = 0;
    std::int64_t height = 0;
    friend bool operator==(const Band&, const Band&) = default;
};

// A paper row in whole millimetres, the long side first (landscape).
struct Paper {
    std::string_view name;
    std::int64_t width;
    std::int64_t height;
};

struct Density {
    std::string_view name;
    std::int64_t tiles;  // photo tiles on an A2 poster; other papers scale it by area
};

// The four poster colours, each "#rrggbb" in lower case.
struct Palette {
    std::string bg;
    std::string ink;
    std::string shape;
    std::string accent;
    friend bool operator==(const Palette&, const Palette&) = default;
};

// In table order. There is no A1; the inch papers' millimetres here are whole, their inch rows exact.
inline constexpr std::array<Paper, 8> papers{{
    {"A0", 1189, 841},
    {"70x100", 1000, 700},
    {"50x70", 700, 500},
    {"A2", 594, 420},
    {"A3", 420, 297},
    {"US24x36", 914, 610},
    {"US18x24", 610, 457},
    {"US11x17", 432, 279},
}};

inline constexpr std::array<Density, 3> densities{{{"spacious", 160}, {"balanced", 240}, {"detailed", 360}}};

inline constexpr std::array<std::string_view, 2> typographies{"studio", "legacy"};

// The longest occasion word in characters and the longest occasion number in digits.
inline constexpr std::int64_t maxOccasion = 5;
inline constexpr std::int64_t maxNumber = 4;

// Named papers in whole centimetres and inches, long side first.
[[nodiscard]] const std::map<std::string, Size, std::less<>>& centimetreSizes();
[[nodiscard]] const std::map<std::string, Size, std::less<>>& inches();
[[nodiscard]] const std::map<std::string, Palette, std::less<>>& palettes();
// Occasion length in characters (1 to 5) → band on the reference canvas.
[[nodiscard]] const std::map<std::int64_t, Band>& bands();

// The landscape preview of an A-series poster, on which the bands are defined.
[[nodiscard]] constexpr Size canvas() { return {2400, 1697}; }

// The whole-millimetre row of a paper; none for an unknown name.
[[nodiscard]] std::optional<Size> paper(std::string_view name);
[[nodiscard]] bool isASeries(std::string_view name);
// Millimetres, oriented; inch papers come from their exact inch rows.
[[nodiscard]] std::optional<SizeF> paperMillimetres(std::string_view name, bool portrait);
// Whole centimetres. Named sizes keep the order of their names in both orientations; only the
// A series turns.
[[nodiscard]] std::optional<Size> paperCentimetres(std::string_view name, bool portrait);
// "42 × 59 cm"
[[nodiscard]] std::optional<std::string> centimetreLabel(std::string_view name, bool portrait);
// "50 × 70 cm", "24 × 36 in", or the name itself for any other paper.
[[nodiscard]] std::string paperLabel(std::string_view name);
// The preview canvas in pixels, long side 2400; an unknown paper counts as an A-series paper.
[[nodiscard]] Size canvas(std::string_view paper, bool portrait);
// Print pixels at ppi; throws EngineError for an unknown paper.
[[nodiscard]] Size paperPixels(std::string_view paper, double ppi, bool portrait);
// The tile count of a density on a paper, a multiple of 20 from 20 to 1500; throws EngineError when
// either name is unknown.
[[nodiscard]] std::int64_t targetForDensity(std::string_view paper, std::string_view density);
// The occasion band for an occasion of 1 to 5 characters on the paper's canvas. Callers pass the length
// of a validated occasion; another length throws std::out_of_range.
[[nodiscard]] Band band(std::int64_t characters, std::string_view paper, bool portrait);

}  // namespace rirazovar::Engine
