#pragma once
// The column of the maker's seven steps at the left of the maker's window and of the subject screen: a
// "Make" label, then one row per step with its number (a check mark once done) and its title. The step
// on screen is highlighted; a step reached before can be clicked to go there; steps not reached yet are
// greyed and take no clicks. It holds no model: its parent gives the steps and what a click does.
#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "app/maker/maker_step.h"

namespace rirazovar {

class MakerStepList;

// One row of the list.
class MakerStepRow : public QAbstractButton {
    Q_OBJECT
public:
    // What a row shows of its step against the step on screen and the furthest one reached.
    struct State {
        bool current = false;    // the step on screen: highlighted
        bool reachable = false;  // reached before and not on screen: takes clicks
        bool done = false;       // reachable and before the furthest reached or the current step: a check mark
        friend bool operator==(const State&, const State&) = default;
    };
    [[nodiscard]] static State stateOf(MakerStep step, MakerStep current, MakerStep reached);
    // "current", "done" or "ahead", in words.
    [[nodiscard]] static QString valueText(const State& state);

    MakerStepRow(MakerStep step, MakerStepList& list);

    [[nodiscard]] MakerStep step() const { return step_; }
    [[nodiscard]] const State& state() const { return state_; }
    void setState(const State& state);
    // The title underlined, as a reachable row under the pointer shows it.
    [[nodiscard]] bool isUnderlined() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] QFont titleFont() const;

    MakerStep step_;
    MakerStepList& list_;
    State state_;
};

class MakerStepList : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 196;

    using Select = std::function<void(MakerStep)>;
    MakerStepList(MakerStep current, MakerStep reached, Select select, QWidget* parent = nullptr);

    void setSteps(MakerStep current, MakerStep reached);
    [[nodiscard]] MakerStep current() const { return current_; }
    [[nodiscard]] MakerStep reached() const { return reached_; }
    // The reachable row under the pointer.
    [[nodiscard]] std::optional<MakerStep> hovered() const { return hovered_; }
    void setHovered(std::optional<MakerStep> step);

    [[nodiscard]] MakerStepRow& row(MakerStep step) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class MakerStepRow;
    void rowClicked(MakerStep step);

    MakerStep current_;
    MakerStep reached_;
    Select select_;
    std::optional<MakerStep> hovered_;
    std::array<MakerStepRow*, 7> rows_{};
};

}  // namespace rirazovar
