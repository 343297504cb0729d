#include "app/maker/maker_section_label.h"

#include <QLocale>

#include "app/look/studio_fonts.h"

namespace rirazovar {

StyledText sectionLabel(const QString& text)
{
    QFont font = PlatformText::sized(PlatformText::body(), 11);
    font.setWeight(QFont::DemiBold);
    return {StyledRun{QLocale().toUpper(text), StudioFont::system(font), StudioPalette::secondaryInk, 1.2}};
}

StudioLabel* sectionLabelView(const QString& text, QWidget* parent) { return new StudioLabel(sectionLabel(text), parent); }

}  // namespace rirazovar
