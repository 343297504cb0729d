#pragma once
// The web engine's preparation for the show, shared by the application and the player. Its header names
// no Qt WebEngine type, so that a program's main can call it without compiling against Qt WebEngine.

namespace rirazovar {

// Prepares the web engine for the show, before the QApplication exists: registers the "studio" scheme,
// and lets the page draw with WebGL where OpenGL is Mesa's software renderer (Chromium's list of
// unreliable graphics would refuse it; the flag is added to QTWEBENGINE_CHROMIUM_FLAGS once).
void prepareShowWebEngine();

}  // namespace rirazovar
