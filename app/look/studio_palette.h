#pragma once
// The studio's named colours. An adaptive colour holds a dark and a light value and is resolved for
// the appearance each time something is drawn, so views follow the appearance without being rebuilt.
// Fixed colours are adaptive colours with two equal values; tints carry an opacity.
#include <QColor>
#include <QPalette>
#include <QRgb>
#include <QStringView>
#include <span>

class QWidget;

namespace rirazovar {

struct AdaptiveColour {
    QRgb dark = 0;   // 0xRRGGBB
    QRgb light = 0;  // 0xRRGGBB
    double opacity = 1;

    // The colour in the dark or the light appearance.
    [[nodiscard]] QColor resolved(bool darkAppearance) const;
    // The colour in the appearance in use now.
    [[nodiscard]] QColor resolved() const;
    // The same colour at another opacity.
    [[nodiscard]] constexpr AdaptiveColour withOpacity(double value) const { return {dark, light, value}; }

    friend constexpr bool operator==(const AdaptiveColour&, const AdaptiveColour&) = default;
};

[[nodiscard]] constexpr AdaptiveColour adaptiveColour(QRgb dark, QRgb light) { return {dark, light, 1}; }
[[nodiscard]] constexpr AdaptiveColour fixedColour(QRgb value) { return {value, value, 1}; }

// The colour a text such as "#F4EDE1" names, as documents give occasion and design colours: number signs
// at either end are dropped, the rest read as an unsigned 32-bit hexadecimal number (an optional
// leading "+"), red, green and blue taken from its lower three bytes. Anything unreadable (empty text,
// another character, more than 32 bits) is opaque black; three digits are not a short form.
[[nodiscard]] QColor colorFromHex(QStringView text);

namespace StudioPalette {

inline constexpr AdaptiveColour paper = adaptiveColour(0x151B2D, 0xF4EDE1);         // window and sheet backgrounds
inline constexpr AdaptiveColour card = adaptiveColour(0x1B2239, 0xFFFDF8);          // raised surfaces, quiet buttons
inline constexpr AdaptiveColour wall = adaptiveColour(0x101421, 0xE8DCC6);          // behind poster previews
inline constexpr AdaptiveColour ink = adaptiveColour(0xF4EDE1, 0x1C1A17);
inline constexpr AdaptiveColour headlineInk = adaptiveColour(0xF4EDE1, 0x1F3270);   // headlines, sheet titles
inline constexpr AdaptiveColour navy = adaptiveColour(0xF4EDE1, 0x1F3270);
inline constexpr AdaptiveColour night = adaptiveColour(0xF4EDE1, 0x1F3270);         // the brand marks' night tiles
inline constexpr AdaptiveColour blue = adaptiveColour(0x466DC2, 0x1F3270);          // checkbox tint
inline constexpr AdaptiveColour secondaryInk = adaptiveColour(0xC9D5F0, 0x5F584F);  // section labels, secondary text
inline constexpr AdaptiveColour tertiaryInk = adaptiveColour(0x8592B5, 0x7D746A);
inline constexpr AdaptiveColour disabledInk = adaptiveColour(0xA3AECB, 0x7D746A);   // labels of disabled buttons
inline constexpr AdaptiveColour coral = adaptiveColour(0xE78370, 0xA9483A);         // the accent
inline constexpr AdaptiveColour coralInk = adaptiveColour(0xF09B89, 0x8E3A2E);      // link text
inline constexpr AdaptiveColour flame = adaptiveColour(0xF08A5B, 0xE0602A);         // occasion marks
inline constexpr AdaptiveColour butterWash = adaptiveColour(0x212A47, 0xFBEFCB);    // first-time tips
inline constexpr AdaptiveColour green = adaptiveColour(0x9BD6A6, 0x1F6B2E);         // check marks

inline constexpr AdaptiveColour butter = fixedColour(0xF2C95D);             // badges
inline constexpr AdaptiveColour darkInk = fixedColour(0x1C1A17);            // text on butter and filled buttons
inline constexpr AdaptiveColour buttonFill = fixedColour(0xE78370);
inline constexpr AdaptiveColour buttonFillHover = fixedColour(0xDF6F5B);
inline constexpr AdaptiveColour buttonFillPressed = fixedColour(0xD46450);
inline constexpr AdaptiveColour red = fixedColour(0xB3261E);

// The desktop's primary label colour as the tints take it: white on dark, black on light.
inline constexpr AdaptiveColour primaryLabel = adaptiveColour(0xFFFFFF, 0x000000);

inline constexpr AdaptiveColour coralWash = coral.withOpacity(0.1);
inline constexpr AdaptiveColour faintFill = primaryLabel.withOpacity(0.04);
inline constexpr AdaptiveColour disabledFill = primaryLabel.withOpacity(0.07);  // a disabled filled button
inline constexpr AdaptiveColour hairline = primaryLabel.withOpacity(0.12);      // border of quiet buttons
inline constexpr AdaptiveColour strongHairline = primaryLabel.withOpacity(0.25);
// The desktop's faint neutral fill of an image not yet shown (its quaternary fill).
inline constexpr AdaptiveColour quaternaryFill = primaryLabel.withOpacity(0.1);

struct Named {
    const char* name;
    AdaptiveColour colour;
};
// Every colour above by its name, in the order given (the gallery shows them).
[[nodiscard]] std::span<const Named> all();

}  // namespace StudioPalette

// The Qt palette of the studio's colours in one appearance, so that standard widgets match the painted
// ones: windows on paper, fields and buttons on card, text in ink, selection in coral.
[[nodiscard]] QPalette studioPalette(bool darkAppearance);
// Sets the application palette for the current appearance, and again at each change of it.
void installStudioPalette();
// Gives a standard widget's text (its window text and text roles) the colour in the appearance in
// use, and again at each change.
void keepTextColour(QWidget& widget, AdaptiveColour colour);
// Gives a widget and its children the background colour and the studio ink as their tint (selection,
// links, the focus colour of standard controls), in the appearance in use and again at each change.
void tintWithInk(QWidget& widget, AdaptiveColour background = StudioPalette::paper);
// Gives a standard widget's text (its window text and text roles) one colour, once.
void applyTextColour(QWidget& widget, const QColor& colour);
// From one colour to another, every channel and the alpha alike: 0 (or less) gives the first, 1 (or
// more) the second.
[[nodiscard]] QColor mixedColour(const QColor& from, const QColor& to, double amount);

}  // namespace rirazovar
