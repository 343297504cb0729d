#pragma once
// The web engine's preparation for the show, shared by the application and the player, and what a show
// window shows where the engine cannot start. Its header names no Qt WebEngine type, so that a program's
// main can call it without compiling against Qt WebEngine.
#include <QByteArray>

class QWidget;

namespace rirazovar {

// Prepares the web engine for the show, before the QApplication exists: registers the "studio" scheme,
// and lets the page draw with WebGL where OpenGL is Mesa's software renderer (Chromium's list of
// unreliable graphics would refuse it; the flag is added to QTWEBENGINE_CHROMIUM_FLAGS once).
void prepareShowWebEngine();

// Whether the web engine can start in this process. Chromium ends the whole process, without a word to
// the user, when it would start its sandbox as the root user (a container's user, say): as root it starts
// only with its sandbox turned off, by QTWEBENGINE_DISABLE_SANDBOX (set to anything) or by --no-sandbox
// among QTWEBENGINE_CHROMIUM_FLAGS. The sandbox is never turned off here.
[[nodiscard]] bool showWebEngineCanStart();
// The same rule for a user (root or not), whether QTWEBENGINE_DISABLE_SANDBOX is set, and the flags.
[[nodiscard]] bool showWebEngineCanStart(bool root, bool sandboxDisabled, const QByteArray& chromiumFlags);

// What a show window holds in place of its page where the web engine cannot start: a headline and its
// reason, centred, in the window's colours.
[[nodiscard]] QWidget* makeShowUnavailableView(QWidget* parent);

}  // namespace rirazovar
