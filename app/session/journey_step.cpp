#include "app/session/journey_step.h"

#include "app/base/localized.h"

namespace rirazovar::Journey {

std::optional<JourneyStep> stepFromRawValue(std::int64_t raw)
{
    if (raw < rawValue(allSteps.front()) || raw > rawValue(allSteps.back()))
        return std::nullopt;
    return static_cast<JourneyStep>(raw);
}

std::optional<JourneyStage> stageFromRawValue(std::int64_t raw)
{
    if (raw < rawValue(allStages.front()) || raw > rawValue(allStages.back()))
        return std::nullopt;
    return static_cast<JourneyStage>(raw);
}

std::vector<JourneyStep> steps(JourneyStage of)
{
    std::vector<JourneyStep> found;
    for (const JourneyStep step : allSteps)
        if (stage(step) == of)
            found.push_back(step);
    return found;
}

QString title(JourneyStep step)
{
    switch (step) {
    case JourneyStep::photos: return ui::localized("Photos");
    case JourneyStep::person: return ui::localized("Who");
    case JourneyStep::occasion: return ui::localized("Occasion");
    case JourneyStep::mosaic: return ui::localized("Fine-tune");
    case JourneyStep::choose: return ui::localized("Choose");
    case JourneyStep::order: return ui::localized("Order");
    }
    return {};
}

QString detail(JourneyStep step)
{
    switch (step) {
    case JourneyStep::photos:
        return ui::localized("Let Rirazovar read your Photos library. Your photos never leave your computer.");
    case JourneyStep::person:
        return ui::localized("Pick who the poster is for: one or more people, an album or an event. Photos already "
                             "knows the faces.");
    case JourneyStep::occasion:
        return ui::localized("A birthday number, a word, a Christmas tree or a heart, and the words on the poster.");
    case JourneyStep::mosaic:
        return ui::localized("Click a photo to replace it, drop in friends' photos, change the background, the shape "
                             "and the words.");
    case JourneyStep::choose:
        return ui::localized("See your mosaic as digital, printed or framed artwork, each with the Immersive video, "
                             "and choose.");
    case JourneyStep::order:
        return ui::localized("Pay on Stripe’s secure page, right here in the app. Printed and framed artwork comes to "
                             "your door.");
    }
    return {};
}

QString title(JourneyStage stage)
{
    switch (stage) {
    case JourneyStage::make: return ui::localized("Make");
    case JourneyStage::fineTune: return ui::localized("Fine-tune");
    case JourneyStage::choose: return ui::localized("Choose");
    case JourneyStage::order: return ui::localized("Order");
    }
    return {};
}

}  // namespace rirazovar::Journey
