#pragma once
// Preview jobs a test holds and lets go: every render (and, when asked, the sample's installation) waits
// until the test releases it, and each records what it was given. A render's picture is as wide as the
// number of its call (the first is 1 pixel wide), so a test sees which render a picture came from.
#include <QCoreApplication>
#include <QThreadPool>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/maker/maker_previews.h"
#include "engine/core/engine_error.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/held_state.h"

namespace rirazovar::testing {

class HeldMakerJobs {
public:
    HeldMakerJobs() : state_(std::make_shared<State>()) {}
    // Lets every job finish and delivers what they sent to the GUI thread.
    ~HeldMakerJobs() { finish(); }

    // Jobs bound to this holder; the sample is "installed" at `sampleFolder` (no files are needed).
    [[nodiscard]] MakerPreviewJobs jobs() const
    {
        MakerPreviewJobs jobs;
        jobs.render = [state = state_](const MakerPreviewJob& job) {
            std::unique_lock lock(state->mutex);
            state->renders.push_back(job);
            const auto call = static_cast<std::int64_t>(state->renders.size());
            // A job the test never releases goes on after the longest wait, so that it ends.
            (void)state->changed.wait_for(lock, testing::longestWait, [&] { return state->released >= call; });
            if (!state->failures.empty()) {
                const auto message = state->failures.front();
                state->failures.erase(state->failures.begin());
                throw EngineError(message);
            }
            MakerPreview made{PillowImage(call, 1, std::array<std::uint8_t, 3>{10, 20, 30}),
                              JSON::object({{"layout", job.request.layoutKey()}}), std::nullopt};
            if (job.needTone)
                made.tone = state->tone;
            return made;
        };
        jobs.ideas = [state = state_](const MakerIdeasJob& job,
                                      const std::function<void(std::vector<PosterDesign>)>& designs,
                                      const std::function<void(std::int64_t, const PillowImage&)>& preview) {
            {
                const std::lock_guard lock(state->mutex);
                state->ideas.push_back(job);
                if (state->ideasFailure)
                    throw EngineError(*state->ideasFailure);
            }
            designs({job.request.design, job.request.design});
            preview(1, PillowImage(2, 2, std::array<std::uint8_t, 3>{1, 2, 3}));
            preview(0, PillowImage(1, 1, std::array<std::uint8_t, 3>{1, 2, 3}));
        };
        jobs.installSample = [state = state_](const std::filesystem::path&,
                                              const std::filesystem::path&) -> std::filesystem::path {
            std::unique_lock lock(state->mutex);
            ++state->installs;
            (void)state->changed.wait_for(lock, testing::longestWait, [&] { return !state->installHeld; });
            if (state->installFailure)
                throw EngineError(*state->installFailure);
            return sampleFolder;
        };
        return jobs;
    }

    static inline const std::filesystem::path sampleFolder = "/sample/Wrenna.rirazovar";

    // The renders started so far, in order.
    [[nodiscard]] std::vector<MakerPreviewJob> renders() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->renders;
    }
    [[nodiscard]] std::size_t renderCount() const { return renders().size(); }
    [[nodiscard]] std::vector<MakerIdeasJob> ideas() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->ideas;
    }
    [[nodiscard]] int installs() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->installs;
    }

    // Lets the next `count` renders (started or not) finish.
    void release(std::int64_t count = 1) { change([&](State& state) { state.released += count; }); }
    // The next render to finish fails with the message.
    void failNext(std::string message) { change([&](State& state) { state.failures.push_back(std::move(message)); }); }
    // The tone a render of a real project finds.
    void setTone(std::optional<std::string> tone) { change([&](State& state) { state.tone = std::move(tone); }); }
    void holdInstall(bool held) { change([&](State& state) { state.installHeld = held; }); }
    void failInstall(std::string message) { change([&](State& state) { state.installFailure = std::move(message); }); }
    void failIdeas(std::string message) { change([&](State& state) { state.ideasFailure = std::move(message); }); }

    // Releases everything, waits for the jobs and applies what they sent back.
    void finish()
    {
        change([](State& state) {
            state.released = INT64_MAX / 2;
            state.installHeld = false;
        });
        testing::waitForPool();
        QCoreApplication::processEvents();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<MakerPreviewJob> renders;
        std::vector<MakerIdeasJob> ideas;
        std::int64_t released = 0;
        std::vector<std::string> failures;
        std::optional<std::string> tone;
        bool installHeld = false;
        int installs = 0;
        std::optional<std::string> installFailure;
        std::optional<std::string> ideasFailure;
    };

    template <typename Change>
    void change(Change apply)
    {
        changeHeldState(*state_, apply);
    }

    std::shared_ptr<State> state_;
};

}  // namespace rirazovar::testing
