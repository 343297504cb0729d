#pragma once
// The web engine's preparation for the show, shared by the application and the player, and what a show
// window shows where the engine cannot start. Its header names no Qt WebEngine type, so that a program's
// main can call it without compiling against Qt WebEngine.
#include "show-support/web_engine_start.h"

class QWidget;

namespace rirazovar {

// Prepares the web engine for the show, before the QApplication exists: registers the "studio" scheme,
// and lets the page draw with WebGL where OpenGL is Mesa's software renderer (Chromium's list of
// unreliable graphics would refuse it; the flag is added to QTWEBENGINE_CHROMIUM_FLAGS once).
void prepareShowWebEngine();

// What a show window holds in place of its page where the web engine cannot start: a headline and its
// reason, centred, in the window's colours.
[[nodiscard]] QWidget* makeShowUnavailableView(QWidget* parent);

}  // namespace rirazovar
