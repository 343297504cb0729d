#include "app/base/relaunch.h"

#include <QCoreApplication>
#include <QProcess>

namespace rirazovar {

std::function<bool(const QString&, const QStringList&)> relaunchStarter =
    [](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); };

void relaunchApp()
{
    // A failed start is not reported: the user starts the application again and gets what changed.
    (void)relaunchStarter(QCoreApplication::applicationFilePath(), QStringList());
    QCoreApplication::quit();
}

}  // namespace rirazovar
