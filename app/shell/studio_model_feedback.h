#pragma once
// The application model as the feedback centre sees it (FeedbackStudio): a view of StudioModel that
// holds nothing of its own. Lives on the GUI thread, as long as the model.
#include "app/feedback/feedback_studio.h"

namespace rirazovar {

class StudioModel;

class StudioModelFeedback : public FeedbackStudio {
public:
    explicit StudioModelFeedback(StudioModel& model) : model_(model) {}

    [[nodiscard]] StudioSession* session() const override;
    [[nodiscard]] FirstRunStep firstRunStep() const override;
    [[nodiscard]] MakerModel* maker() const override;
    [[nodiscard]] std::optional<QString> buildError() const override;
    [[nodiscard]] bool showingPricing() const override;
    [[nodiscard]] bool showingHelp() const override;
    [[nodiscard]] bool reportingProblem() const override;
    [[nodiscard]] PhotosAccess::State photosAccess() const override;
    QMetaObject::Connection whenChanged(Change change, const QObject* context, std::function<void()> call) override;

private:
    StudioModel& model_;
};

}  // namespace rirazovar
