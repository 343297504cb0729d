#include "show-support/show_web_engine.h"

#include <QWidget>
#include <QtGlobal>
#include <unistd.h>

#include "show-support/localized.h"
#include "show-support/show_scheme_handler.h"
#include "show-support/window_notice.h"

namespace rirazovar {

namespace {

constexpr const char* softwareGLFlag = "--ignore-gpu-blocklist";
constexpr const char* chromiumFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr const char* disableSandboxVariable = "QTWEBENGINE_DISABLE_SANDBOX";

}  // namespace

void prepareShowWebEngine()
{
    registerShowScheme();
    const QByteArray flags = qgetenv(chromiumFlagsVariable).trimmed();
    if (!flags.split(' ').contains(softwareGLFlag))
        qputenv(chromiumFlagsVariable, (flags + ' ' + softwareGLFlag).trimmed());
}

bool showWebEngineCanStart()
{
    // Chromium asks for the real user (and a set-user-id root program is root all the same).
    const bool root = ::getuid() == 0 || ::geteuid() == 0;
    return showWebEngineCanStart(root, qEnvironmentVariableIsSet(disableSandboxVariable), qgetenv(chromiumFlagsVariable));
}

bool showWebEngineCanStart(bool root, bool sandboxDisabled, const QByteArray& chromiumFlags)
{
    return !root || sandboxDisabled || chromiumFlags.simplified().split(' ').contains("--no-sandbox");
}

QWidget* makeShowUnavailableView(QWidget* parent)
{
    QWidget* view = makeWindowNotice(
        ui::localized("The show can’t start"),
        ui::localized("Its web view does not run as the root user. Start the program as another user."), parent);
    view->setObjectName(QStringLiteral("showUnavailable"));
    return view;
}

}  // namespace rirazovar
