#pragma once
// The cancellation flag of a task that runs on the GUI thread in steps (a pause, work handed to a pool
// thread, its result applied): the task looks at the flag between its steps, and a pause ends as soon as
// the flag is set. Set once, never cleared; shared by the task's owner and the task.
#include <QObject>

namespace rirazovar {

class TaskCancellation : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] bool isCancelled() const { return cancelled_; }
    // Sets the flag; the first call says so.
    void cancel();

signals:
    void cancelled();

private:
    bool cancelled_ = false;
};

}  // namespace rirazovar
