#pragma once
// Builds and final builds a test plays back. Every build the model starts runs a script on a build
// thread of its own, behind a real stream: it yields the events the test plays, then finishes or fails
// when told, and stops (removing its folder, as the engine's builder does) once its reader cancels.
// Final builds record what they were given, wait until the test lets them go, and then succeed (making
// the folder a finished project) or fail with the text the test chose. And the subject and the preview
// work the maker of these tests is given.
#include <QImage>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/base/chosen_subject.h"
#include "app/base/recent_projects.h"
#include "app/maker/maker_previews.h"
#include "app/shell/gathering_reader.h"
#include "app/shell/new_project.h"
#include "engine/core/engine_error.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/held_state.h"
#include "tests/support/app/project_folders.h"

namespace rirazovar::testing {

using Event = ProjectBuilder::Event;

class ScriptedBuilds {
public:
    ScriptedBuilds() : state_(std::make_shared<State>()) {}
    // Ends every script that still runs, so that no build thread outlives the test.
    ~ScriptedBuilds()
    {
        {
            const std::lock_guard lock(state_->mutex);
            state_->closing = true;
        }
        state_->changed.notify_all();
        if (!GatheringReader::waitForAll(longestWaitMilliseconds()))
            stopWaiting("The end of the scripted builds");
    }
    ScriptedBuilds(const ScriptedBuilds&) = delete;
    ScriptedBuilds& operator=(const ScriptedBuilds&) = delete;

    [[nodiscard]] GatheringReader::Builder builder() const
    {
        return [state = state_](ProjectBuilder::Request request, const GatheringReader::Clock&) {
            std::size_t index = 0;
            {
                const std::lock_guard lock(state->mutex);
                index = state->builds.size();
                state->builds.push_back(Build{request, {}, false, false});
            }
            state->changed.notify_all();
            const auto project = request.project;
            return ProjectBuilder::start(
                [state, index](const ProjectBuilder::Channel& channel) -> std::string {
                    std::unique_lock lock(state->mutex);
                    // A script the test never plays on ends after the longest wait.
                    auto giveUp = std::chrono::steady_clock::now() + longestWait;
                    for (;;) {
                        if (std::chrono::steady_clock::now() > giveUp)
                            throw EngineError("The test played nothing more to this build.");
                        // The stream's cancel wakes nobody here: the script looks at the flag now and then.
                        state->changed.wait_for(lock, std::chrono::milliseconds(2), [&] {
                            return !state->builds[index].steps.empty() || channel.cancelled() || state->closing;
                        });
                        if (channel.cancelled())
                            throw CancellationError();
                        if (state->builds[index].steps.empty() && state->closing)
                            return "/output/trial/preview.jpg";
                        if (state->builds[index].steps.empty())
                            continue;
                        Step step = std::move(state->builds[index].steps.front());
                        state->builds[index].steps.pop_front();
                        giveUp = std::chrono::steady_clock::now() + longestWait;
                        if (step.kind == Step::yield) {
                            lock.unlock();
                            channel.yield(std::move(*step.event));
                            lock.lock();
                            continue;
                        }
                        state->builds[index].ended = true;
                        if (step.kind == Step::fail)
                            throw EngineError(step.failure);
                        return "/output/trial/preview.jpg";
                    }
                },
                [state, index, project] {
                    std::error_code ignored;
                    std::filesystem::remove_all(project, ignored);
                    const std::lock_guard lock(state->mutex);
                    state->builds[index].cancelled = true;
                });
        };
    }

    [[nodiscard]] std::size_t count() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->builds.size();
    }
    [[nodiscard]] ProjectBuilder::Request request(std::size_t build) const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->builds.at(build).request;
    }
    // The build stopped because its reader cancelled.
    [[nodiscard]] bool cancelled(std::size_t build) const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->builds.at(build).cancelled;
    }
    [[nodiscard]] bool ended(std::size_t build) const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->builds.at(build).ended;
    }

    // What build n does next, in the order given; each waits (up to 10 s) for build n to start.
    void play(std::size_t build, std::vector<Event> events)
    {
        change(build, [&](Build& started) {
            for (auto& event : events)
                started.steps.push_back(Step{Step::yield, std::move(event), {}});
        });
    }
    void finish(std::size_t build)
    {
        change(build, [](Build& started) { started.steps.push_back(Step{Step::finish, std::nullopt, {}}); });
    }
    void fail(std::size_t build, std::string text)
    {
        change(build, [&](Build& started) { started.steps.push_back(Step{Step::fail, std::nullopt, std::move(text)}); });
    }

    // A thumbnail as the builder writes one: data/thumbs/<id>.jpg.
    static void writeThumbnail(const std::filesystem::path& folder, const std::string& id)
    {
        std::filesystem::create_directories(folder / "data" / "thumbs");
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        image.save(QString::fromStdString((folder / "data" / "thumbs" / (id + ".jpg")).string()), "JPEG");
    }

private:
    // An event to yield, the normal end, or a failure with its text.
    struct Step {
        enum Kind { yield, finish, fail } kind;
        std::optional<Event> event;
        std::string failure;
    };
    struct Build {
        ProjectBuilder::Request request;
        std::deque<Step> steps;
        bool cancelled;
        bool ended;
    };
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Build> builds;
        bool closing = false;  // the test ends: scripts without steps finish
    };

    // Applies the change once the model has started as many builds as it needs.
    template <typename Change>
    void change(Change apply)
    {
        {
            std::unique_lock lock(state_->mutex);
            state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->builds.size() >= needed_; });
            apply(*state_);
        }
        state_->changed.notify_all();
    }
    // A change to build n waits until it has started.
    template <typename Change>
    void change(std::size_t build, Change apply)
    {
        needed_ = build + 1;
        change([&](State& state) {
            if (state.builds.size() <= build)
                throw std::out_of_range("no build " + std::to_string(build) + " has started");
            apply(state.builds[build]);
        });
        needed_ = 0;
    }

    std::shared_ptr<State> state_;
    std::size_t needed_ = 0;
};

class HeldFinalBuilds {
public:
    HeldFinalBuilds() : state_(std::make_shared<State>()) {}
    // Lets every final build end, so that none outlives the test.
    ~HeldFinalBuilds()
    {
        change([](State& state) { state.released = 1 << 20; });
    }
    HeldFinalBuilds(const HeldFinalBuilds&) = delete;
    HeldFinalBuilds& operator=(const HeldFinalBuilds&) = delete;

    [[nodiscard]] std::function<std::optional<QString>(const FirstPoster&)> work() const
    {
        return [state = state_](const FirstPoster& poster) -> std::optional<QString> {
            std::unique_lock lock(state->mutex);
            state->started.push_back(poster);
            const auto call = static_cast<int>(state->started.size());
            // A build the test never releases goes on after the longest wait, so that it ends.
            (void)state->changed.wait_for(lock, testing::longestWait, [&] { return state->released >= call; });
            std::optional<QString> failure;
            if (!state->failures.empty()) {
                failure = state->failures.front();
                state->failures.pop_front();
            }
            if (!failure) {
                // What the real build leaves: a finished project.
                if (!std::filesystem::exists(poster.folder / "data" / "manifest.json"))
                    makeProject(poster.folder, QString::fromStdString(poster.posterName));
                std::filesystem::remove(poster.folder / gatheringMarker);
            }
            ++state->ended;
            return failure;
        };
    }

    [[nodiscard]] std::vector<FirstPoster> started() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->started;
    }
    [[nodiscard]] int ended() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->ended;
    }
    // Lets the next final build end: with the failure's text, or (none) successfully.
    void release(std::optional<QString> failure = std::nullopt)
    {
        change([&](State& state) {
            if (failure)
                state.failures.push_back(*failure);
            ++state.released;
        });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<FirstPoster> started;
        std::deque<QString> failures;
        int released = 0;
        int ended = 0;
    };

    template <typename Change>
    void change(Change apply)
    {
        changeHeldState(*state_, apply);
    }

    std::shared_ptr<State> state_;
};

// A person chosen as the poster's subject, with 120 photos.
[[nodiscard]] inline ChosenSubject person(const char* uuid, const char* name)
{
    return ChosenSubject{Subject(Subject::Person{uuid}), name, 120, std::nullopt};
}

// Preview work that is done at once: a one-pixel picture, and the tone when one is asked for.
[[nodiscard]] inline MakerPreviewJobs instantMakerJobs(std::optional<std::string> tone = std::nullopt)
{
    MakerPreviewJobs jobs;
    jobs.render = [tone](const MakerPreviewJob& job) {
        MakerPreview made{PillowImage(1, 1, std::array<std::uint8_t, 3>{10, 20, 30}),
                          JSON::object({{"layout", job.request.layoutKey()}}), std::nullopt};
        if (job.needTone)
            made.tone = tone;
        return made;
    };
    jobs.ideas = [](const MakerIdeasJob&, const std::function<void(std::vector<PosterDesign>)>&,
                    const std::function<void(std::int64_t, const PillowImage&)>&) {};
    jobs.installSample = [](const std::filesystem::path&, const std::filesystem::path&) {
        return std::filesystem::path("/sample/Wrenna.rirazovar");
    };
    return jobs;
}

}  // namespace rirazovar::testing
