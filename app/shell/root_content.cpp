#include "app/shell/root_content.h"

#include "app/base/localized.h"
#include "app/maker/maker_model.h"
#include "app/session/design_choice.h"
#include "app/session/studio_session.h"

namespace rirazovar {

namespace {

template <typename Step>
bool is(const StudioModel::FirstRunStep& step)
{
    return std::holds_alternative<Step>(step.value());
}

constexpr int makeStageCount = 7;

}  // namespace

QString rootContentName(RootContent content)
{
    switch (content) {
    case RootContent::session: return QStringLiteral("session");
    case RootContent::maker: return QStringLiteral("maker");
    case RootContent::makerWho: return QStringLiteral("makerWho");
    case RootContent::building: return QStringLiteral("building");
    case RootContent::access: return QStringLiteral("access");
    }
    return QStringLiteral("?");
}

RootState RootState::of(const StudioModel& studio)
{
    RootState state;
    state.phase = studio.phase();
    state.firstRunStep = studio.firstRunStep();
    if (const MakerModel* maker = studio.maker())
        state.makerStep = maker->step();
    if (const StudioSession* session = studio.session()) {
        state.sessionStep = session->step();
        state.completion = session->completion().has_value();
    }
    return state;
}

RootContent rootContent(const RootState& state)
{
    using FirstRunStep = StudioModel::FirstRunStep;
    if (state.phase == StudioModel::Phase::studio)
        return RootContent::session;
    if (is<FirstRunStep::Occasion>(state.firstRunStep))
        return state.makerStep ? RootContent::maker : RootContent::makerWho;
    if (is<FirstRunStep::Building>(state.firstRunStep))
        return RootContent::building;
    if (is<FirstRunStep::Access>(state.firstRunStep))
        return RootContent::access;
    return RootContent::makerWho;
}

QString newArtworkHint() { return ui::localized("Make an artwork for someone or something else (this one stays)"); }

JourneyStripInputs journeyStripInputs(const RootState& state)
{
    using FirstRunStep = StudioModel::FirstRunStep;
    JourneyStripInputs inputs;
    if (state.phase == StudioModel::Phase::studio) {
        inputs.current = state.sessionStep;
        inputs.reachable = {JourneyStep::person, JourneyStep::mosaic, JourneyStep::choose};
        if (state.completion)
            inputs.reachable.insert(JourneyStep::order);
        inputs.hints[JourneyStep::person] = newArtworkHint();
        return inputs;
    }

    const FirstRunStep& step = state.firstRunStep;
    const bool building = is<FirstRunStep::Building>(step);
    if (is<FirstRunStep::Access>(step))
        inputs.current = JourneyStep::photos;
    else if (is<FirstRunStep::People>(step))
        inputs.current = JourneyStep::person;
    else
        inputs.current = JourneyStep::occasion;

    if (!building) {
        inputs.reachable = {JourneyStep::photos, JourneyStep::person};
        if (state.makerStep)
            inputs.reachable.insert(JourneyStep::occasion);
    }

    if (!state.makerStep) {
        // Without a maker only the choice of subject has a place in the make stage.
        if (inputs.current == JourneyStep::person)
            inputs.makePosition = MakePosition{1, makeStageCount};
    } else if (is<FirstRunStep::People>(step)) {
        inputs.makePosition = MakePosition{1, makeStageCount};
    } else if (is<FirstRunStep::Occasion>(step)) {
        inputs.makePosition = MakePosition{static_cast<int>(state.makerStep->rawValue()), makeStageCount};
    } else if (building) {
        inputs.makePosition = MakePosition{makeStageCount, makeStageCount};
    }
    return inputs;
}

void chooseFirstRunStep(StudioModel& studio, JourneyStep step)
{
    using FirstRunStep = StudioModel::FirstRunStep;
    switch (step) {
    case JourneyStep::photos:
        studio.setFirstRunStep(FirstRunStep::access());
        return;
    case JourneyStep::person:
        studio.setFirstRunStep(FirstRunStep::people());
        return;
    // The occasion is chosen inside the maker, which has its own way back to it; the strip only shows
    // where the maker is.
    case JourneyStep::occasion:
    case JourneyStep::mosaic:
    case JourneyStep::choose:
    case JourneyStep::order:
        return;
    }
}

void chooseSessionStep(StudioModel& studio, StudioSession& session, JourneyStep step)
{
    if (step == JourneyStep::person) {
        studio.startNewArtwork();
        return;
    }
    if (session.designChoice())
        session.setDesignChoice(nullptr);
    session.setStep(step);
}

}  // namespace rirazovar
