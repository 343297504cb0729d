#include "app/maker/maker_step.h"

#include "engine/core/localization.h"

namespace rirazovar {

const std::array<MakerStep, 7>& MakerStep::all()
{
    static constexpr std::array<MakerStep, 7> steps{photos, occasion, name, size, look, lettering, caption};
    return steps;
}

std::optional<MakerStep> MakerStep::fromRawValue(std::int64_t raw)
{
    if (raw < photos.rawValue() || raw > caption.rawValue())
        return std::nullopt;
    return MakerStep(static_cast<Case>(raw));
}

std::string_view MakerStep::caseName() const
{
    switch (case_) {
    case Case::photos: return "photos";
    case Case::occasion: return "occasion";
    case Case::name: return "name";
    case Case::size: return "size";
    case Case::look: return "look";
    case Case::lettering: return "lettering";
    case Case::caption: return "caption";
    }
    return "photos";
}

std::string MakerStep::title() const
{
    switch (case_) {
    case Case::photos: return localized("Photos");
    case Case::occasion: return localized("Occasion");
    case Case::name: return localized("Name");
    case Case::size: return localized("Size");
    case Case::look: return localized("Look");
    case Case::lettering: return localized("Lettering");
    case Case::caption: return localized("Caption");
    }
    return {};
}

std::string MakerStep::heading() const
{
    switch (case_) {
    case Case::photos: return localized("Who, or what, is this poster for?");
    case Case::occasion: return localized("What is the occasion?");
    case Case::name: return localized("Who is it for?");
    case Case::size: return localized("How big?");
    case Case::look: return localized("Which look?");
    case Case::lettering: return localized("Which lettering for the name?");
    case Case::caption: return localized("What goes under the photos?");
    }
    return {};
}

std::string MakerStep::nextLabel() const
{
    switch (case_) {
    case Case::photos: return localized("Next: the occasion");
    case Case::occasion: return localized("Next: their name");
    case Case::name: return localized("Next: the size");
    case Case::size: return localized("Next: the look");
    case Case::look: return localized("Next: the lettering");
    case Case::lettering: return localized("Next: the caption");
    case Case::caption: return localized("Next: fine-tune");
    }
    return {};
}

std::optional<MakerStep> MakerStep::next() const { return fromRawValue(rawValue() + 1); }

std::optional<MakerStep> MakerStep::previous() const { return fromRawValue(rawValue() - 1); }

}  // namespace rirazovar
