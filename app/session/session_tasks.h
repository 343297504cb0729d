#pragma once
// How the session's work leaves the GUI thread and comes back, and how a failure becomes the text the
// user reads.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <utility>

#include "app/base/failure_text.h"
#include "app/base/localized.h"

namespace rirazovar::session {

// Runs work in a task of Qt's global thread pool; nothing waits for it.
template <typename Work>
void inBackground(Work work)
{
    static_cast<void>(QtConcurrent::run(std::move(work)));
}

// Runs work on the GUI thread after what it is doing now; callable from any thread. The application
// object is the work's context, so it runs whatever became of the object that sent it: work that needs
// that object holds a QPointer and looks. Work that ends after the application object has nobody left
// to tell and is dropped.
template <typename Work>
void onGuiThread(Work work)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

// Runs work and gives the text of its failure as the user reads it (failureText), none when it
// succeeds.
template <typename Work>
[[nodiscard]] std::optional<QString> failureOf(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return std::nullopt;
    } catch (...) {
        return failureText(std::current_exception(), ui::localized("Something went wrong."));
    }
}

}  // namespace rirazovar::session
