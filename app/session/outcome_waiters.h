#pragma once
// One piece of work that several callers wait for (a delivery of a print file, a refresh of the
// orders): each caller gets a future of its own, and every one of them finishes with the work's one
// outcome. A Qt future runs one continuation only (a second then() replaces the first, whose own
// future is then cancelled), so a future is never handed to two callers. Lives on the GUI thread.
#include <QFuture>
#include <QPromise>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace rirazovar {

class OutcomeWaiters {
public:
    // A future of the caller's own, finished when the work ends; at once when it has ended already.
    [[nodiscard]] QFuture<void> join()
    {
        if (finished_)
            return failure_ ? QtFuture::makeExceptionalFuture<void>(failure_) : QtFuture::makeReadyFuture();
        auto& promise = promises_.emplace_back(std::make_unique<QPromise<void>>());
        promise->start();
        return promise->future();
    }

    // Finishes every future handed out, with the failure when there is one. Only the first call counts.
    void finish(std::exception_ptr failure = nullptr)
    {
        if (std::exchange(finished_, true))
            return;
        failure_ = std::move(failure);
        for (const auto& promise : promises_) {
            if (failure_)
                promise->setException(failure_);
            promise->finish();
        }
        promises_.clear();
    }

private:
    std::vector<std::unique_ptr<QPromise<void>>> promises_;
    bool finished_ = false;
    std::exception_ptr failure_;
};

}  // namespace rirazovar
