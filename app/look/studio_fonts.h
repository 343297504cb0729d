#pragma once
// The application's own fonts: the four files registered at launch, Fraunces drawn at an exact weight
// and optical size, the three title fonts, and the desktop's text styles as the sheets size them.
#include <QFont>
#include <QPainterPath>
#include <QStringView>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "engine/imaging/font.h"

namespace rirazovar {

// Resources/app/assets/fonts: the application's font files.
[[nodiscard]] std::filesystem::path appFontsFolder();

// Registers the four font files for this process only, in this order: "ArchivoBlack-Regular.ttf",
// "PlayfairDisplay-Italic-Variable.ttf", "Fraunces-Latin.woff2", "Fraunces-Italic-Latin.woff2". A file
// that is missing or refused is skipped; views that name its family get the desktop's substitute.
void registerAppFonts();

// Archivo Black and Playfair Display Italic at their default axes, from Qt's font database, at a size
// in pixels (a point of the studio's measures is one pixel of Qt's device-independent ones).
[[nodiscard]] QFont archivoBlackFont(double size);
[[nodiscard]] QFont playfairDisplayItalicFont(double size);

// A font the studio draws its own text with: Fraunces with its variation axes set, shaped by the
// engine, or a font of the desktop. Its text is drawn as outlines, so a view keeps the outlines it
// made and never asks the font again to repaint. Copies share one face; use on the GUI thread only.
class StudioFont {
public:
    // One piece of text: its outline, the origin on the baseline and y growing downward, and the
    // pen's advance.
    struct Outline {
        QPainterPath path;
        double advance = 0;
    };

    // Fraunces at the size (points), on its weight axis ("wght", the studio uses 500 and 600); upright
    // text also sets the optical size ("opsz") to the size, held within 9 to 144. Without its file: the
    // desktop's serif, semibold, italic when asked (the weight is not used then).
    [[nodiscard]] static StudioFont fraunces(double size, double weight, bool italic);
    // A font of the desktop, drawn as it is.
    [[nodiscard]] static StudioFont system(const QFont& font);

    // Fraunces 600 upright at 15, 22 and 28 points: headings, sheet titles, display titles. Made once.
    [[nodiscard]] static const StudioFont& studioSmallTitle();
    [[nodiscard]] static const StudioFont& studioTitle();
    [[nodiscard]] static const StudioFont& studioLargeTitle();

    [[nodiscard]] double size() const { return size_; }
    // The Fraunces face with its axes; none for a desktop font, and for Fraunces without its file.
    [[nodiscard]] const std::optional<Font>& face() const { return face_; }
    // What draws the text when there is no face, and the characters the face lacks when there is.
    [[nodiscard]] const QFont& fallback() const { return fallback_; }
    // Above and below the baseline, and the gap between lines, in pixels.
    [[nodiscard]] double ascent() const { return ascent_; }
    [[nodiscard]] double descent() const { return descent_; }
    [[nodiscard]] double leading() const { return leading_; }

    // The text's outline with `tracking` pixels after every character but the last.
    [[nodiscard]] Outline outline(QStringView text, double tracking = 0) const;

    // How often Fraunces faces were made and font files read in this process, for the checks that
    // drawing does neither.
    [[nodiscard]] static std::int64_t facesMade();
    [[nodiscard]] static std::int64_t filesRead();

private:
    friend class FrauncesFaces;
    StudioFont() = default;

    double size_ = 0;
    std::optional<Font> face_;
    QFont fallback_;
    double ascent_ = 0;
    double descent_ = 0;
    double leading_ = 0;
};

// The outline of a text with `tracking` pixels after every character but the last, on the baseline at
// 0 with y growing downward: shaped by the engine in a face (the text as given, not normalised), or set
// in a desktop font, whose letter spacing stands for the tracking.
[[nodiscard]] StudioFont::Outline shapedOutline(const Font& face, QStringView text, double tracking);
[[nodiscard]] StudioFont::Outline desktopOutline(QFont font, QStringView text, double tracking);

// The two Fraunces files, upright and italic, read once: each font asked of them is a new face made
// from the data in memory, never from the file.
class FrauncesFaces {
public:
    // "Fraunces-Latin.woff2" and "Fraunces-Italic-Latin.woff2" in the folder; a file that is missing,
    // unreadable or holds no face is none.
    explicit FrauncesFaces(const std::filesystem::path& folder);
    // Those of the application's fonts folder, read on first use.
    [[nodiscard]] static const FrauncesFaces& shared();

    [[nodiscard]] bool hasUpright() const { return upright_.has_value(); }
    [[nodiscard]] bool hasItalic() const { return italic_.has_value(); }
    // See StudioFont::fraunces.
    [[nodiscard]] StudioFont font(double size, double weight, bool italic) const;

private:
    std::optional<Font::Data> upright_;
    std::optional<Font::Data> italic_;
};

// The desktop's text styles as the studio sizes them: its body text, and the other styles scaled from
// the body's size as the classic desktop sizes them against a 13-point body (callout 12, caption 10,
// title 3 15 …).
namespace PlatformText {

enum class Kind { body, headline, subheadline, callout, caption, caption2, title3 };

struct Style {
    Kind kind;
    const char* name;
    double points;        // at a 13-point body
    QFont::Weight weight;
};
// Every style, in the order of Kind.
[[nodiscard]] std::span<const Style> table();
// The style's font: the desktop's body font at points / 13 of its size, with the style's weight.
[[nodiscard]] QFont font(Kind kind);

[[nodiscard]] QFont body();
[[nodiscard]] QFont headline();
[[nodiscard]] QFont subheadline();
[[nodiscard]] QFont callout();
[[nodiscard]] QFont caption();
[[nodiscard]] QFont caption2();
[[nodiscard]] QFont title3();
// A font at a size in pixels, which may be fractional.
[[nodiscard]] QFont sized(QFont font, double pixels);
// The size of a font in pixels.
[[nodiscard]] double pixels(const QFont& font);
}  // namespace PlatformText

}  // namespace rirazovar
