#pragma once
// The press page of every printer PDF: the poster's trimmed size, a bleed around it, a slug around that
// with eight crop marks in it, and the constants the exporter and its preflight share.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::PrinterPDF {

// The largest sum of the four 8-bit ink values of one pixel: 280 % of 255.
inline constexpr std::int64_t inkLimit = 714;
// The version the exporter records with each printer PDF it writes.
inline constexpr std::int64_t version = 3;
// Pixel rows per image strip.
inline constexpr std::int64_t stripRows = 128;
inline constexpr double bleedMM = 3.0;
// The name of the CMYK output profile the printer PDF targets.
inline constexpr std::string_view profileDescription = "ISO Coated v2 (ECI)";
// From the trim line to the near end of each crop mark.
inline constexpr double markOffsetMM = 6.0;
inline constexpr double markLengthMM = 5.0;
inline constexpr double markWeightPt = 0.25;
// Between the edge of the sheet and the trim line, on every side.
inline constexpr double slugMM = 12.0;

// The double nearest to 72 / 25.4. Every length of the page is one millimetre figure times this
// factor, so the numbers are the same whichever code computes them (72 × w / 25.4 differs in the last
// bit for some papers).
inline constexpr double pointsPerMillimetre = 2.834645669291339;

// PDF points, origin at the lower left corner of the sheet, x to the right and y upwards.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// An origin and a size, in points.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct PageGeometry {
    // One straight crop mark, from the end nearer the trim to the end farther from it.
    struct Segment {
        Point from;
        Point to;
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    Rectangle media;  // the whole sheet: the trimmed size plus the slug on every side
    Rectangle bleed;  // the trim box grown by the bleed on every side
    Rectangle trim;   // the poster's finished size
    // Left edge, then right edge; at each, bottom horizontal, bottom vertical, top horizontal, top
    // vertical.
    std::vector<Segment> marks;

    friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

// The page of a paper in one orientation; none for an unknown paper.
[[nodiscard]] std::optional<PageGeometry> geometry(std::string_view paper, bool portrait);

// The marks in words and numbers, as the exporter's and the preflight's reports carry them. Built on
// first use and shared.
[[nodiscard]] const JSON& marksSpec();

}  // namespace rirazovar::PrinterPDF
