#pragma once
// The desktop's radio button with the studio's blue as its tint, the companion of StudioCheckbox: the
// chosen button's circle is filled blue with a white dot, the others are cards with a hairline edge.
#include <QRadioButton>

#include "app/look/studio_palette.h"

namespace rirazovar {

class StudioRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit StudioRadioButton(const QString& text, QWidget* parent = nullptr);

    static constexpr AdaptiveColour tint = StudioPalette::blue;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rirazovar
