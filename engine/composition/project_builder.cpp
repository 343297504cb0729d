#include "engine/composition/project_builder.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <system_error>

#include "engine/composition/renderer.h"
#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/localization.h"
#include "engine/photos/photos_library.h"
#include "engine/project/project_store.h"
#include "engine/selection/trial_importer.h"

namespace rirazovar::ProjectBuilder {

// What the build thread and the reader share: the buffer of events, how the build ended, and the flag.
struct Stream::State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Event> events;
    bool ended = false;            // the build has ended the stream
    std::exception_ptr error;      // how it ended, when not normally
    bool errorReported = false;    // the error has been thrown to the reader
    bool readerStopped = false;    // the reader cancelled: later events are dropped
    CancelFlag cancel;

    void yield(Event event)
    {
        {
            std::lock_guard guard(lock);
            if (ended || readerStopped)
                return;
            events.push_back(std::move(event));
        }
        changed.notify_all();
    }

    void finish(std::exception_ptr failure)
    {
        {
            std::lock_guard guard(lock);
            if (ended)
                return;
            ended = true;
            error = std::move(failure);
        }
        // The stream has ended, for whatever reason: the build stops at its next check.
        cancel.set();
        changed.notify_all();
    }
};

void CancelFlag::set()
{
    std::lock_guard guard(lock_);
    flag_ = true;
}

bool CancelFlag::isSet() const
{
    std::lock_guard guard(lock_);
    return flag_;
}

Request::Request(std::filesystem::path project, std::filesystem::path library, std::filesystem::path assets,
                 std::string personUUID)
    : project(std::move(project)), library(std::move(library)), assets(std::move(assets)), personUUID(std::move(personUUID))
{
}

Stream::Stream(std::shared_ptr<State> state, std::thread thread) : state_(std::move(state)), thread_(std::move(thread)) {}

Stream::Stream(Stream&& other) noexcept = default;

Stream::~Stream()
{
    if (state_)
        cancel();
    if (thread_.joinable())
        thread_.join();
}

void Stream::cancel()
{
    {
        std::lock_guard guard(state_->lock);
        state_->readerStopped = true;
        state_->events.clear();
    }
    state_->cancel.set();
    state_->changed.notify_all();
}

std::optional<Event> Stream::next()
{
    std::unique_lock guard(state_->lock);
    state_->changed.wait(guard, [&] { return !state_->events.empty() || state_->ended; });
    if (!state_->events.empty()) {
        Event event = std::move(state_->events.front());
        state_->events.pop_front();
        return event;
    }
    if (state_->error && !state_->errorReported) {
        state_->errorReported = true;
        std::rethrow_exception(state_->error);
    }
    return std::nullopt;
}

namespace {

bool isKnownKind(const std::string& kind)
{
    return std::ranges::any_of(knownOccasionKinds, [&](const char* known) { return kind == known; });
}

// The build itself, on its own thread; returns the preview of the first arrangement.
std::string run(const Request& request, const std::function<std::chrono::system_clock::time_point()>& now,
                const Channel& channel)
{
    const ProjectStore store(request.project);

    (void)store.saveSettings(JSON::object({
        {"occasion", JSON::orNull(request.occasion)},
        {"caption", JSON::orNull(request.caption)},
        {"footer", JSON::orNull(request.footer)},
        {"typography", JSON::orNull(request.typography)},
        {"photo_year", JSON::orNull(request.photoYear)},
        {"occasion_kind", request.occasionKind && isKnownKind(*request.occasionKind) ? JSON(*request.occasionKind) : JSON()},
    }));

    TrialImporter importer(store, PhotosLibrary::open(request.library));
    importer.progress = [&channel](const std::string& text) { channel.yield(Event{Event::Stage{text}}); };
    importer.onPhoto = [&channel](const std::optional<std::string>& id, std::int64_t done, std::int64_t total) {
        channel.yield(Event{Event::Photo{id, done, total}});
    };
    importer.now = now;
    importer.isCancelled = channel.cancelled;
    importer.groupMoments = request.groupMoments;

    const std::int64_t limit = std::max<std::int64_t>(request.limit, 30);
    const JSON manifest = !request.subject || request.subject->isPerson()
                              ? importer.run(std::optional<std::string>(), request.personUUID, limit)
                              : importer.run(*request.subject, request.displayName, limit);

    std::string name;
    if (request.displayName && !request.displayName->empty())
        name = *request.displayName;
    else if (const auto person = manifest["person"]; person && person->asString())
        name = *person->asString();
    const JSON settings = store.saveSettings(JSON::object({{"display_name", JSON(name)}}));

    if (channel.cancelled())
        throw CancellationError();
    channel.yield(Event{Event::Stage{localized("Arranging the mosaic…")}});

    Renderer::Options options;
    options.target = request.tiles;
    options.palette = "ivory";
    options.run = "trial";
    options.paper = request.paper;
    options.orientation = request.orientation;
    options.publish = true;
    options.settings = settings;
    const JSON layout = Renderer::render(store, request.assets, manifest, options);

    if (channel.cancelled())
        throw CancellationError();
    const auto preview = layout["preview"];
    return preview && preview->asString() ? std::string(*preview->asString()) : std::string();
}

}  // namespace

Stream start(std::function<std::string(const Channel&)> work, std::function<void()> whenCancelled)
{
    auto state = std::make_shared<Stream::State>();
    std::thread thread([state, work = std::move(work), whenCancelled = std::move(whenCancelled)] {
        const Channel channel{[&state](Event event) { state->yield(std::move(event)); },
                              [&state] { return state->cancel.isSet(); }};
        try {
            const std::string preview = work(channel);
            state->yield(Event{Event::Finished{preview}});
            state->finish(nullptr);
        } catch (...) {
            auto failure = std::current_exception();
            if (state->cancel.isSet()) {
                if (whenCancelled)
                    whenCancelled();
                failure = std::make_exception_ptr(CancellationError());
            }
            state->finish(failure);
        }
    });
    return Stream(std::move(state), std::move(thread));
}

Stream build(Request request, std::function<std::chrono::system_clock::time_point()> now)
{
    std::function<void()> whenCancelled;
    if (request.removeProjectOnCancel)
        whenCancelled = [project = request.project] {
            std::error_code ignored;
            std::filesystem::remove_all(project, ignored);
        };
    return start([request = std::move(request), now = std::move(now)](const Channel& channel) {
        return run(request, now, channel);
    }, std::move(whenCancelled));
}

}  // namespace rirazovar::ProjectBuilder
