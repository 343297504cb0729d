#include "engine/print/page_geometry.h"

#include "engine/project/poster_tables.h"

namespace rirazovar::PrinterPDF {

std::optional<PageGeometry> geometry(std::string_view paper, bool portrait)
{
    const std::optional<Engine::SizeF> millimetres = Engine::paperMillimetres(paper, portrait);
    if (!millimetres)
        return std::nullopt;
    const double width = millimetres->width * pointsPerMillimetre;
    const double height = millimetres->height * pointsPerMillimetre;
    const double slug = slugMM * pointsPerMillimetre;
    const double bleed = bleedMM * pointsPerMillimetre;
    const double markStart = markOffsetMM * pointsPerMillimetre;
    const double markEnd = (markOffsetMM + markLengthMM) * pointsPerMillimetre;

    PageGeometry page;
    page.trim = {slug, slug, width, height};
    page.media = {0, 0, width + 2 * slug, height + 2 * slug};
    page.bleed = {slug - bleed, slug - bleed, width + 2 * bleed, height + 2 * bleed};

    const double bottom = slug, top = slug + height;
    for (const auto& [x, direction] : {std::pair{slug, -1.0}, std::pair{slug + width, 1.0}}) {
        page.marks.push_back({{x + direction * markStart, bottom}, {x + direction * markEnd, bottom}});
        page.marks.push_back({{x, bottom - markStart}, {x, bottom - markEnd}});
        page.marks.push_back({{x + direction * markStart, top}, {x + direction * markEnd, top}});
        page.marks.push_back({{x, top + markStart}, {x, top + markEnd}});
    }
    return page;
}

const JSON& marksSpec()
{
    static const JSON spec = JSON::object({
        {"style", "corner trim marks, two per corner, on the trim lines"},
        {"colour", "registration: Separation /All (C=M=Y=K=100% on every plate)"},
        {"weight_pt", JSON::fromDouble(markWeightPt)},
        {"offset_from_trim_mm", JSON::fromDouble(markOffsetMM)},
        {"length_mm", JSON::fromDouble(markLengthMM)},
        {"outside_bleed", true},
        {"slug_mm", JSON::fromDouble(slugMM)},
    });
    return spec;
}

}  // namespace rirazovar::PrinterPDF
