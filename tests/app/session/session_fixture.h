#pragma once
// What the session's tests share: a project with a published first layout (the run "r0", 24 photos on
// A2), engine calls that record, wait or fail instead of carrying an action out, and waiting for a
// session to come back to rest.
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/session/studio_session.h"
#include "engine/composition/renderer.h"
#include "engine/core/json.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/assets.h"
#include "tests/support/project_fixture.h"

namespace rirazovar::testing {

class SessionProject : public ProjectFixture {
public:
    // The tiles and the first render are made once per setup in a test program, and every project is a
    // copy of that one in a folder of its own. A project with the show's files is made anew: they name
    // its originals by absolute path.
    explicit SessionProject(const Setup& setup = Setup{})
        : ProjectFixture(setup, setup.showFiles ? nullptr : &madeOnce(setup))
    {
        if (setup.showFiles)
            renderFirstLayout();
    }

    [[nodiscard]] JSON current() const { return store().currentLayout(); }
    // Replaces output/current.json.
    void setCurrent(const JSON& layout) const { store().setCurrent(layout); }
    // The current layout with one member changed, written back.
    void setCurrentMember(const std::string& key, JSON value) const
    {
        JSON layout = current();
        layout.set(key, std::move(value));
        setCurrent(layout);
    }
    // Replaces the manifest's photos, its other members kept.
    void setPhotos(JSON::Array photos) const
    {
        JSON manifest = store().rawManifest();
        manifest.set("photos", JSON(std::move(photos)));
        manifest.writePythonFile(store().data() / "manifest.json");
    }
    // Gives the current layout one tile per id, in order.
    void setTiles(const std::vector<std::string>& ids) const
    {
        JSON::Array tiles;
        for (const std::string& id : ids)
            tiles.push_back(JSON::object({{"id", id}}));
        setCurrentMember("tiles", JSON(std::move(tiles)));
    }

private:
    struct Made {};
    SessionProject(const Setup& setup, Made) : ProjectFixture(setup, nullptr) { renderFirstLayout(); }

    void renderFirstLayout() const
    {
        Renderer::Options first;
        first.run = "r0";
        first.publish = true;
        (void)Renderer::render(store(), assetsFolder(), manifest(), first);
    }

    // The project made for the setup, made on the first call; kept until the program ends.
    static const SessionProject& madeOnce(const Setup& setup)
    {
        static std::mutex mutex;
        static std::vector<std::pair<Setup, std::unique_ptr<const SessionProject>>> made;
        const std::lock_guard lock(mutex);
        for (const auto& [madeSetup, project] : made)
            if (madeSetup == setup)
                return *project;
        made.emplace_back(setup, std::unique_ptr<const SessionProject>(new SessionProject(setup, Made{})));
        return *made.back().second;
    }
};

// Photo records as the session's photo operations read them.
inline JSON photoRecord(const std::string& id) { return JSON::object({{"id", id}}); }
inline JSON uploadRecord(const std::string& id, const std::string& status)
{
    return JSON::object({{"id", id}, {"source_kind", "upload"}, {"upload_status", status}});
}

// The engine calls a test hands a session in place of the studio actions: each call is recorded, may
// report progress, change the project's files (as an action would), wait for the test, and fail.
class FakeActions {
public:
    struct Call {
        std::string action;
        JSON payload;
    };

    // What a call does on its worker thread before it returns; may throw as an action fails.
    std::function<void(const StudioSession::ActionRequest&, const StudioActions::Progress&)> body;
    // Calls wait here until release() when held.
    bool held = false;

    [[nodiscard]] StudioSession::ActionCall call()
    {
        return [state = state_, body = body, held = held](const StudioSession::ActionRequest& request,
                                                          const StudioActions::Progress& progress) {
            {
                const std::lock_guard lock(state->mutex);
                state->calls.push_back({request.action, request.payload});
            }
            if (held)
                testing::passGate(state->gate);
            if (body)
                body(request, progress);
        };
    }
    void release() { state_->gate.release(); }
    [[nodiscard]] std::vector<Call> calls() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->calls;
    }

private:
    // Shared with the calls, which may outlive this value's test (a session let go mid-action).
    struct State {
        std::mutex mutex;
        std::vector<Call> calls;
        QSemaphore gate;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Waits until the session's job is no longer busy (an action, the migration at opening).
inline bool waitUntilIdle(const StudioSession& session, int milliseconds = 60000)
{
    return QTest::qWaitFor([&] { return !session.job().busy; }, milliseconds);
}

// Waits until every task of the pool has ended and the GUI thread has handled what they sent.
inline void settle()
{
    testing::waitForPool();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace rirazovar::testing

namespace rirazovar {

// How QCOMPARE prints the session's values when they differ.
inline char* toString(const StudioSession::Job& job)
{
    return QTest::toString(QStringLiteral("{busy %1, \"%2\", error %3, action %4}")
                               .arg(job.busy ? "true" : "false", job.message, job.error.value_or("none"),
                                    job.action.value_or("none")));
}

inline char* toString(const std::optional<StudioSession::Notice>& notice)
{
    if (!notice)
        return qstrdup("no notice");
    return QTest::toString(QStringLiteral("{\"%1\", %2}").arg(notice->text, notice->isError ? "error" : "no error"));
}

}  // namespace rirazovar
