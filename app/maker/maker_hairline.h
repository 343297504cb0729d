#pragma once
// The thin coral line that says work is under way (under the maker's preview while it renders): a bar
// 0.45 of the width sweeping from beyond the left edge to beyond the right one every 1.2 s, or standing
// still in the middle when the desktop asks for less motion. It measures nothing.
#include <QVariantAnimation>
#include <QWidget>

namespace rirazovar {

class MakerHairline : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 2;
    static constexpr int sweepMilliseconds = 1200;

    explicit MakerHairline(QWidget* parent = nullptr);

    // Where the bar stands, as a fraction of the width: -1 before the sweep starts.
    [[nodiscard]] double phase() const { return phase_; }
    [[nodiscard]] bool isSweeping() const { return animation_.state() == QAbstractAnimation::Running; }
    // The bar's place and width in the widget now.
    [[nodiscard]] QRectF bar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followMotionSetting();

    double phase_ = -1;
    QVariantAnimation animation_;
};

}  // namespace rirazovar
