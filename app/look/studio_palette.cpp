#include "app/look/studio_palette.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>

#include "app/look/appearance.h"

namespace rirazovar {

QColor AdaptiveColour::resolved(bool darkAppearance) const
{
    QColor colour = QColor::fromRgb(darkAppearance ? dark : light);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QColor AdaptiveColour::resolved() const { return resolved(Appearance::shared().isDark()); }

QColor colorFromHex(QStringView text)
{
    while (!text.isEmpty() && text.front() == u'#')
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == u'#')
        text.chop(1);
    if (!text.isEmpty() && text.front() == u'+')
        text = text.mid(1);
    const QColor black = QColor::fromRgb(0, 0, 0);
    if (text.isEmpty())
        return black;
    std::uint64_t value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return black;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return black;
    }
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                           static_cast<int>(value & 0xFF));
}

namespace StudioPalette {

std::span<const Named> all()
{
    static constexpr std::array<Named, 29> table{{
        {"paper", paper},
        {"card", card},
        {"wall", wall},
        {"ink", ink},
        {"headlineInk", headlineInk},
        {"navy", navy},
        {"night", night},
        {"blue", blue},
        {"secondaryInk", secondaryInk},
        {"tertiaryInk", tertiaryInk},
        {"disabledInk", disabledInk},
        {"coral", coral},
        {"coralInk", coralInk},
        {"flame", flame},
        {"butterWash", butterWash},
        {"green", green},
        {"butter", butter},
        {"darkInk", darkInk},
        {"buttonFill", buttonFill},
        {"buttonFillHover", buttonFillHover},
        {"buttonFillPressed", buttonFillPressed},
        {"red", red},
        {"primaryLabel", primaryLabel},
        {"coralWash", coralWash},
        {"faintFill", faintFill},
        {"disabledFill", disabledFill},
        {"hairline", hairline},
        {"strongHairline", strongHairline},
        {"quaternaryFill", quaternaryFill},
    }};
    return table;
}

}  // namespace StudioPalette

namespace {

// A translucent colour laid over an opaque one.
QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

}  // namespace

QPalette studioPalette(bool dark)
{
    using namespace StudioPalette;
    const QColor window = paper.resolved(dark);
    const QColor surface = card.resolved(dark);
    const QColor text = ink.resolved(dark);
    QPalette palette(text, window);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor foreground = disabled ? disabledInk.resolved(dark) : text;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, foreground);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::AlternateBase, over(faintFill.resolved(dark), surface));
        palette.setColor(group, QPalette::Text, foreground);
        palette.setColor(group, QPalette::PlaceholderText, tertiaryInk.resolved(dark));
        palette.setColor(group, QPalette::Button, surface);
        palette.setColor(group, QPalette::ButtonText, foreground);
        palette.setColor(group, QPalette::BrightText, paper.resolved(!dark));
        palette.setColor(group, QPalette::ToolTipBase, surface);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Highlight, disabled ? disabledFill.resolved(dark) : coral.resolved(dark));
        palette.setColor(group, QPalette::HighlightedText, dark ? darkInk.resolved(dark) : surface);
        palette.setColor(group, QPalette::Link, coralInk.resolved(dark));
        palette.setColor(group, QPalette::LinkVisited, coralInk.resolved(dark));
        // The frame shades of the styles, from the surface towards the text.
        palette.setColor(group, QPalette::Light, surface);
        palette.setColor(group, QPalette::Midlight, over(faintFill.resolved(dark), window));
        palette.setColor(group, QPalette::Mid, over(strongHairline.resolved(dark), window));
        palette.setColor(group, QPalette::Dark, over(primaryLabel.withOpacity(0.4).resolved(dark), window));
        palette.setColor(group, QPalette::Shadow, over(primaryLabel.withOpacity(0.6).resolved(dark), window));
    }
    return palette;
}

void installStudioPalette()
{
    auto& appearance = Appearance::shared();
    QApplication::setPalette(studioPalette(appearance.isDark()));
    static bool following = false;
    if (following)
        return;
    following = true;
    QObject::connect(&appearance, &Appearance::changed, qApp,
                     [] { QApplication::setPalette(studioPalette(Appearance::shared().isDark())); });
}

void keepTextColour(QWidget& widget, AdaptiveColour colour)
{
    const auto apply = [&widget, colour] { applyTextColour(widget, colour.resolved()); };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &widget, apply);
}

void tintWithInk(QWidget& widget, AdaptiveColour background)
{
    const auto apply = [target = &widget, background] {
        QPalette colours = target->palette();
        const QColor fill = background.resolved();
        const QColor ink = StudioPalette::headlineInk.resolved();
        const QColor paper = StudioPalette::paper.resolved();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            colours.setColor(group, QPalette::Window, fill);
            colours.setColor(group, QPalette::Highlight, ink);
            colours.setColor(group, QPalette::HighlightedText, paper);
            colours.setColor(group, QPalette::Link, ink);
        }
        colours.setColor(QPalette::Disabled, QPalette::Window, fill);
        target->setPalette(colours);
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &widget, apply);
}

void applyTextColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

QColor mixedColour(const QColor& from, const QColor& to, double amount)
{
    const double a = std::clamp(amount, 0.0, 1.0);
    const auto mix = [a](float x, float y) { return static_cast<float>(x + (y - x) * a); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

}  // namespace rirazovar
