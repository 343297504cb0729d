#include "show-support/web_engine_start.h"

#include <QByteArrayList>
#include <QtGlobal>
#include <unistd.h>

namespace rirazovar {

bool showWebEngineCanStart()
{
    // Chromium asks for the real user (and a set-user-id root program is root all the same).
    const bool root = ::getuid() == 0 || ::geteuid() == 0;
    return showWebEngineCanStart(root, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                                 qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

bool showWebEngineCanStart(bool root, bool sandboxDisabled, const QByteArray& chromiumFlags)
{
    return !root || sandboxDisabled || chromiumFlags.simplified().split(' ').contains("--no-sandbox");
}

}  // namespace rirazovar
