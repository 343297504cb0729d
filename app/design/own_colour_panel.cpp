#include "app/design/own_colour_panel.h"

#include <QColorDialog>

#include "app/base/qt_text.h"
#include "app/design/background_picker.h"
#include "app/design/colour_panel.h"
#include "app/look/colour_hex.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "engine/composition/poster_colours.h"

namespace rirazovar {

OwnColourPanel& OwnColourPanel::shared()
{
    static auto* panel = new OwnColourPanel;
    return *panel;
}

const std::vector<std::pair<QString, QString>>& OwnColourPanel::colourList()
{
    static const std::vector<std::pair<QString, QString>> list = [] {
        std::vector<std::pair<QString, QString>> result;
        for (const Swatch& palette : BackgroundPicker::paletteSwatches())
            result.emplace_back(palette.title, hexOf(palette.color).value_or(QStringLiteral("#ffffff")));
        for (const auto& suggestion : PosterColours::suggestions)
            result.emplace_back(BackgroundPicker::groundName(qtext(suggestion.id)), qtext(suggestion.hex));
        return result;
    }();
    return list;
}

void OwnColourPanel::open(StudioSession& session)
{
    session_ = &session;
    ColourPanel& panel = ColourPanel::shared();
    QColorDialog& dialog = panel.dialog();
    dialog.setOption(QColorDialog::ShowAlphaChannel, false);
    if (!listAttached_) {
        // The window has no named lists: the grounds become its custom colours, without their names.
        int index = 0;
        for (const auto& [name, hex] : colourList())
            QColorDialog::setCustomColor(index++, colorFromHex(hex));
        listAttached_ = true;
    }
    const QString printed = qtext(Engine::posterColours(session.layout()).bg);
    openedWith_ = printed;
    userChanged_ = false;
    pending_.reset();

    settingColour_ = true;
    dialog.setCurrentColor(colorFromHex(printed));
    settingColour_ = false;

    panel.setTarget(this, [this](const QColor& colour) { colourChanged(colour); });
    panel.bringToFront();
}

void OwnColourPanel::colourChanged(const QColor& colour)
{
    if (settingColour_)
        return;
    const std::optional<QString> hex = hexOf(colour);
    if (!hex)
        return;
    // The window reports the colour it was opened with: not the user's pick.
    if (!userChanged_ && hex == openedWith_)
        return;
    userChanged_ = true;
    pending_ = hex;
    schedule(restDelay);
}

void OwnColourPanel::schedule(std::chrono::milliseconds delay)
{
    const QPointer<OwnColourPanel> self(this);
    timer_ = timers(delay, [self] {
        if (self)
            self->commit();
    });
}

void OwnColourPanel::commit()
{
    if (!session_ || !pending_)
        return;
    if (session_->job().busy) {
        schedule(busyRetry);
        return;
    }
    const QString colour = *std::exchange(pending_, std::nullopt);
    if (session_->ownBackground() == colour)
        return;
    const QPointer<OwnColourPanel> self(this);
    // A colour picked while the edit runs goes right after it.
    session_->run(QStringLiteral("render"), JSON::object({{"background", JSON(colour.toStdString())}}), [self](bool) {
        if (self)
            self->commit();
    });
}

}  // namespace rirazovar
