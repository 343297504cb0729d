#pragma once
// A sleep inhibitor that records the holds begun and ended instead of asking the desktop, for the tests
// of the long jobs that keep the computer awake (the print job, the show video's export).
#include <QString>
#include <memory>
#include <vector>

#include "app/base/sleep_inhibitor.h"

namespace rirazovar::testing {

// Records the holds a job begins and ends.
class RecordingInhibitor final : public SleepInhibitor {
public:
    [[nodiscard]] std::unique_ptr<Hold> hold(const QString& reason) override
    {
        log_->reasons.push_back(reason);
        return std::make_unique<RecordedHold>(log_);
    }
    // How many holds were begun, and how many of them are held now.
    [[nodiscard]] std::size_t begun() const { return log_->reasons.size(); }
    [[nodiscard]] std::size_t held() const { return log_->reasons.size() - log_->ended; }
    [[nodiscard]] const std::vector<QString>& reasons() const { return log_->reasons; }

private:
    struct Log {
        std::vector<QString> reasons;
        std::size_t ended = 0;
    };
    class RecordedHold final : public Hold {
    public:
        explicit RecordedHold(std::shared_ptr<Log> log) : log_(std::move(log)) {}
        ~RecordedHold() override { ++log_->ended; }

    private:
        std::shared_ptr<Log> log_;
    };
    std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

}  // namespace rirazovar::testing
