#pragma once
// One of the interface's icons as a small widget of a fixed size: drawn in a palette colour, centred
// in its frame and turned by an angle (a chevron that points down while its group is open). Hidden from
// assistive technology: the control it sits in says what it means.
#include <QSize>
#include <QWidget>
#include <string>
#include <string_view>

#include "app/look/studio_palette.h"

namespace rirazovar {

class SidebarGlyph : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double angle READ angle WRITE setAngle)
public:
    // The icon `points` high in a frame of `frame`.
    SidebarGlyph(std::string_view name, double points, AdaptiveColour colour, QSize frame, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& name() const { return name_; }
    // Degrees, clockwise.
    [[nodiscard]] double angle() const { return angle_; }
    void setAngle(double degrees);

    [[nodiscard]] QSize sizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double points_;
    AdaptiveColour colour_;
    QSize frame_;
    double angle_ = 0;
};

}  // namespace rirazovar
