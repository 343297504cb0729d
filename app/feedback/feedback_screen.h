#pragma once
// The windows a piece of feedback is about, as the feedback centre describes the screen: the picture
// of a window, whether a sheet is over it, what holds its content, and its size as a report states it.
// GUI thread only.
#include <QImage>
#include <QSizeF>
#include <string>

class QWidget;

namespace rirazovar {

// The window as the user sees it: its toolbar and content, which the application draws, in the
// appearance in use, in device pixels with the ratio set (so its size in points is the window's). The
// title bar belongs to the window manager and is not in it; nor is anything of other programs. A null
// image when the window cannot be drawn.
[[nodiscard]] QImage windowPicture(QWidget& window);

// Whether a sheet is over the window: a visible window-modal dialog of it.
[[nodiscard]] bool hasSheet(const QWidget& window);

// What holds the window's content: a main window's central widget (none without one), else the window.
[[nodiscard]] QWidget* contentWidget(QWidget& window);

// A size as the report's window fact: width and height in whole points, the fractions dropped, joined
// by "x" ("1180x760").
[[nodiscard]] std::string windowFact(QSizeF size);

}  // namespace rirazovar
