#pragma once
// Whether a web view can start in this process. Chromium ends the whole process, without a word to the
// user, when it would start its sandbox as the root user (a container's user, say): as root it starts
// only with its sandbox turned off, by QTWEBENGINE_DISABLE_SANDBOX (set to anything) or by --no-sandbox
// among QTWEBENGINE_CHROMIUM_FLAGS. The sandbox is never turned off here. Every window that would make a
// web view asks first: the show windows, the video exporter and the payment page.
#include <QByteArray>

namespace rirazovar {

[[nodiscard]] bool showWebEngineCanStart();
// The same rule for a user (root or not), whether QTWEBENGINE_DISABLE_SANDBOX is set, and the flags.
[[nodiscard]] bool showWebEngineCanStart(bool root, bool sandboxDisabled, const QByteArray& chromiumFlags);

}  // namespace rirazovar
