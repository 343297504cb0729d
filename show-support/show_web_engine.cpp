#include "show-support/show_web_engine.h"

#include <QWidget>
#include <QtGlobal>

#include "show-support/localized.h"
#include "show-support/show_scheme_handler.h"
#include "show-support/window_notice.h"

namespace rirazovar {

namespace {

constexpr const char* softwareGLFlag = "--ignore-gpu-blocklist";
constexpr const char* chromiumFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

}  // namespace

void prepareShowWebEngine()
{
    registerShowScheme();
    const QByteArray flags = qgetenv(chromiumFlagsVariable).trimmed();
    if (!flags.split(' ').contains(softwareGLFlag))
        qputenv(chromiumFlagsVariable, (flags + ' ' + softwareGLFlag).trimmed());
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
