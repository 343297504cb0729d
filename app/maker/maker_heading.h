#pragma once
// The heading above a maker page: the step's title as a section label, and its question in Fraunces 26
// below it, wrapping as it needs.
#include <QWidget>

#include "app/maker/maker_step.h"

namespace rirazovar {

class StudioLabel;

class MakerHeading : public QWidget {
    Q_OBJECT
public:
    explicit MakerHeading(MakerStep step, QWidget* parent = nullptr);

    [[nodiscard]] MakerStep step() const { return step_; }
    void setStep(MakerStep step);

    [[nodiscard]] StudioLabel& title() const { return *title_; }
    [[nodiscard]] StudioLabel& question() const { return *question_; }

private:
    MakerStep step_;
    StudioLabel* title_;
    StudioLabel* question_;
};

}  // namespace rirazovar
