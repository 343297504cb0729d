#pragma once
// A button's title on more than one line: a command whose column is narrower than its title grows
// taller instead of wider, its title wrapped at spaces. The studio's button looks draw those lines
// (paintButtonLabel) on a button without an icon that is at least two lines of its font tall.
#include <QStringList>

class QAbstractButton;

namespace rirazovar {

// The most lines a button's title wraps onto; the last one allowed ends in an ellipsis if it must.
inline constexpr int buttonTitleLineLimit = 3;

// The lines of the button's title in a button of that width, inside the studio buttons' padding: the
// title itself when it fits on one line, else the title wrapped at spaces.
[[nodiscard]] QStringList buttonTitleLines(const QAbstractButton& button, double width);

}  // namespace rirazovar
