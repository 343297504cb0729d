#include "app/look/sheet_fonts.h"

#include "app/look/studio_fonts.h"

namespace rirazovar::SheetFonts {

const QFont& orderLine()
{
    static const QFont font = TextStyle::sized(TextStyle::body(), TextStyle::pixels(TextStyle::body()) * 14.0 / 13.0);
    return font;
}

const QFont& orderTotal()
{
    static const QFont font = [] {
        QFont total = TextStyle::sized(TextStyle::body(), TextStyle::pixels(TextStyle::body()) * 17.0 / 13.0);
        total.setWeight(QFont::DemiBold);
        return total;
    }();
    return font;
}

const QFont& sheetBody()
{
    static const QFont font = TextStyle::body();
    return font;
}

}  // namespace rirazovar::SheetFonts
