#pragma once
// Starting the application again, so that what only applies at start takes effect (a new interface
// language, access to the Photos library).
#include <QString>
#include <QStringList>
#include <functional>

namespace rirazovar {

// Starts a program detached, with exactly these arguments and no shell; true when it started. By default
// QProcess::startDetached; tests replace it.
extern std::function<bool(const QString& program, const QStringList& arguments)> relaunchStarter;

// Starts a new instance of this program (its own executable, no arguments), then asks the application to
// quit through its normal path, whether or not the start succeeded: what the user changed applies at the
// next start either way.
void relaunchApp();

}  // namespace rirazovar
