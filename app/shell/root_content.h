#pragma once
// What the window shows for the application model's state, and where its journey strip stands: pure
// rules over a small copy of that state, so that every case can be told without a window. And what
// choosing a step of the strip does.
#include <QString>
#include <optional>

#include "app/maker/maker_step.h"
#include "app/session/journey_step.h"
#include "app/shell/journey_strip_inputs.h"
#include "app/shell/studio_model.h"

namespace rirazovar {

class StudioSession;

// The window's content: the studio of the open project, the maker for its subject, the choice of who or
// what the poster is for, the building screen, or the Photos access screen.
enum class RootContent { session, maker, makerWho, building, access };

[[nodiscard]] QString rootContentName(RootContent content);

// What the rules read of the application model, its maker and its open session.
struct RootState {
    StudioModel::Phase phase = StudioModel::Phase::noProject;
    StudioModel::FirstRunStep firstRunStep;
    std::optional<MakerStep> makerStep;  // the maker's step while a maker exists; none without one
    JourneyStep sessionStep = JourneyStep::mosaic;
    bool completion = false;  // the open session has something completed

    // The state of a live model (its maker and session included).
    [[nodiscard]] static RootState of(const StudioModel& studio);
};

// The content, decided in order: an open project's studio; else by the first-run step (the occasion shows
// the maker while one exists, else the choice of subject).
[[nodiscard]] RootContent rootContent(const RootState& state);

// The strip: while no project is open from the first-run step (and the maker's step, while a maker
// exists); with a project from the session's step and completion.
[[nodiscard]] JourneyStripInputs journeyStripInputs(const RootState& state);

// The help text of the person step in an open project.
[[nodiscard]] QString newArtworkHint();

// A step chosen in the strip while no project is open: photos goes to the access screen, person to the
// choice of subject; every other step does nothing.
void chooseFirstRunStep(StudioModel& studio, JourneyStep step);
// A step chosen in the strip of an open project: person starts a new artwork (the project is kept to
// return to); any other step closes an open design-ideas choice and becomes the session's step.
void chooseSessionStep(StudioModel& studio, StudioSession& session, JourneyStep step);

}  // namespace rirazovar
