#pragma once
// What the tests of the session's print job and print orders share: sessions opened while a PrintWorld
// lives get a real print worker whose preparation is a fake (it waits while the world holds it) and
// whose render writes a small print, or renders as a project's worker does when the world asks for it
// (a render may be held too); the computer's sleep is held by a recording inhibitor, and the shop's
// calls are the test's own.
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/base/sleep_inhibitor.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/print/print_worker.h"
#include "engine/project/poster_settings.h"
#include "engine/project/project_store.h"
#include "tests/support/app/recording_inhibitor.h"
#include "tests/support/bounded_wait.h"

namespace rirazovar::testing {

class PrintWorld {
public:
    PrintWorld() : savedFactory_(StudioSession::printWorkerFactory()), savedInhibitor_(SleepInhibitor::shared())
    {
        SleepInhibitor::shared() = inhibitor;
        StudioSession::printWorkerFactory() = [state = state_](const ProjectStore& store,
                                                              const std::filesystem::path& assets) {
            return state->noWorker ? nullptr : makeWorker(state, store, assets);
        };
    }
    ~PrintWorld()
    {
        release();
        StudioSession::printWorkerFactory() = savedFactory_;
        SleepInhibitor::shared() = savedInhibitor_;
        StudioSession::registerShop({}, {});
    }
    PrintWorld(const PrintWorld&) = delete;
    PrintWorld& operator=(const PrintWorld&) = delete;

    std::shared_ptr<RecordingInhibitor> inhibitor = std::make_shared<RecordingInhibitor>();

    // Sessions opened from now on get no worker at all.
    void withoutWorker() { state_->noWorker = true; }
    // Preparations wait (ticking, so that a pause or stop ends them) until released.
    void hold() { state_->held = true; }
    void release()
    {
        state_->held = false;
        state_->rendersHeld = false;
    }
    [[nodiscard]] int renders() const { return state_->renders.load(); }
    // Sessions opened from now on render their prints as a project's worker does
    // (StudioSession::printRender: the whole print at the paper's size, from the project's print tiles).
    void renderAsTheProject() { state_->projectRender = true; }
    // Renders wait before they begin until released (release() lets them go too).
    void holdRenders() { state_->rendersHeld = true; }
    void releaseRenders() { state_->rendersHeld = false; }
    // Waits until a render waits for its release.
    [[nodiscard]] bool renderHeld() const
    {
        return QTest::qWaitFor([state = state_] { return state->renderWaiting.load(); }, 60000);
    }

private:
    struct State {
        std::atomic<bool> noWorker = false;
        std::atomic<bool> held = false;
        std::atomic<bool> projectRender = false;
        std::atomic<bool> rendersHeld = false;
        std::atomic<bool> renderWaiting = false;
        std::atomic<int> renders = 0;
    };

    static std::shared_ptr<PrintWorker> makeWorker(const std::shared_ptr<State>& state, const ProjectStore& store,
                                                   const std::filesystem::path& assets)
    {
        const bool asTheProject = state->projectRender;
        PrintWorker::Render render = asTheProject ? PrintWorker::Render(StudioSession::printRender(store, assets))
                                                  : smallPrint(store);
        auto worker = PrintWorker::create(
            store.data(), store.output(),
            [state](const JSON& photo, const JSON&, const OriginalExporter::Tick& tick) {
                // Held until released; a test that never releases lets it go after the longest wait.
                (void)testing::waitUntil([&] {
                    tick();
                    return !state->held;
                });
                return JSON::object({{"warning", JSON()}, {"bytes", JSON(1000)}, {"source_kind", memberOrNull(photo, "source_kind")}});
            },
            [state, render](const JSON& manifest, const JSON& layout, const std::string& run) {
                ++state->renders;
                state->renderWaiting = true;
                (void)testing::waitUntil([&] { return !state->rendersHeld; });
                state->renderWaiting = false;
                return render(manifest, layout, run);
            },
            [store] { return JSON::parseFile(store.output() / "current.json"); });
        if (!asTheProject)
            worker->setPaperPixels([](const std::string&) { return Engine::Size{60, 40}; });
        worker->setRetryDelay([](std::int64_t) { return 0.02; });
        return worker;
    }

    // Writes a small print of the layout's paper and gives the layout as the print's.
    static PrintWorker::Render smallPrint(const ProjectStore& store)
    {
        return [store](const JSON&, const JSON& layout, const std::string& run) {
            std::string paper = stringMember(layout, "paper").value_or("A2");
            for (char& c : paper)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string name = "print-" + paper + ".png";
            const bool portrait = Engine::isPortrait(layout);
            const std::int64_t width = portrait ? 40 : 60, height = portrait ? 60 : 40;
            ImageFiles::save(PillowImage(width, height, 3, std::vector<std::uint8_t>(width * height * 3, 180)),
                             store.output() / run / name);
            JSON result = layout;
            result.set("id", run);
            result.set("print", "/output/" + run + "/" + name);
            return result;
        };
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    StudioSession::PrintWorkerFactory savedFactory_;
    std::shared_ptr<SleepInhibitor> savedInhibitor_;
};

// The status of a job state; "(no job)" without one.
inline std::string statusOf(const std::optional<JSON>& state)
{
    return state ? stringMember(*state, "status").value_or("(no status)") : "(no job)";
}

// Waits until the session's print job has that status.
inline bool printJobReaches(const StudioSession& session, const std::string& status, int milliseconds = 20000)
{
    return QTest::qWaitFor([&] { return statusOf(session.printJob()) == status; }, milliseconds);
}

// A partner export that writes a small file into the layout's run folder, as the real one names it, and
// counts how many run at once. The file names the poster it was made of: its background, else "plain".
struct FakePartnerExport {
    std::shared_ptr<std::atomic<int>> running = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> most = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::chrono::milliseconds duration{0};

    [[nodiscard]] StudioSession::PartnerExport call() const
    {
        return [running = running, most = most, calls = calls, duration = duration](
                   const JSON& layout, const std::filesystem::path& output, const JSON&, const std::string& profile) {
            ++*calls;
            const int now = ++*running;
            for (int seen = most->load(); now > seen && !most->compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(duration);
            const std::string run = stringMember(layout, "id").value_or("none");
            const std::string name = "poster-" + profile + ".pdf";
            std::filesystem::create_directories(output / run);
            JSON::object({{"pdf", "%PDF-1.4 " + profile},
                          {"poster", stringMember(layout, "background").value_or("plain")}})
                .writePythonFile(output / run / name);
            --*running;
            return JSON::object({{"partner_pdf", "/output/" + run + "/" + name},
                                 {"partner_pdf_report", JSON::object({{"bytes", JSON(20)}})}});
        };
    }
};

}  // namespace rirazovar::testing
