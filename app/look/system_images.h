#pragma once
// The interface's icons, by the names the studio's views give them ("xmark", "trash", "heart.fill",
// "chevron.right" …): Lucide's line icons from the assets folder, drawn in one colour, by default the
// text colour. Use on the GUI thread only.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "app/look/studio_palette.h"

namespace rirazovar::SystemImage {

// Lucide draws lines only. A filled image fills one shape of its icon, the body (counted in the file's
// order): `body` draws the icon's other lines over the filled body, `bodyCutOut` cuts them out of it
// (a solid disc with a check mark cut out).
enum class Fill { none, body, bodyCutOut };

struct Entry {
    const char* name;  // the name the views use
    const char* file;  // Lucide's icon, <file>.svg in the assets
    Fill fill = Fill::none;
    int body = 0;
};

// Every name, sorted by name.
[[nodiscard]] std::span<const Entry> table();
// The entry of a name; none for a name the table lacks.
[[nodiscard]] const Entry* find(std::string_view name);
// Resources/app/assets/icons: the icon files.
[[nodiscard]] std::filesystem::path folder();

// The icon of a name drawn in the colour over `pixels` device pixels, transparent around it; a null
// image for an unknown name or an icon file that is missing or unreadable.
[[nodiscard]] QImage render(std::string_view name, const QColor& colour, QSize pixels);
// The same at a size in points for a device pixel ratio, the ratio set on the pixmap.
[[nodiscard]] QPixmap pixmap(std::string_view name, double points, const QColor& colour, double devicePixelRatio);

// The icon of a name for Qt's buttons, labels and menus: drawn at every size asked, in the colour in
// the appearance in use at that moment, so it follows the appearance; without a colour in the text
// colour of the application's palette. Disabled, it takes the disabled label colour. A null icon for
// an unknown name.
[[nodiscard]] QIcon icon(std::string_view name, std::optional<AdaptiveColour> colour = std::nullopt);

}  // namespace rirazovar::SystemImage
