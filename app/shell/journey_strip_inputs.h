#pragma once
// What the journey strip of the window's header is given: the current step, the steps that can be
// chosen, a help text for some steps, and where the user is within the make stage.
#include <QString>
#include <map>
#include <optional>
#include <set>

#include "app/session/journey_step.h"

namespace rirazovar {

// A place within the make stage: step `index` (from 1) of `count`.
struct MakePosition {
    int index = 1;
    int count = 7;
    friend bool operator==(const MakePosition&, const MakePosition&) = default;
};

struct JourneyStripInputs {
    JourneyStep current = JourneyStep::photos;
    std::set<JourneyStep> reachable;           // only these can be chosen
    std::map<JourneyStep, QString> hints;      // a step's help text; most steps have none
    std::optional<MakePosition> makePosition;  // none: no position is shown

    [[nodiscard]] bool canChoose(JourneyStep step) const { return reachable.contains(step); }
    [[nodiscard]] std::optional<QString> hint(JourneyStep step) const;

    friend bool operator==(const JourneyStripInputs&, const JourneyStripInputs&) = default;
};

// The step's name as the code spells it ("photos", "person" …), for logs and tests.
[[nodiscard]] QString journeyStepName(JourneyStep step);
// The inputs in one line: "current=person reachable=photos,person hints=- position=1/7".
[[nodiscard]] QString describe(const JourneyStripInputs& inputs);

}  // namespace rirazovar
