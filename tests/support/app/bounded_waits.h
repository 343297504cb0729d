#pragma once
// The application's tests wait for work on other threads as every test waits: for at most
// testing::longestWait. Work that outlasts it stops the program with a message, since going on would
// let the test's objects go while that work still uses them.
#include <QFuture>
#include <QSemaphore>
#include <QThreadPool>
#include <chrono>

#include "tests/support/bounded_wait.h"

namespace rirazovar::testing {

[[nodiscard]] inline int longestWaitMilliseconds()
{
    return static_cast<int>(std::chrono::milliseconds(longestWait).count());
}

// Waits until every task of the pool has ended.
inline void waitForPool(QThreadPool& pool)
{
    if (!pool.waitForDone(longestWaitMilliseconds()))
        stopWaiting("The end of the thread pool's tasks");
}
inline void waitForPool() { waitForPool(*QThreadPool::globalInstance()); }

// Waits until the future has finished (without handling events meanwhile, as QFuture::waitForFinished).
template <typename T>
void waitForFuture(const QFuture<T>& future)
{
    if (!waitUntil([&] { return future.isFinished(); }))
        stopWaiting("The end of a task");
}

// A gate that held work passes once the test releases it; work the test never releases passes after the
// longest wait, so that it ends, and the test fails on what it then finds.
inline void passGate(QSemaphore& gate, int permits = 1)
{
    (void)gate.tryAcquire(permits, longestWaitMilliseconds());
}

}  // namespace rirazovar::testing
