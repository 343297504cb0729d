#pragma once
// A D-Bus connection that never reached a bus: what a desktop without a session or system bus gives.
#include <QDBusConnection>
#include <QString>

namespace rirazovar::testing {

inline QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
}

}  // namespace rirazovar::testing
