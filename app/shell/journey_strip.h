#pragma once
// The journey strip of the window's header and the "How Rirazovar works" sheet.
//
// The strip shows the four stages left to right, each with its number (a check mark once done) and its
// title; after the current stage its sub-steps or the place in the maker; and lets the user jump to
// the steps its host allows. It owns no state of the application: the host gives it its inputs and the
// function to call with a chosen step, and gives it new inputs when its model changed. The strip keeps
// only the step under the pointer.
//
// What it shows is decided by the static functions below, from the inputs alone; the widget draws
// from them.
#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/look/studio_palette.h"
#include "app/session/journey_step.h"
#include "app/shell/journey_strip_inputs.h"

class QPushButton;

namespace rirazovar {

class BrandLockup;
class JourneyStrip;
class SheetScrollView;

// One element of the strip that a user meets: a stage's chip, a sub-step, or the position text. It
// draws the look the strip gives it; assistive technology reads its name and its state as the value.
class JourneyStripItem : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { stage, subStep, position };
    enum class Badge { none, number, check };

    struct Look {
        QString title;
        bool showsTitle = true;
        Badge badge = Badge::none;
        int number = 0;
        AdaptiveColour badgeColour = StudioPalette::secondaryInk;
        AdaptiveColour titleColour = StudioPalette::secondaryInk;
        bool semibold = false;
        bool underlined = false;
        bool capsule = false;  // the bar under the current sub-step
        friend bool operator==(const Look&, const Look&) = default;
    };

    JourneyStripItem(Kind kind, JourneyStrip& strip);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const Look& look() const { return look_; }
    // The step a click goes to; none for an item that cannot be clicked.
    [[nodiscard]] std::optional<JourneyStep> target() const { return target_; }
    // The step the pointer rule speaks of: the target, or a sub-step's own step while it is not enabled.
    [[nodiscard]] std::optional<JourneyStep> step() const { return step_; }
    // "current", "done" or "ahead"; empty for the position text.
    [[nodiscard]] const QString& value() const { return value_; }

    void setLook(const Look& look);
    void setTarget(std::optional<JourneyStep> target, std::optional<JourneyStep> step);
    void setValue(const QString& value) { value_ = value; }

    // The size a look takes, padding included.
    [[nodiscard]] static QSize sizeFor(Kind kind, const Look& look);
    [[nodiscard]] QSize sizeHint() const override { return sizeFor(kind_, look_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind kind_;
    JourneyStrip& strip_;
    Look look_;
    std::optional<JourneyStep> target_;
    std::optional<JourneyStep> step_;
    QString value_;
};

class JourneyStrip : public QWidget {
    Q_OBJECT
public:
    // Called with a chosen step.
    using Select = std::function<void(JourneyStep)>;

    enum class State { done, current, ahead };
    // Tried in this order; the first whose ideal width fits is shown.
    enum class Arrangement { centred, trailing, compact };

    // What follows the current stage's chip: the place in the maker (Make with a maker position), else
    // the sub-steps of a stage of two or more steps, ending in the place among Who and Occasion while
    // one of those is current.
    struct Detail {
        std::vector<JourneyStep> subSteps;
        std::optional<MakePosition> position;
        friend bool operator==(const Detail&, const Detail&) = default;
    };

    // The step under the pointer. An enabled element sets it on entry; any element clears it on exit
    // only while it still names that element's step, so an exit that comes after the next element's
    // entry keeps the new step.
    struct Hover {
        std::optional<JourneyStep> hovered;
        void entered(JourneyStep step, bool enabled);
        void left(JourneyStep step);
    };

    // --- What the strip shows, from its inputs ---

    [[nodiscard]] static State stageState(JourneyStage stage, JourneyStep current);
    [[nodiscard]] static State stepState(JourneyStep step, JourneyStep current);
    // "current", "done" or "ahead", localised: an element's value for assistive technology.
    [[nodiscard]] static QString stateText(State state);
    // Where a click on a stage's chip goes: nowhere for the current stage; Make to Who, another stage to
    // its first step, and each only when that step is reachable.
    [[nodiscard]] static std::optional<JourneyStep> stageTarget(JourneyStage stage, const JourneyStripInputs& inputs);
    // A sub-step can be clicked (and takes the pointer at all) when reachable and not current.
    [[nodiscard]] static bool stepEnabled(JourneyStep step, const JourneyStripInputs& inputs);
    [[nodiscard]] static Detail currentDetail(const JourneyStripInputs& inputs);
    // The compact arrangement shows only the current stage's title.
    [[nodiscard]] static bool showsStageTitle(JourneyStage stage, JourneyStep current, Arrangement arrangement);
    // A clickable chip: the hint of its target, else the stage's title. Another: the title only while
    // the compact arrangement hides it.
    [[nodiscard]] static std::optional<QString> stageToolTip(JourneyStage stage, const JourneyStripInputs& inputs,
                                                             Arrangement arrangement);
    // An enabled sub-step: its hint, else its title; none while not enabled.
    [[nodiscard]] static std::optional<QString> stepToolTip(JourneyStep step, const JourneyStripInputs& inputs);
    // "Step 2 of 4, Fine-tune": a chip's name for assistive technology.
    [[nodiscard]] static QString stageLabel(JourneyStage stage);
    // "1 of 7", and "Step 1 of 7" for assistive technology.
    [[nodiscard]] static QString positionText(MakePosition position);
    [[nodiscard]] static QString positionLabel(MakePosition position);
    // The first arrangement whose ideal width fits the width inside the strip's padding: centred needs
    // the lockup twice, trailing once (each with 12 points of space) beside the row of full titles;
    // compact is the last resort, shown whether it fits or not.
    [[nodiscard]] static Arrangement arrangementFor(int innerWidth, int lockupWidth, int fullRowWidth);

    // --- The widget ---

    JourneyStrip(JourneyStripInputs inputs, Select select, QWidget* parent = nullptr);

    void setInputs(JourneyStripInputs inputs);
    [[nodiscard]] const JourneyStripInputs& inputs() const { return inputs_; }
    // Calls select with a step the inputs let be chosen (a reachable one); any other changes nothing.
    // The strip's elements call it with their targets.
    void choose(JourneyStep step);

    [[nodiscard]] Arrangement arrangement() const { return arrangement_; }
    [[nodiscard]] std::optional<JourneyStep> hovered() const { return hover_.hovered; }
    [[nodiscard]] JourneyStripItem& stageChip(JourneyStage stage) const;
    // The sub-step of a Make step; hidden while the sub-steps are not shown.
    [[nodiscard]] JourneyStripItem& subStep(JourneyStep step) const;
    [[nodiscard]] JourneyStripItem& positionItem() const { return *position_; }
    [[nodiscard]] BrandLockup& lockup() const { return *lockup_; }

    // The ideal width of the trailing arrangement, with the padding; the strip can be narrower.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class JourneyStripItem;

    // One piece of the stage row: an element, a connector after a stage, or a chevron between
    // sub-steps; placed from the row's left edge.
    struct Piece {
        enum class Kind { item, connector, chevron } kind = Kind::item;
        JourneyStripItem* item = nullptr;
        bool done = false;  // a connector after a done stage
        int left = 0;
        int width = 0;
    };
    struct Row {
        std::vector<Piece> pieces;
        int width = 0;
    };

    void entered(JourneyStripItem& item);
    void left(JourneyStripItem& item);
    void clicked(JourneyStripItem& item);
    void refresh();
    [[nodiscard]] std::vector<std::pair<JourneyStripItem*, JourneyStripItem::Look>> looks(
        Arrangement arrangement) const;
    [[nodiscard]] Row row(Arrangement arrangement) const;
    void place();

    JourneyStripInputs inputs_;
    Select select_;
    Hover hover_;
    Arrangement arrangement_ = Arrangement::centred;
    BrandLockup* lockup_;
    std::array<JourneyStripItem*, 4> chips_{};
    std::array<JourneyStripItem*, 3> subSteps_{};
    JourneyStripItem* position_;
    Row placed_;
    int rowLeft_ = 0;
};

// The product in four steps: a title, a sentence, the four stages with their steps' descriptions, a
// note on privacy, and "Close". Made for a StudioSheet: Close ends the sheet it is in, as Escape does.
class HowItWorksSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int maxScrollHeight = 480;

    explicit HowItWorksSheet(QWidget* parent = nullptr);

    [[nodiscard]] SheetScrollView& scrollView() const { return *scroll_; }
    [[nodiscard]] QPushButton& closeButton() const { return *close_; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    // Close was pressed; the sheet it is in has been ended.
    void dismissed();

protected:
    bool event(QEvent* event) override;

private:
    void dismiss();
    // The sheet's window takes the height of the content: the scroll area shrinks to a short content,
    // and the window with it.
    void fitWindow();

    SheetScrollView* scroll_;
    QPushButton* close_;
};

}  // namespace rirazovar
