#pragma once
// Bringing the answer of background work back to a model on the GUI thread. The model is held weakly and
// looked at only there: a model let go while the work ran gets nothing, and the work is never cancelled.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <utility>

namespace rirazovar {

// Calls work(model) on the GUI thread after what it is doing now, when the model still exists then.
// Callable from any thread.
template <typename Model, typename Work>
void onGuiThread(QPointer<Model> model, Work work)
{
    // The application object is the call's context: the model may be gone by the time it runs. Work that
    // ends as the application quits has nobody left to tell.
    auto* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    QMetaObject::invokeMethod(
        application,
        [model = std::move(model), work = std::move(work)]() mutable {
            if (model)
                work(*model);
        },
        Qt::QueuedConnection);
}

}  // namespace rirazovar
