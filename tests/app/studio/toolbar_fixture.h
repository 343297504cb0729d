#pragma once
// What the toolbar's and the composition sheets' tests share: an open project's window whose engine calls
// are recorded (or carried out by the real engine), whose show commands record what they were asked,
// and whose save panel records the names it was offered; and ICU's locale and time zone set for a test.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/session/studio_session.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_toolbar.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/icu_defaults.h"

namespace rirazovar::testing {

struct ToolbarStudio {
    struct Options {
        JourneyStep step = JourneyStep::mosaic;
        // The shows' commands are given (the application fills them once the shows exist).
        bool shows = true;
        // The session's actions are the engine's own, not recorded.
        bool realEngine = false;
    };

    explicit ToolbarStudio(const SessionProject& project) : ToolbarStudio(project, Options{}) {}
    ToolbarStudio(const SessionProject& project, Options options)
        : session(project.root(), options.realEngine ? StudioSession::studioActionsCall() : actions.call())
    {
        session.setStep(options.step);
        session.savePanel = [this](const QString& name, std::function<void(std::optional<std::filesystem::path>)> answer) {
            offeredNames.push_back(name);
            answer(std::nullopt);
        };
        StudioViews views;
        if (options.shows) {
            views.openShow = [this](const std::filesystem::path& folder) { shownProjects.push_back(folder); };
            views.saveShowPackage = [this](StudioSession& asked) { packagesFor.push_back(&asked); };
        }
        view = new NativeStudioView(session, std::move(views));
        top.reset(view);
    }
    ~ToolbarStudio()
    {
        top.reset();
        settle();
    }

    void show(int width = 1440)
    {
        top->resize(width, 800);
        top->show();
        QCoreApplication::processEvents();
        settleView();
    }
    // Lets the window react to what the session published.
    void settleView() const
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }
    [[nodiscard]] StudioToolbar& toolbar() const { return view->toolbar(); }
    [[nodiscard]] StudioSheet* sheet(NativeStudioView::Sheet which) const { return view->sheet(which); }

    FakeActions actions;
    StudioSession session;
    std::unique_ptr<QWidget> top;
    NativeStudioView* view = nullptr;
    std::vector<std::filesystem::path> shownProjects;
    std::vector<StudioSession*> packagesFor;
    std::vector<QString> offeredNames;
};

// A job that runs: what the session publishes while the engine renders.
inline const StudioSession::Job busyJob{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")};

// A composition summary as the session publishes it.
inline JSON compositionRecord(const std::string& id, const std::string& name)
{
    return JSON::object({{"id", id},
                         {"name", name},
                         {"created_at", "2024-05-01T09:30:00+00:00"},
                         {"preview", "/output/compositions/" + id + "/preview.jpg"},
                         {"paper", "A2"},
                         {"count", JSON::fromInt(240)},
                         {"source_id", "r0"}});
}

}  // namespace rirazovar::testing
