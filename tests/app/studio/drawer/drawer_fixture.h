#pragma once
// The poster the drawer's tests look at: the layout "layout-1" with thirteen tiles (photo-00 … photo-11
// and the friend's upload "up-used"), twelve photos beside it (photo-12 … photo-23, favourites among
// them), friends' uploads in each group (three to review, two kept for later), a crop to check,
// two removed photos and two photos left out of the pool. Every photo has its mosaic crop, a
// landscape preview and a thumbnail, each in the photo's own colour. And the drawer over it in a
// window, its engine actions recorded and its suggestion index scripted.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/look/appearance.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/replacement_drawer.h"
#include "app/studio/drawer/suggestions_model.h"
#include "app/studio/drawer/selection_panel.h"
#include "app/studio/placeholder.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/studio/drawer/scripted_suggestions.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar::testing {

class DrawerProject : public SessionProject {
public:
    static constexpr const char* layoutID = "layout-1";

    DrawerProject()
    {
        std::int64_t colour = 0;
        for (const std::string& id : photoIDs())
            writeImages(id, colour++);
        for (const char* id : {"up-staged-1", "up-staged-2", "up-staged-3", "up-later-1", "up-later-2", "up-used", "gone-1",
                               "gone-2"})
            writeImages(id, colour++);
        std::filesystem::create_directories(outside() / "left");
        for (const char* id : {"left-1", "left-2"})
            writeJpeg(outside() / "left" / (std::string(id) + ".jpg"), ProjectFixture::tileImage(colour++, 96));

        const auto listed = arrayMember(manifest(), "photos");
        JSON::Array photos(listed.begin(), listed.end());
        for (JSON& photo : photos) {
            const std::string id = *stringMember(photo, "id");
            photo.set("preview_width", 1600);
            photo.set("preview_height", 1000);
            if (id == "photo-03")
                photo.set("crop_needs_review", true);
            if (id == "photo-02") {
                photo.set("judged", true);
                photo.set("blur", JSON::fromDouble(0.9));
                photo.set("eyes_open", true);
                photo.set("smile", true);
            }
        }
        photos.push_back(upload("up-staged-1", "staged", "Beach day.jpg"));
        photos.push_back(upload("up-staged-2", "staged", "Grandma’s <b>garden</b>.heic"));
        photos.push_back(upload("up-staged-3", "staged", "IMG_2041.jpg"));
        photos.push_back(upload("up-later-1", "later", "Birthday cake.png"));
        photos.push_back(upload("up-later-2", "later", "Snow.jpg"));
        photos.push_back(upload("up-used", "approved", "Wedding.jpg"));
        JSON manifest = store().rawManifest();
        manifest.set("photos", JSON(std::move(photos)));
        manifest.set("left_out",
                     JSON::array({JSON::object({{"id", "left-1"}, {"source_path", (outside() / "left" / "left-1.jpg").string()}}),
                                  JSON::object({{"id", "left-2"}, {"source_path", (outside() / "left" / "left-2.jpg").string()}})}));
        manifest.writePythonFile(store().data() / "manifest.json");
        removePhotos({"gone-1", "gone-2"});
        setTileCount(12);
        setCurrentMember("id", layoutID);
    }

    // The first `count` photos (photo-00 …) and "up-used" on the tiles, in that order; the other photos
    // are the replacement candidates.
    void setTileCount(std::size_t count) const
    {
        const std::vector<std::string> ids = photoIDs();
        std::vector<std::string> tiles(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count));
        tiles.push_back("up-used");
        setTiles(tiles);
    }

    // Sets a member of the manifest itself (its subject, its photos …).
    void setManifestMember(const std::string& key, JSON value) const
    {
        JSON manifest = store().rawManifest();
        manifest.set(key, std::move(value));
        manifest.writePythonFile(store().data() / "manifest.json");
    }

    // Changes one member of one photo record of the manifest as written.
    void setRecordMember(const std::string& id, const std::string& key, JSON value) const
    {
        JSON::Array photos;
        const JSON manifest = store().rawManifest();
        for (const JSON& photo : arrayMember(manifest, "photos")) {
            JSON changed = photo;
            if (stringMember(photo, "id") == id)
                changed.set(key, value);
            photos.push_back(std::move(changed));
        }
        setPhotos(std::move(photos));
    }

    static JSON upload(const std::string& id, const std::string& status, const std::string& filename)
    {
        JSON record = uploadRecord(id, status);
        record.set("filename", filename);
        record.set("date", "2024-06-01T10:00:00");
        record.set("preview_width", 1200);
        record.set("preview_height", 800);
        return record;
    }

private:
    void writeImages(const std::string& id, std::int64_t colour) const
    {
        for (const char* folder : {"tiles", "previews", "thumbs"})
            std::filesystem::create_directories(store().data() / folder);
        writeJpeg(store().data() / "tiles" / (id + ".jpg"), ProjectFixture::tileImage(colour, 96));
        writeJpeg(store().data() / "thumbs" / (id + ".jpg"), ProjectFixture::tileImage(colour, 96));
        // Previews are landscape: the full photograph is wider than its square crop.
        writeJpeg(store().data() / "previews" / (id + ".jpg"), ProjectFixture::tileImage(colour, 160).crop({0, 30, 160, 130}));
    }
};

// Lets queued work of the views run: their reactions to the session, and images read by the pool.
inline void settleViews()
{
    for (int round = 0; round < 3; ++round) {
        settle();
        QCoreApplication::processEvents();
    }
}

// What the engine does with "replace": the photo goes into the tile.
inline void actLikeTheEngine(const SessionProject& project, const StudioSession::ActionRequest& request)
{
    if (request.action != "replace" || !request.payload.find("replacement"))
        return;
    JSON layout = project.current();
    JSON::Array tiles(arrayMember(layout, "tiles").begin(), arrayMember(layout, "tiles").end());
    tiles[static_cast<std::size_t>(*request.payload["slot"]->asInt())].set("id", *request.payload["replacement"]);
    layout.set("tiles", JSON(std::move(tiles)));
    project.setCurrent(layout);
}

// A drawer in a window of the drawer column's ideal width, over a session of the project whose actions
// are recorded (and "replace" carried out).
struct Drawer {
    FakeActions engine;
    StudioSession session;
    // The suggestions of an upload: the index stays busy, and asks again only when the test says.
    ScriptedIndex suggestionIndex;
    ManualTimers suggestionTimers;
    std::unique_ptr<QWidget> window;
    ReplacementDrawer* view = nullptr;

    explicit Drawer(const DrawerProject& project, QSize size = {340, 1100})
        : engine(engineFor(project)), session(project.root(), engine.call()), window(std::make_unique<QWidget>())
    {
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new ReplacementDrawer(session, window.get());
        view->suggestions().search = suggestionIndex.search();
        view->suggestions().timers = suggestionTimers.source();
        suggestionIndex.answerFromNowOn(busyAnswer(12, 30));
        column->addWidget(view);
        window->resize(size);
        window->show();
        settleViews();
    }
    ~Drawer()
    {
        window.reset();
        settle();
    }

    static FakeActions engineFor(const DrawerProject& project)
    {
        FakeActions engine;
        engine.body = [&project](const StudioSession::ActionRequest& request, const auto&) { actLikeTheEngine(project, request); };
        return engine;
    }

    void settle() const { settleViews(); }

    // The parts of the photo view that show, by name.
    [[nodiscard]] QStringList parts() const
    {
        QStringList shown;
        for (const char* name : {"cropToggle", "cropCheck", "qualityNote", "tileSection", "reviewSection", "uploadSection"})
            if (auto* part = view->findChild<QWidget*>(QString::fromLatin1(name)); part && part->isVisibleTo(view))
                shown << QString::fromLatin1(name);
        return shown;
    }
    [[nodiscard]] QString shownPage() const
    {
        if (view->selectionPanel() && view->selectionPanel()->isVisibleTo(view))
            return QStringLiteral("selection");
        if (view->placeholder().isVisibleTo(view))
            return QStringLiteral("placeholder");
        return view->photoView().isVisibleTo(view) ? QStringLiteral("photo") : QString();
    }
    [[nodiscard]] std::vector<std::string> shownChoiceIDs() const
    {
        std::vector<std::string> ids;
        for (const JSON& choice : view->shownChoices())
            ids.push_back(stringMember(choice, "id").value_or(std::string()));
        return ids;
    }
    [[nodiscard]] std::vector<std::string> candidateIDs() const
    {
        std::vector<std::string> ids;
        for (const JSON& candidate : session.replacementCandidates())
            ids.push_back(stringMember(candidate, "id").value_or(std::string()));
        return ids;
    }
    // Clicks a button and waits for the action it started, if any, to end.
    void press(QAbstractButton& button) const
    {
        QVERIFY2(button.isVisibleTo(view), qPrintable(button.objectName()));
        QVERIFY2(button.isEnabled(), qPrintable(button.objectName()));
        button.click();
        QVERIFY(waitUntilIdle(session));
        settle();
    }
};

// What a drawer test class keeps: the poster, made once for the class and looked at in the light
// appearance, and a fresh home for each test. The class derives from QObject and this; its slots
// initTestCase, init, cleanup and cleanupTestCase call the four steps.
class DrawerTests {
protected:
    void beginClass()
    {
        Appearance::shared().setOverride(false);
        project_ = std::make_unique<DrawerProject>();
    }
    void beginTest() { home_ = std::make_unique<TemporaryHome>(); }
    void endTest()
    {
        home_.reset();
        settle();
    }
    void endClass()
    {
        project_.reset();
        Appearance::shared().setOverride(false);
    }

    std::unique_ptr<DrawerProject> project_;

private:
    std::unique_ptr<TemporaryHome> home_;
};

}  // namespace rirazovar::testing
