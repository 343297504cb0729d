#pragma once
// The rows of the order panel's print section around the frames: the package header (what is ordered,
// its size, and the panel's own link to change it) and the copies row (the number beside a stepper).
// Each follows the panel.
#include <QSpinBox>
#include <QWidget>

class QLabel;

namespace rirazovar {

class PrintOrderPanel;
class StudioLabel;

// "Printed artwork" or "Framed artwork" in the studio's serif, the size label, and the link the panel
// gives (none where the size cannot change), on the first text baseline.
class PackageHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    // Takes the link as a child.
    PackageHeader(PrintOrderPanel& panel, QWidget* link, QWidget* parent = nullptr);

    [[nodiscard]] StudioLabel& title() const { return *title_; }
    [[nodiscard]] QLabel& size() const { return *size_; }

private:
    void follow();

    PrintOrderPanel& panel_;
    StudioLabel* title_;
    QLabel* size_;
};

// A stepper: a small box of two halves, the upper one adding one, the lower one taking one away, each
// unavailable at its end of the range. The arrow keys step too; the wheel scrolls the form instead.
// Assistive technology reads it as a spin box with its value.
class CopiesStepper : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int stepperWidth = 20;
    static constexpr int stepperHeight = 26;
    static constexpr double cornerRadius = 5;

    explicit CopiesStepper(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {stepperWidth, stepperHeight}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Half { none, up, down };
    [[nodiscard]] Half halfAt(const QPoint& point) const;

    Half pressed_ = Half::none;
};

// "Copies", the number of copies, and the stepper from 1 to 10.
class CopiesRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    explicit CopiesRow(PrintOrderPanel& panel, QWidget* parent = nullptr);

    [[nodiscard]] QLabel& count() const { return *count_; }
    [[nodiscard]] CopiesStepper& stepper() const { return *stepper_; }

private:
    void follow();

    PrintOrderPanel& panel_;
    QLabel* count_;
    CopiesStepper* stepper_;
};

}  // namespace rirazovar
