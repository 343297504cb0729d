#pragma once
// Lettering styles: for the name, the caption and the small line of a poster, the font face with its
// variation axes, the size, spacing and fitting limits. Styles and caption styles come from fixed
// preset tables addressed by id from the project settings ("text_style", "caption_style",
// "text_scale"). The tables are built once and never change.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/imaging/font.h"

namespace rirazovar {

struct TextStyle {
    struct Face {
        std::string file;                   // font file name inside the assets' "fonts" folder
        std::optional<double> weight;       // "wght" axis; none keeps the font's default
        std::optional<double> opticalSize;  // "opsz" axis; none keeps the font's default

        // The face's font at a size in pixels, from the "fonts" folder of the assets folder. Throws
        // EngineError "Font not found: <file>".
        [[nodiscard]] Font font(double size, const std::filesystem::path& assets) const;

        friend bool operator==(const Face&, const Face&) = default;
    };

    struct Line {
        Face face;
        double size = 0;      // pixels on a poster whose long side is 2400
        double gap = 0;       // spacing value, same reference pixels
        double tracking = 0;  // extra letter spacing, fraction of the size
        bool upper = false;   // set in capitals
        double maxWidth = 0;  // widest the line may be, fraction of the poster width
        double minimumScale = 0;

        friend bool operator==(const Line&, const Line&) = default;
    };

    std::string id;
    Line name;
    Line caption;
    Line small;
    bool quiet = false;
    double nameScale = 1.0;
    bool keepsClearance = false;

    // The range every name scale is held in.
    static constexpr double minimumNameScale = 0.6;
    static constexpr double maximumNameScale = 1.6;

    [[nodiscard]] static std::span<const TextStyle> all();
    [[nodiscard]] static std::span<const std::string_view> ids();
    // The preset with the id; none without an id. Throws EngineError for an unknown id.
    [[nodiscard]] static std::optional<TextStyle> named(const std::optional<std::string>& id);
    // Settings readers: none for anything missing, of the wrong kind, unknown or out of range.
    [[nodiscard]] static std::optional<double> scale(const std::optional<JSON>& settings);
    [[nodiscard]] static std::optional<std::string> idOf(const std::optional<JSON>& settings);

    // A copy whose caption line is that caption preset's; none keeps the own. Throws for an unknown id.
    [[nodiscard]] TextStyle withCaptionStyle(const std::optional<std::string>& captionStyle) const;
    // A copy with a chosen name size, held in the name scale range, that keeps its clearance; none
    // gives an unchanged copy.
    [[nodiscard]] TextStyle withNameScale(std::optional<double> nameScale) const;
    [[nodiscard]] Font nameFont(double size, const std::filesystem::path& assets) const;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct CaptionStyle {
    std::string id;
    TextStyle::Line line;

    [[nodiscard]] static std::span<const CaptionStyle> all();
    [[nodiscard]] static std::span<const std::string_view> ids();
    // The preset with the id; none without an id. Throws EngineError for an unknown id.
    [[nodiscard]] static std::optional<CaptionStyle> named(const std::optional<std::string>& id);
    [[nodiscard]] static std::optional<std::string> idOf(const std::optional<JSON>& settings);
    // The caption that suits a lettering style.
    [[nodiscard]] static std::string defaultID(const std::optional<std::string>& textStyle);
    [[nodiscard]] Font font(double size, const std::filesystem::path& assets) const;

    friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
};

}  // namespace rirazovar
