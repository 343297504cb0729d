#include "app/maker/maker_colour_panel.h"

#include "app/design/colour_panel.h"
#include "app/look/colour_hex.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

MakerColourPanel& MakerColourPanel::shared()
{
    // Made on first use and kept until the process ends.
    static MakerColourPanel* const panel = new MakerColourPanel;
    return *panel;
}

MakerColourPanel::MakerColourPanel()
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(quietMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &MakerColourPanel::deliver);
}

void MakerColourPanel::open(const QString& hex, std::function<void(const QString&)> picked)
{
    picked_ = std::move(picked);
    ColourPanel& panel = ColourPanel::shared();
    // The window's own colour change is no pick.
    opening_ = true;
    panel.setColour(colorFromHex(hex));
    opening_ = false;
    panel.setTarget(this, [this](const QColor& colour) { changed(colour); });
    panel.bringToFront();
}

void MakerColourPanel::changed(const QColor& colour)
{
    if (opening_)
        return;
    const auto hex = hexOf(colour);
    if (!hex)
        return;
    waiting_ = *hex;
    timer_.start();
}

void MakerColourPanel::deliver()
{
    if (picked_)
        picked_(waiting_);
}

}  // namespace rirazovar
