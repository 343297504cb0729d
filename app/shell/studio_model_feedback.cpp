#include "app/shell/studio_model_feedback.h"

#include "engine/core/overloaded.h"
#include "app/shell/studio_model.h"

namespace rirazovar {

StudioSession* StudioModelFeedback::session() const
{
    return model_.session();
}

FeedbackStudio::FirstRunStep StudioModelFeedback::firstRunStep() const
{
    using Kind = FirstRunStep::Kind;
    return std::visit(Overloaded{
                          [](const StudioModel::FirstRunStep::Access&) { return FirstRunStep{Kind::access, {}, {}}; },
                          [](const StudioModel::FirstRunStep::People&) { return FirstRunStep{Kind::people, {}, {}}; },
                          [](const StudioModel::FirstRunStep::Occasion& step) {
                              return FirstRunStep{Kind::occasion, step.subject, {}};
                          },
                          [](const StudioModel::FirstRunStep::Building& step) {
                              return FirstRunStep{Kind::building, {}, step.name};
                          },
                      },
                      model_.firstRunStep().value());
}

MakerModel* StudioModelFeedback::maker() const
{
    return model_.maker();
}

std::optional<QString> StudioModelFeedback::buildError() const
{
    return model_.buildError();
}

bool StudioModelFeedback::showingPricing() const
{
    return model_.showingPricing();
}

bool StudioModelFeedback::showingHelp() const
{
    return model_.showingHelp();
}

bool StudioModelFeedback::reportingProblem() const
{
    return model_.reportingProblem();
}

PhotosAccess::State StudioModelFeedback::photosAccess() const
{
    return model_.photosAccess().state();
}

QMetaObject::Connection StudioModelFeedback::whenChanged(Change change, const QObject* context, std::function<void()> call)
{
    switch (change) {
    case Change::phase: return QObject::connect(&model_, &StudioModel::phaseChanged, context, std::move(call));
    case Change::firstRunStep:
        return QObject::connect(&model_, &StudioModel::firstRunStepChanged, context, std::move(call));
    case Change::maker: return QObject::connect(&model_, &StudioModel::makerChanged, context, std::move(call));
    case Change::buildError: return QObject::connect(&model_, &StudioModel::buildErrorChanged, context, std::move(call));
    case Change::showingPricing:
        return QObject::connect(&model_, &StudioModel::showingPricingChanged, context, std::move(call));
    case Change::showingHelp: return QObject::connect(&model_, &StudioModel::showingHelpChanged, context, std::move(call));
    case Change::reportingProblem:
        return QObject::connect(&model_, &StudioModel::reportingProblemChanged, context, std::move(call));
    }
    return {};
}

}  // namespace rirazovar
