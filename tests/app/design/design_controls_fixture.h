#pragma once
// What the design controls' tests share: the sidebar's project (a session over the project fixture,
// its actions recorded), the calls it sent as text, and an action held busy.
#include <QTest>
#include <string>
#include <vector>

#include "app/session/studio_session.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"

namespace rirazovar::testing {

// Every call sent, each as "<action> <canonical payload>".
inline std::vector<std::string> callTexts(const FakeActions& engine)
{
    std::vector<std::string> texts;
    for (const auto& call : engine.calls())
        texts.push_back(call.action + " " + call.payload.pythonCanonicalText());
    return texts;
}

// A project whose actions wait for release(), so that the session stays busy while a test looks.
struct HeldProject : SidebarProject {
    HeldProject() : SidebarProject(Options{{}, true}) {}

    // Starts an action that keeps the session busy until release.
    void makeBusy()
    {
        const auto before = engine.calls().size();
        session->run(QStringLiteral("render"), JSON::object({{"palette", JSON("white")}}));
        QVERIFY(session->job().busy);
        // The call is held once the engine has it.
        QTRY_COMPARE(engine.calls().size(), before + 1);
    }
    // Lets the held action end, and the one that follows it at once, and waits for both.
    void releaseTwice()
    {
        const auto before = engine.calls().size();
        engine.release();
        engine.release();
        QTRY_COMPARE(engine.calls().size(), before + 1);
        QVERIFY(waitUntilIdle(*session));
        settle();
    }
    // Lets the held action end and waits until the session is idle.
    void finish()
    {
        engine.release();
        QVERIFY(waitUntilIdle(*session));
        settle();
    }
};

}  // namespace rirazovar::testing
