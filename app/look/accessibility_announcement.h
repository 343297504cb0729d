#pragma once
// Asks the screen reader to say a text now, such as the result of an action that shows nowhere else.
#include <QString>

namespace rirazovar {

// Raises an alert carrying the text on an accessible label of the application's main window (the
// active window's, else the first shown main window); nothing without a main window. Nothing is heard
// when no screen reader runs. GUI thread only.
void postAccessibilityAnnouncement(const QString& text);

}  // namespace rirazovar
