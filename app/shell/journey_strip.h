#pragma once
// The journey strip of the window's header and the "How Rirazovar works" sheet.
//
// Comes with "The journey strip, the "How Rirazovar works" sheet and the first-time tips": each here a
// plain view showing its name (the strip's inputs, in one line, are its tooltip).
#include <QWidget>
#include <functional>

#include "app/shell/journey_strip_inputs.h"
#include "app/shell/sheet_place.h"

namespace rirazovar {

class JourneyStrip : public QWidget {
    Q_OBJECT
public:
    // Called with a chosen step; only reachable steps can be chosen.
    using Select = std::function<void(JourneyStep)>;

    JourneyStrip(JourneyStripInputs inputs, Select select, QWidget* parent = nullptr);

    void setInputs(JourneyStripInputs inputs);
    [[nodiscard]] const JourneyStripInputs& inputs() const { return inputs_; }
    // Chooses a step as the user would: a step that is not reachable changes nothing.
    void choose(JourneyStep step);

private:
    JourneyStripInputs inputs_;
    Select select_;
};

class HowItWorksSheet : public SheetPlace {
public:
    explicit HowItWorksSheet(QWidget* parent = nullptr) : SheetPlace(QStringLiteral("HowItWorksSheet"), parent) {}
};

}  // namespace rirazovar
