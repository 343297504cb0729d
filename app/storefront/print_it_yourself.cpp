#include "app/storefront/print_it_yourself.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/plain_label.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/ordering/read_as_one.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

QStringList PrintItYourself::lines(std::string_view paper, bool portrait)
{
    // The paper's own label, with its centimetres when they say something more ("A2 (42 × 59 cm)",
    // "24 × 36 in (61 × 91 cm)").
    QString size = qtext(Engine::paperLabel(paper));
    if (const auto centimetres = Engine::centimetreLabel(paper, portrait); centimetres && qtext(*centimetres) != size)
        size += QStringLiteral(" (") + qtext(*centimetres) + u')';

    QStringList result{
        ui::localized("Professional printer: give the PDF (CMYK, 3 mm bleed, crop marks)."),
        ui::localized("Copy shop or online service: give the 300 ppi image (PNG, exact size, no bleed)."),
        ui::localized("Print at 100%, without scaling, at %@.", {size}),
        ui::localized("Heavy matte paper looks best (200 g/m² or more). The shop trims the bleed off at the crop marks."),
        ui::localized("Another size? Choose that paper in the app and prepare the print again."),
    };
    if (Engine::inches().contains(paper))
        result.append(ui::localized("The PDF follows the European FOGRA39 standard; a US shop may prefer the PNG."));
    return result;
}

PrintItYourself::PrintItYourself(std::string paper, bool portrait, QWidget* parent)
    : QWidget(parent), paper_(std::move(paper)), portrait_(portrait)
{
    // Read out as one block: the heading, then the lines.
    readAsOne(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    QFont headingFont = PlatformText::callout();
    headingFont.setWeight(QFont::DemiBold);
    const QString heading = ui::localized("Printing it yourself");
    column->addWidget(plainLabel(heading, headingFont, this));
    const QStringList instructions = lines(paper_, portrait_);
    for (const QString& line : instructions) {
        auto* label = plainLabel(line, PlatformText::callout(), this);
        keepTextColour(*label, StudioPalette::secondaryInk);
        column->addWidget(label);
    }
    column->addStretch();
    setAccessibleName(heading + u'\n' + instructions.join(u'\n'));
}

}  // namespace rirazovar
