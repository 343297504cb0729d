#include "app/look/sheet_fonts.h"

#include "app/look/studio_fonts.h"

namespace rirazovar::SheetFonts {

const QFont& orderLine()
{
    static const QFont font = PlatformText::sized(PlatformText::body(), PlatformText::pixels(PlatformText::body()) * 14.0 / 13.0);
    return font;
}

const QFont& orderTotal()
{
    static const QFont font = [] {
        QFont total = PlatformText::sized(PlatformText::body(), PlatformText::pixels(PlatformText::body()) * 17.0 / 13.0);
        total.setWeight(QFont::DemiBold);
        return total;
    }();
    return font;
}

}  // namespace rirazovar::SheetFonts
