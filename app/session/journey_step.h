#pragma once
// The user's way from photos to a printed poster: six steps (the Photos permission, who the poster is
// for, the occasion, the studio, the choice of the gift and the order), grouped into four stages (Make,
// Fine-tune, Choose, Order). Both count from 1 in the order the user walks them; "before" and "after"
// always mean that order. An open project starts at mosaic.
//
// The two stay plain enumerations, which the session's step and the strip's sets and switches read;
// what each case says of itself are the functions of Journey, found next to them.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace rirazovar {

enum class JourneyStep : std::uint8_t { photos = 1, person, occasion, mosaic, choose, order };
enum class JourneyStage : std::uint8_t { make = 1, fineTune, choose, order };

namespace Journey {

// Every case in order.
inline constexpr std::array<JourneyStep, 6> allSteps{JourneyStep::photos, JourneyStep::person, JourneyStep::occasion,
                                                     JourneyStep::mosaic, JourneyStep::choose, JourneyStep::order};
inline constexpr std::array<JourneyStage, 4> allStages{JourneyStage::make, JourneyStage::fineTune,
                                                       JourneyStage::choose, JourneyStage::order};

[[nodiscard]] constexpr int rawValue(JourneyStep step) { return static_cast<int>(step); }
[[nodiscard]] constexpr int rawValue(JourneyStage stage) { return static_cast<int>(stage); }
// The case of a raw value: 1 to 6 for a step, 1 to 4 for a stage; none for any other number.
[[nodiscard]] std::optional<JourneyStep> stepFromRawValue(std::int64_t raw);
[[nodiscard]] std::optional<JourneyStage> stageFromRawValue(std::int64_t raw);

// The stage a step belongs to: three steps make the poster, then one step for each other stage.
[[nodiscard]] constexpr JourneyStage stage(JourneyStep step)
{
    switch (step) {
    case JourneyStep::photos:
    case JourneyStep::person:
    case JourneyStep::occasion: return JourneyStage::make;
    case JourneyStep::mosaic: return JourneyStage::fineTune;
    case JourneyStep::choose: return JourneyStage::choose;
    case JourneyStep::order: return JourneyStage::order;
    }
    return JourneyStage::make;
}
// The steps of a stage, in order.
[[nodiscard]] std::vector<JourneyStep> steps(JourneyStage stage);

// The texts, in the user's language at the moment they are asked for: a step's title ("Who") and
// the sentence that says what happens in it, and a stage's title ("Fine-tune").
[[nodiscard]] QString title(JourneyStep step);
[[nodiscard]] QString detail(JourneyStep step);
[[nodiscard]] QString title(JourneyStage stage);

}  // namespace Journey

}  // namespace rirazovar
