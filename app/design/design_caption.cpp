#include "app/design/design_caption.h"

#include <QStringList>

#include "app/base/localized.h"
#include "app/design/background_picker.h"
#include "app/design/text_style_picker.h"

namespace rirazovar::DesignCaption {

QString caption(const PosterDesign& design, bool orientation)
{
    QStringList parts;
    if (orientation)
        parts << (design.orientation == "portrait" ? ui::localized("Portrait") : ui::localized("Landscape"));
    parts << BackgroundPicker::groundName(design.ground) << TextStylePicker::styleName(design.textStyle);
    if (!design.shapeBehind)
        parts << ui::localized("without the shape");
    return parts.join(QStringLiteral(" · "));
}

}  // namespace rirazovar::DesignCaption
