#pragma once
// A rounded box filled with a colour, under whatever it holds: no edge, the colour resolved for the
// appearance each time it is painted.
#include <QWidget>

#include "app/look/studio_palette.h"

namespace rirazovar {

class RoundedBox : public QWidget {
public:
    RoundedBox(AdaptiveColour fill, double cornerRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AdaptiveColour fill_;
    double cornerRadius_;
};

}  // namespace rirazovar
