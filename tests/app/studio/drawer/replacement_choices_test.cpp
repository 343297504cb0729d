#include "app/studio/drawer/replacement_choices.h"

#include <QTest>
#include <QVBoxLayout>
#include <fstream>
#include <functional>

#include "app/base/plain_tooltip.h"
#include "app/studio/drawer/replacement_drawer.h"
#include "engine/core/subject.h"
#include "tests/app/studio/drawer/drawer_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using testing::DrawerProject;
using testing::FakeActions;
using Job = StudioSession::Job;

namespace {

std::string choicesText(const JSON& value) { return value.pythonFileText(); }

// The manifest and the poster's settings as the fixture wrote them, put back at the end.
struct Restored {
    const DrawerProject& project;
    JSON manifest;
    std::string settings;
    explicit Restored(const DrawerProject& project)
        : project(project), manifest(project.store().rawManifest()), settings(testing::readText(settingsFile()))
    {
    }
    ~Restored()
    {
        manifest.writePythonFile(project.store().data() / "manifest.json");
        std::ofstream(settingsFile(), std::ios::binary | std::ios::trunc) << settings;
    }
    [[nodiscard]] std::filesystem::path settingsFile() const { return project.store().data() / "project.json"; }
};

}  // namespace

class ReplacementChoicesTest : public QObject, testing::DrawerTests {
    Q_OBJECT

private slots:
    void initTestCase() { beginClass(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endClass(); }

    void theRemoveWordingFollowsTheSubject()
    {
        const DrawerProject& project = *project_;
        const Restored restored(project);
        const QString notBelonging = QStringLiteral("Doesn’t belong here? Remove from project");
        const struct Case {
            const char* name;
            std::optional<JSON> subject;
            std::string posterName;
            QString wording;
        } cases[] = {
            {"a person", Subject(Subject::Person{"uuid-anna"}).json(), "Anna", QStringLiteral("Not Anna? Remove from project")},
            {"a person without a name", Subject(Subject::Person{"uuid-anna"}).json(), "",
             QStringLiteral("Not this person? Remove from project")},
            {"several people", Subject(Subject::People{{"uuid-a", "uuid-b"}, false}).json(), "Anna & Ben",
             QStringLiteral("Not Anna & Ben? Remove from project")},
            {"an album", Subject(Subject::Album{"uuid-album", "Summer"}).json(), "Summer", notBelonging},
            {"an event", Subject(Subject::Event{"uuid-trip", "trip", "Rome", std::nullopt, std::nullopt}).json(), "Rome",
             notBelonging},
            {"a search", Subject(Subject::Search{"beach", "Beach", {"photo-00"}}).json(), "Beach", notBelonging},
            {"no readable subject", JSON("album"), "Anna", QStringLiteral("Not Anna? Remove from project")},
            {"no subject at all", std::nullopt, "Anna", QStringLiteral("Not Anna? Remove from project")},
        };
        for (const Case& c : cases) {
            JSON manifest = restored.manifest;
            if (c.subject)
                manifest.set("subject", *c.subject);
            manifest.writePythonFile(project.store().data() / "manifest.json");
            project.writeSettings(JSON::object({{"display_name", c.posterName}, {"typography", "studio"}}));
            FakeActions engine;
            StudioSession session(project.root(), engine.call());
            testing::settleViews();
            QVERIFY2(removeWording(session) == c.wording, qPrintable(QStringLiteral("%1: %2").arg(c.name, removeWording(session))));

            // The drawer's remove link says the same for a tile and for a photo under review.
            ReplacementDrawer drawer(session);
            drawer.resize(340, 1100);
            drawer.show();
            session.selectTile(1);
            testing::settleViews();
            QVERIFY2(drawer.tileActions().removeLink().text() == c.wording, c.name);
            session.focus("photo-14");
            testing::settleViews();
            QVERIFY2(drawer.reviewRemoveLink().text() == c.wording, c.name);
        }
    }

    void theRemoveButtonSitsOnItsThumbnailAndRemovesItsPhoto()
    {
        const DrawerProject& project = *project_;
        FakeActions engine;
        StudioSession session(project.root(), engine.call());
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        const struct Case {
            const char* id;
            QString accessibleName;
        } cases[] = {
            {"up-staged-1", QStringLiteral("Remove Beach day.jpg from project")},
            // A file name is a name, never markup.
            {"up-staged-2", QStringLiteral("Remove Grandma’s <b>garden</b>.heic from project")},
            {"photo-12", QStringLiteral("Remove photo from project")},
            {"no-such-photo", QStringLiteral("Remove photo from project")},
        };
        std::vector<RemoveButton*> buttons;
        for (const Case& c : cases) {
            auto* thumbnail = new QWidget(&window);
            thumbnail->setFixedSize(80, 80);
            column->addWidget(thumbnail);
            buttons.push_back(new RemoveButton(session, c.id, thumbnail));
        }
        window.show();
        testing::settleViews();
        for (std::size_t index = 0; index < std::size(cases); ++index) {
            RemoveButton& button = *buttons[index];
            QVERIFY2(button.accessibleName() == cases[index].accessibleName, cases[index].id);
            QCOMPARE(button.toolTip(), plainToolTip(QStringLiteral("Not Anna? Remove from project")));
            // In the thumbnail's top-trailing corner.
            QCOMPARE(button.geometry(), QRect(80 - RemoveButton::side, 0, RemoveButton::side, RemoveButton::side));
        }
        // In a right-to-left layout the trailing corner is the left one.
        buttons[0]->parentWidget()->setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(buttons[0]->pos(), QPoint(0, 0));

        // Disabled while an edit runs or the print worker renders.
        session.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("replace")});
        QVERIFY(!buttons[2]->isEnabled());
        session.setJob(Job{});
        session.setPrintJob(JSON::object({{"status", "rendering"}}));
        QVERIFY(!buttons[2]->isEnabled());
        session.setPrintJob(std::nullopt);
        QVERIFY(buttons[2]->isEnabled());

        buttons[2]->click();
        QVERIFY(testing::waitUntilIdle(session));
        QCOMPARE(engine.calls().size(), std::size_t{1});
        QCOMPARE(engine.calls()[0].action, std::string("remove-photo"));
        QCOMPARE(choicesText(engine.calls()[0].payload), choicesText(JSON::object({{"id", "photo-12"}, {"layout_id", "layout-1"}})));
        QCOMPARE(session.notice()->text, QStringLiteral("Removed 1 photo."));
    }
};

RIRAZOVAR_QT_TEST(ReplacementChoicesTest)

}  // namespace rirazovar

#include "replacement_choices_test.moc"
