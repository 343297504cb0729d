#pragma once
// What the sidebar's tests share: an open project (the session's fixture, its actions recorded instead
// of carried out) in a home of its own, so that the studio preferences start empty, and a way to change
// its layout as an action would; a shop catalogue of the test's own.
#include <QLocale>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/base/paper_system.h"
#include "app/session/studio_session.h"
#include "engine/core/json.h"
#include "engine/print/catalog.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar::testing {

class SidebarProject {
public:
    struct Options {
        ProjectFixture::Setup setup;
        bool held = false;  // actions wait for release()
    };

    SidebarProject() : SidebarProject(Options{}) {}
    explicit SidebarProject(const Options& options) : project(options.setup)
    {
        engine.held = options.held;
        session = std::make_unique<StudioSession>(project.root(), engine.call());
    }
    ~SidebarProject()
    {
        // An action still held would keep a worker waiting for ever.
        if (session->job().busy)
            engine.release();
        waitUntilIdle(*session);
        settle();
    }

    // Changes members of the current layout (a null value removes the member) and reads it again.
    void setLayout(std::initializer_list<std::pair<std::string, JSON>> members)
    {
        JSON layout = project.current();
        for (const auto& [key, value] : members) {
            if (value.isNull())
                layout.remove(key);
            else
                layout.set(key, value);
        }
        project.setCurrent(layout);
        session->reload();
    }

    // The payload text of the last action sent, with its action; empty when none was.
    [[nodiscard]] std::string lastCall() const
    {
        const auto calls = engine.calls();
        if (calls.empty())
            return {};
        return calls.back().action + " " + calls.back().payload.pythonCanonicalText();
    }

    TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    std::unique_ptr<StudioSession> session;
};

// The shop's catalogue while the value lives (none for no catalogue), and centimetre paper for a user who
// has chosen no paper system; afterwards no catalogue, and the user's own measurement system.
class TestCatalogue {
public:
    explicit TestCatalogue(const char* document = nullptr)
    {
        Catalog::setRaw(document != nullptr ? std::optional<JSON>(JSON::parse(document)) : std::nullopt);
        PaperSystem::localeMeasurement = [] { return QLocale::MetricSystem; };
    }
    ~TestCatalogue()
    {
        Catalog::setRaw(std::nullopt);
        PaperSystem::localeMeasurement = measurement_;
    }
    TestCatalogue(const TestCatalogue&) = delete;
    TestCatalogue& operator=(const TestCatalogue&) = delete;

    // Prints in both systems, delivered to the Netherlands.
    static constexpr const char* bothSystems = R"({"countries": ["NL"], "print": {
        "sizes": ["A0", "70x100", "50x70", "US24x36", "US18x24", "US11x17"]}})";

private:
    std::function<QLocale::MeasurementSystem()> measurement_ = PaperSystem::localeMeasurement;
};

}  // namespace rirazovar::testing
