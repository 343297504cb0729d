#include "show-support/show_web_engine.h"

#include <QByteArray>
#include <QtGlobal>

#include "show-support/show_scheme_handler.h"

namespace rirazovar {

namespace {

constexpr const char* softwareGLFlag = "--ignore-gpu-blocklist";

}  // namespace

void prepareShowWebEngine()
{
    registerShowScheme();
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    if (!flags.split(' ').contains(softwareGLFlag))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + ' ' + softwareGLFlag).trimmed());
}

}  // namespace rirazovar
