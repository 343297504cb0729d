#include "app/studio/drawer/replacement_drawer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "app/base/plain_tooltip.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/studio/drawer/favorite_badge.h"
#include "app/studio/drawer/lazy_grid.h"
#include "app/studio/drawer/photo_date_text.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/drawer/replacement_choices.h"
#include "app/studio/drawer/selection_panel.h"
#include "app/studio/drawer/suggestions_model.h"
#include "app/studio/photo_file.h"
#include "app/studio/placeholder.h"
#include "engine/core/json_members.h"
#include "tests/app/studio/drawer/drawer_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::Drawer;
using testing::DrawerProject;
using testing::FakeActions;
using Form = ReplacementDrawer::Form;
using Job = StudioSession::Job;

namespace {

std::string drawerText(const JSON& value) { return value.pythonFileText(); }

QString dateOf(const DrawerProject& project, const std::string& id)
{
    const JSON manifest = project.store().rawManifest();
    for (const JSON& photo : arrayMember(manifest, "photos"))
        if (stringMember(photo, "id") == id)
            return photoDateText(photo);
    return {};
}

}  // namespace

class ReplacementDrawerTest : public QObject, testing::DrawerTests {
    Q_OBJECT

private slots:
    void initTestCase() { beginClass(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endClass(); }

    void showsTheFormForTheFocus()
    {
        const DrawerProject& project = *project_;
        const QString favourite = QStringLiteral("♥ Favorite · mosaic crop");
        const QString crop = QStringLiteral("Vizuvo crop");
        const struct Case {
            const char* name;
            std::function<void(StudioSession&)> focus;
            Form form;
            QString page;
            QString title;
            QString left;
            QString right;
            QStringList parts;
        } cases[] = {
            {"nothing in focus", [](StudioSession&) {}, Form::placeholder, "placeholder", {}, {}, {}, {}},
            {"a tile", [](StudioSession& s) { s.selectTile(2); }, Form::tile, "photo", dateOf(project, "photo-02"),
             "Photo 3 of 13", crop, {"cropToggle", "qualityNote", "tileSection"}},
            {"a favourite's tile", [](StudioSession& s) { s.selectTile(5); }, Form::tile, "photo", dateOf(project, "photo-05"),
             "Photo 6 of 13", favourite, {"cropToggle", "tileSection"}},
            {"a tile with a crop to check", [](StudioSession& s) { s.selectTile(3); }, Form::tile, "photo",
             dateOf(project, "photo-03"), "Photo 4 of 13", crop, {"cropToggle", "cropCheck", "tileSection"}},
            {"an upload in a tile shows the tile", [](StudioSession& s) { s.selectTile(12); }, Form::tile, "photo",
             dateOf(project, "up-used"), "Photo 13 of 13", crop, {"cropToggle", "tileSection"}},
            {"two selected photos beat a selected tile",
             [](StudioSession& s) {
                 s.selectTile(2);
                 s.setSelection({"photo-12", "photo-13"});
             },
             Form::selectionPanel, "selection", {}, {}, {}, {}},
            {"one removed photo selected", [](StudioSession& s) { s.setSelection({"gone-1"}); }, Form::selectionPanel,
             "selection", {}, {}, {}, {}},
            {"one photo of the project selected", [](StudioSession& s) { s.setSelection({"photo-12"}); }, Form::placeholder,
             "placeholder", {}, {}, {}, {}},
            {"a photo under review", [](StudioSession& s) { s.focus("photo-14"); }, Form::review, "photo",
             dateOf(project, "photo-14"), dateOf(project, "photo-14"), crop, {"reviewSection"}},
            {"a friend's upload under review", [](StudioSession& s) { s.focus("up-staged-1"); }, Form::upload, "photo",
             "Beach day.jpg", dateOf(project, "up-staged-1"), "1200 × 800 preview", {"uploadSection"}},
            {"an upload kept for later", [](StudioSession& s) { s.focus("up-later-2"); }, Form::upload, "photo", "Snow.jpg",
             dateOf(project, "up-later-2"), "1200 × 800 preview", {"uploadSection"}},
            {"an unknown id", [](StudioSession& s) { s.setReviewingID("not-a-photo"); }, Form::placeholder, "placeholder", {},
             {}, {}, {}},
        };
        for (const Case& c : cases) {
            Drawer drawer(project);
            c.focus(drawer.session);
            drawer.settle();
            QVERIFY2(drawer.view->form() == c.form, c.name);
            QCOMPARE(ReplacementDrawer::formFor(drawer.session), c.form);
            QVERIFY2(drawer.shownPage() == c.page, qPrintable(QStringLiteral("%1: %2").arg(c.name, drawer.shownPage())));
            if (c.page != QStringLiteral("photo"))
                continue;
            QVERIFY2(drawer.view->title() == c.title, qPrintable(QStringLiteral("%1: %2").arg(c.name, drawer.view->title())));
            QVERIFY2(drawer.view->captionLeft() == c.left, c.name);
            QVERIFY2(drawer.view->captionRight() == c.right,
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, drawer.view->captionRight())));
            QVERIFY2(drawer.parts() == c.parts, qPrintable(QStringLiteral("%1: %2").arg(c.name, drawer.parts().join(','))));
        }
        // The placeholder's words.
        Drawer drawer(project);
        QCOMPARE(drawer.view->placeholder().title(), QStringLiteral("No photo selected"));
        QCOMPARE(drawer.view->placeholder().detail(), QStringLiteral("Click a photograph in the mosaic."));
    }

    void showsThePhotosDetails()
    {
        const DrawerProject& project = *project_;
        Drawer drawer(project);
        const auto file = [&](PhotoFile kind, const char* id) { return photoFile(drawer.session.store(), kind, id); };

        // A tile: its mosaic crop until the toggle shows the whole photograph.
        drawer.session.selectTile(2);
        drawer.settle();
        QCOMPARE(drawer.view->image().file(), file(PhotoFile::tile, "photo-02"));
        QCOMPARE(drawer.view->image().contentMode(), ProjectImage::ContentMode::fit);
        QCOMPARE(drawer.view->image().height(), 260);
        QCOMPARE(drawer.view->findChild<QLabel*>(QStringLiteral("qualityNote"))->text(),
                 QStringLiteral("Sharp · eyes open · smiling"));
        QCOMPARE(drawer.view->cropToggle().text(), QStringLiteral("View full photograph"));
        drawer.view->cropToggle().click();
        QVERIFY(drawer.view->showFull());
        QCOMPARE(drawer.view->image().file(), file(PhotoFile::preview, "photo-02"));
        QCOMPARE(drawer.view->captionRight(), QStringLiteral("1600 × 1000 preview"));
        QCOMPARE(drawer.view->cropToggle().text(), QStringLiteral("View mosaic crop"));
        drawer.view->cropToggle().click();
        QCOMPARE(drawer.view->image().file(), file(PhotoFile::tile, "photo-02"));
        QCOMPARE(drawer.view->captionRight(), QStringLiteral("Vizuvo crop"));

        // The crop checks: a photo whose faces did not match, a photo from a file.
        const auto cropCheck = [&] { return drawer.view->findChild<QWidget*>(QStringLiteral("cropCheck"))->findChild<QLabel*>()->text(); };
        drawer.session.selectTile(3);
        drawer.settle();
        QCOMPARE(cropCheck(), QStringLiteral("Check this crop: the face metadata did not match this preview."));
        project.setRecordMember("up-staged-2", "crop_needs_review", JSON(1));
        drawer.session.reload();
        drawer.session.focus("up-staged-2");
        drawer.settle();
        QVERIFY(drawer.parts().contains(QStringLiteral("cropCheck")));
        QCOMPARE(cropCheck(), QStringLiteral("Check this crop: photos from files start with a centered crop."));
        // An upload shows its whole photograph, without a toggle.
        QCOMPARE(drawer.view->image().file(), file(PhotoFile::preview, "up-staged-2"));
        QVERIFY(!drawer.view->cropToggle().isVisibleTo(drawer.view));

        // A file name is shown as written; an upload without a name or a preview size has the defaults.
        QCOMPARE(drawer.view->title(), QStringLiteral("Grandma’s <b>garden</b>.heic"));
        project.setRecordMember("up-staged-3", "filename", JSON(7));
        project.setRecordMember("up-staged-3", "preview_width", JSON("wide"));
        project.setRecordMember("up-staged-3", "preview_height", JSON());
        drawer.session.reload();
        drawer.session.focus("up-staged-3");
        drawer.settle();
        QCOMPARE(drawer.view->title(), QStringLiteral("Friend’s photo"));
        QCOMPARE(drawer.view->captionRight(), QStringLiteral("0 × 0 preview"));
        project.setRecordMember("up-staged-2", "crop_needs_review", JSON());
        project.setRecordMember("up-staged-3", "filename", JSON("IMG_2041.jpg"));
        project.setRecordMember("up-staged-3", "preview_width", JSON(1200));
        project.setRecordMember("up-staged-3", "preview_height", JSON(800));
    }

    void cutsALongTitleAndEscapesItsTooltip()
    {
        const DrawerProject& project = *project_;
        Drawer drawer(project, {300, 900});
        const std::string name = "A very long name of a photo a friend sent <b>bold</b> & more.jpg";
        project.setRecordMember("up-staged-1", "filename", JSON(name));
        drawer.session.reload();
        drawer.session.focus("up-staged-1");
        drawer.settle();
        QWidget* title = drawer.view->findChild<QWidget*>(QStringLiteral("drawerTitle"));
        QCOMPARE(drawer.view->title(), QString::fromStdString(name));
        QCOMPARE(title->accessibleName(), QString::fromStdString(name));
        QVERIFY(title->width() < title->sizeHint().width());
        QCOMPARE(title->toolTip(), plainToolTip(QString::fromStdString(name)));
        QVERIFY(title->toolTip().contains(QStringLiteral("&lt;b&gt;")));
        project.setRecordMember("up-staged-1", "filename", JSON("Beach day.jpg"));
    }

    void pagesThroughTheChoices()
    {
        const DrawerProject& project = *project_;
        const struct Case {
            std::size_t tiles;
            std::size_t candidates;
            std::vector<std::size_t> starts;
            std::vector<std::size_t> counts;
            bool otherChoices;
        } cases[] = {
            {12, 12, {0, 9, 6, 3, 0}, {9, 3, 6, 9, 9}, true},
            {14, 10, {0, 9, 8, 7, 6}, {9, 1, 2, 3, 4}, true},
            {15, 9, {0}, {9}, false},
            {23, 1, {0}, {1}, false},
            {24, 0, {0}, {0}, false},
        };
        for (const Case& c : cases) {
            project.setTileCount(c.tiles);
            Drawer drawer(project);
            drawer.session.selectTile(1);
            drawer.settle();
            const auto candidates = drawer.candidateIDs();
            QCOMPARE(candidates.size(), c.candidates);
            QCOMPARE(drawer.view->otherChoicesLink().isVisibleTo(drawer.view), c.otherChoices);
            for (std::size_t page = 0; page < c.starts.size(); ++page) {
                const QString name = QStringLiteral("%1 candidates, page %2").arg(c.candidates).arg(page);
                QVERIFY2(drawer.view->choicePage() == static_cast<std::int64_t>(page), qPrintable(name));
                const std::vector<std::string> expected(candidates.begin() + static_cast<std::ptrdiff_t>(c.starts[page]),
                                                        candidates.begin() + static_cast<std::ptrdiff_t>(c.starts[page] + c.counts[page]));
                QVERIFY2(drawer.shownChoiceIDs() == expected, qPrintable(name));
                QCOMPARE(drawer.view->choiceGrid().cellCount(), c.counts[page]);
                auto* first = qobject_cast<ChoiceButton*>(drawer.view->choiceGrid().cell(0));
                QVERIFY2(c.counts[page] == 0 || (first && first->photoID() == expected.front()), qPrintable(name));
                if (page + 1 < c.starts.size())
                    drawer.view->otherChoicesLink().click();
            }
            // No candidates: only the hint.
            const bool empty = c.candidates == 0;
            QCOMPARE(drawer.view->findChild<QLabel*>(QStringLiteral("noChoices"))->isVisibleTo(drawer.view), empty);
            QCOMPARE(drawer.view->choiceGrid().isVisibleTo(drawer.view), !empty);
        }
        project.setTileCount(12);

        const struct { std::int64_t page; std::size_t candidates; ChoicePage expected; } pages[] = {
            {0, 0, {0, 0}}, {3, 0, {0, 0}}, {0, 1, {0, 1}}, {5, 1, {0, 1}}, {0, 9, {0, 9}}, {1, 9, {0, 9}},
            {1, 10, {9, 1}}, {4, 10, {6, 4}}, {3, 12, {3, 9}}, {4, 12, {0, 9}}, {1, 30, {9, 9}}, {3, 30, {27, 3}},
        };
        for (const auto& p : pages)
            QVERIFY2(choicePageOf(p.page, p.candidates) == p.expected,
                     qPrintable(QStringLiteral("page %1 of %2").arg(p.page).arg(p.candidates)));
    }

    void anotherPhotoResetsThePageAndTheToggle()
    {
        Drawer drawer(*project_);
        drawer.session.selectTile(2);
        drawer.settle();
        drawer.view->showOtherChoices();
        drawer.view->setShowFull(true);
        // The same photo after the documents are read again keeps both.
        drawer.session.reload();
        drawer.settle();
        QCOMPARE(drawer.view->choicePage(), std::int64_t{1});
        QVERIFY(drawer.view->showFull());
        // Another tile: its crop and the first page.
        drawer.session.selectTile(4);
        drawer.settle();
        QCOMPARE(drawer.view->choicePage(), std::int64_t{0});
        QVERIFY(!drawer.view->showFull());
        QCOMPARE(drawer.view->cropToggle().text(), QStringLiteral("View full photograph"));
        // Also when the drawer closed in between.
        drawer.view->showOtherChoices();
        drawer.session.clearSelection();
        drawer.settle();
        drawer.session.selectTile(6);
        drawer.settle();
        QCOMPARE(drawer.view->choicePage(), std::int64_t{0});
    }

    void sendsTheChoicesAndTheTileActions()
    {
        const DrawerProject& project = *project_;
        Drawer drawer(project);
        drawer.session.selectTile(2);
        drawer.settle();
        drawer.view->showOtherChoices();
        drawer.settle();

        // Favourites come first among the candidates, the higher score first: photo-20, then photo-15.
        drawer.view->showOtherChoices();
        drawer.view->showOtherChoices();
        drawer.view->showOtherChoices();  // the fifth page starts at 0 again
        drawer.settle();
        auto* choice = qobject_cast<ChoiceButton*>(drawer.view->choiceGrid().cell(0));
        QVERIFY(choice);
        QCOMPARE(choice->photoID(), std::string("photo-20"));
        QVERIFY(choice->isFavorite());
        QVERIFY(choice->findChild<FavoriteBadge*>());
        QVERIFY(!qobject_cast<ChoiceButton*>(drawer.view->choiceGrid().cell(2))->findChild<FavoriteBadge*>());
        QCOMPARE(choice->toolTip(), QStringLiteral("Use the favorite photograph from %1").arg(dateOf(project, "photo-20")));
        QCOMPARE(choice->accessibleName(), QStringLiteral("Use favorite photograph from %1").arg(dateOf(project, "photo-20")));
        QCOMPARE(choice->image().file(), photoFile(drawer.session.store(), PhotoFile::thumb, "photo-20"));
        QCOMPARE(choice->image().contentMode(), ProjectImage::ContentMode::fill);
        QCOMPARE(choice->width(), choice->height());
        auto* plain = qobject_cast<ChoiceButton*>(drawer.view->choiceGrid().cell(2));
        QCOMPARE(plain->toolTip(), QStringLiteral("Use the photograph from %1").arg(dateOf(project, plain->photoID())));

        // A choice: "replace" with the photo; the tile's new photo shows with its crop and the first page.
        drawer.view->showOtherChoices();
        drawer.view->setShowFull(true);
        drawer.settle();
        auto* onSecondPage = qobject_cast<ChoiceButton*>(drawer.view->choiceGrid().cell(0));
        const std::string chosen = onSecondPage->photoID();
        drawer.press(*onSecondPage);
        QCOMPARE(drawer.engine.calls().size(), std::size_t{1});
        QCOMPARE(drawer.engine.calls()[0].action, std::string("replace"));
        QCOMPARE(drawerText(drawer.engine.calls()[0].payload),
                 drawerText(JSON::object({{"slot", 2}, {"layout_id", "layout-1"}, {"replacement", chosen}})));
        QCOMPARE(drawer.session.focusedPhotoID(), std::optional<std::string>(chosen));
        QCOMPARE(drawer.view->choicePage(), std::int64_t{0});
        QVERIFY(!drawer.view->showFull());
        QCOMPARE(drawer.view->image().file(), photoFile(drawer.session.store(), PhotoFile::tile, chosen));
        QCOMPARE(drawer.session.notice()->text, QStringLiteral("Replaced"));

        // The best unused photo: the engine chooses, so no "replacement".
        TileActions& actions = drawer.view->tileActions();
        QCOMPARE(actions.swapButton().toolTip(),
                 QStringLiteral("An unused photograph, Favorites first. Only this tile changes; Undo brings it back."));
        drawer.press(actions.swapButton());
        QCOMPARE(drawer.engine.calls()[1].action, std::string("replace"));
        QCOMPARE(drawerText(drawer.engine.calls()[1].payload), drawerText(JSON::object({{"slot", 2}, {"layout_id", "layout-1"}})));

        // The tile's photo removed from the project.
        QCOMPARE(actions.removeLink().toolTip(),
                 QStringLiteral("Removes this photo from the project only. Apple Photos stays untouched."));
        drawer.press(actions.removeLink());
        QCOMPARE(drawer.engine.calls()[2].action, std::string("remove-photo"));
        QCOMPARE(drawerText(drawer.engine.calls()[2].payload), drawerText(JSON::object({{"id", chosen}, {"layout_id", "layout-1"}})));

        // A photo from a file: the dialog for one file opens; closing it does nothing.
        actions.fileButton().click();
        QFileDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                dialog = found;
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->reject();
        drawer.settle();
        QCOMPARE(drawer.engine.calls().size(), std::size_t{3});

        // A photo under review that lies in no tile: its removal alone, without a tooltip.
        drawer.session.focus("photo-16");
        drawer.settle();
        RemoveLink& remove = drawer.view->reviewRemoveLink();
        QVERIFY(remove.toolTip().isEmpty());
        drawer.press(remove);
        QCOMPARE(drawerText(drawer.engine.calls()[3].payload), drawerText(JSON::object({{"id", "photo-16"}, {"layout_id", "layout-1"}})));
        project.setTileCount(12);
    }

    void placesAndStepsThroughUploads()
    {
        const DrawerProject& project = *project_;
        Drawer drawer(project);
        UploadPlacement& placement = drawer.view->uploadPlacement();

        // To review: "Keep for later".
        drawer.session.focus("up-staged-2");
        drawer.settle();
        QCOMPARE(placement.placementButton().text(), QStringLiteral("Keep for later"));
        drawer.press(placement.placementButton());
        QCOMPARE(drawer.engine.calls()[0].action, std::string("stage-photo"));
        QCOMPARE(drawerText(drawer.engine.calls()[0].payload), drawerText(JSON::object({{"id", "up-staged-2"}, {"status", "later"}})));
        // Kept for later: "Move to To review".
        drawer.session.focus("up-later-1");
        drawer.settle();
        QCOMPARE(placement.placementButton().text(), QStringLiteral("Move to To review"));
        drawer.press(placement.placementButton());
        QCOMPARE(drawerText(drawer.engine.calls()[1].payload), drawerText(JSON::object({{"id", "up-later-1"}, {"status", "staged"}})));

        // Stepping wraps at both ends of the group.
        const struct { const char* from; int step; const char* to; } steps[] = {
            {"up-staged-3", 1, "up-staged-1"}, {"up-staged-1", -1, "up-staged-3"}, {"up-staged-1", 1, "up-staged-2"},
            {"up-later-2", 1, "up-later-1"},   {"up-later-1", -1, "up-later-2"},
        };
        for (const auto& s : steps) {
            drawer.session.focus(s.from);
            drawer.settle();
            drawer.press(s.step > 0 ? placement.nextButton() : placement.previousButton());
            QVERIFY2(drawer.session.reviewingID() == std::optional<std::string>(s.to), s.from);
            QCOMPARE(drawer.view->form(), Form::upload);
        }
        QCOMPARE(placement.previousButton().text(), QStringLiteral("← Previous"));
        QCOMPARE(placement.nextButton().text(), QStringLiteral("Next →"));

        // A group of one: the same upload stays.
        project.setRecordMember("up-later-2", "upload_status", JSON("staged"));
        drawer.session.reload();
        drawer.session.focus("up-later-1");
        drawer.settle();
        for (QPushButton* button : {&placement.nextButton(), &placement.previousButton()}) {
            drawer.press(*button);
            QCOMPARE(drawer.session.reviewingID(), std::optional<std::string>("up-later-1"));
        }
        project.setRecordMember("up-later-2", "upload_status", JSON("later"));
        drawer.session.reload();

        // Straight onto the mosaic: the upload waits for a tile, the drawer closes.
        drawer.session.focus("up-staged-1");
        drawer.settle();
        drawer.press(placement.chooseButton());
        QCOMPARE(drawer.session.swapIncoming(), std::optional<std::string>("up-staged-1"));
        QCOMPARE(drawer.session.requestedTab(), std::optional<QString>("mosaic"));
        QCOMPARE(drawer.view->form(), Form::placeholder);
        QCOMPARE(drawer.engine.calls().size(), std::size_t{2});
    }

    void whileAJobRunsOnlyTheReviewStepsStayEnabled()
    {
        Drawer drawer(*project_);
        const struct {
            const char* name;
            std::function<void(StudioSession&)> busy;
        } reasons[] = {
            {"an edit runs", [](StudioSession& s) { s.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("replace")}); }},
            {"the print worker renders", [](StudioSession& s) { s.setPrintJob(JSON::object({{"status", "rendering"}})); }},
        };
        for (const auto& reason : reasons) {
            drawer.session.setJob(Job{});
            drawer.session.setPrintJob(std::nullopt);
            drawer.session.selectTile(2);
            drawer.settle();
            reason.busy(drawer.session);
            drawer.settle();
            TileActions& actions = drawer.view->tileActions();
            QVERIFY2(!drawer.view->choiceGrid().cell(0)->isEnabled(), reason.name);
            QVERIFY2(!actions.swapButton().isEnabled() && !actions.fileButton().isEnabled() && !actions.removeLink().isEnabled(),
                     reason.name);
            // What only moves the view stays.
            QVERIFY2(drawer.view->closeButton().isEnabled() && drawer.view->cropToggle().isEnabled() &&
                         drawer.view->otherChoicesLink().isEnabled(),
                     reason.name);

            drawer.session.setJob(Job{});
            drawer.session.setPrintJob(std::nullopt);
            drawer.session.focus("photo-14");
            reason.busy(drawer.session);
            drawer.settle();
            QVERIFY2(!drawer.view->reviewRemoveLink().isEnabled(), reason.name);

            drawer.session.setJob(Job{});
            drawer.session.setPrintJob(std::nullopt);
            drawer.session.focus("up-staged-1");
            reason.busy(drawer.session);
            drawer.settle();
            UploadPlacement& placement = drawer.view->uploadPlacement();
            QVERIFY2(!placement.chooseButton().isEnabled() && !placement.placementButton().isEnabled(), reason.name);
            QVERIFY2(placement.previousButton().isEnabled() && placement.nextButton().isEnabled(), reason.name);
            // They stay enabled, but the review stays where it is.
            placement.nextButton().click();
            QCOMPARE(drawer.session.reviewingID(), std::optional<std::string>("up-staged-1"));
        }
        drawer.session.setJob(Job{});
        drawer.session.setPrintJob(std::nullopt);
        QVERIFY(drawer.engine.calls().empty());
    }

    void clearsTheSuggestionsWhenNoUploadShows()
    {
        const DrawerProject& project = *project_;
        Drawer drawer(project);
        SuggestionsModel& suggestions = drawer.view->suggestions();
        QCOMPARE(drawer.view->suggestionsKey(), std::optional<QString>());

        drawer.session.focus("up-staged-1");
        drawer.settle();
        QCOMPARE(drawer.view->suggestionsKey(), std::optional<QString>("up-staged-1:layout-1:true"));
        QVERIFY(suggestions.searching());
        const std::int64_t first = suggestions.request();
        // The same key starts nothing new.
        drawer.session.reload();
        drawer.view->sync();
        QCOMPARE(suggestions.request(), first);
        // A new layout: a fresh search for the same upload.
        project.setCurrentMember("id", JSON("layout-2"));
        drawer.session.reload();
        drawer.settle();
        QCOMPARE(drawer.view->suggestionsKey(), std::optional<QString>("up-staged-1:layout-2:true"));
        QCOMPARE(suggestions.request(), first + 1);
        QVERIFY(suggestions.searching());
        project.setCurrentMember("id", JSON(DrawerProject::layoutID));
        drawer.session.reload();
        drawer.settle();

        // Each way of no longer showing the upload clears the suggestions.
        const struct {
            const char* name;
            std::function<void(Drawer&)> leave;
            std::optional<QString> key;
        } ways[] = {
            {"a tile", [](Drawer& d) { d.session.selectTile(2); }, QStringLiteral("photo-02:layout-1:false")},
            {"a photo under review", [](Drawer& d) { d.session.focus("photo-14"); }, QStringLiteral("photo-14:layout-1:false")},
            {"the selection panel", [](Drawer& d) { d.session.setSelection({"photo-12", "photo-13"}); }, std::nullopt},
            {"nothing in focus", [](Drawer& d) { d.session.clearSelection(); }, std::nullopt},
            {"the drawer hidden", [](Drawer& d) { d.view->hide(); }, std::nullopt},
        };
        for (const auto& way : ways) {
            drawer.view->show();
            drawer.session.clearSelection();
            drawer.session.focus("up-staged-2");
            drawer.settle();
            QVERIFY2(suggestions.searching(), way.name);
            way.leave(drawer);
            drawer.settle();
            QVERIFY2(!suggestions.searching(), way.name);
            QVERIFY2(suggestions.status().isEmpty(), way.name);
            QVERIFY2(drawer.view->suggestionsKey() == way.key, way.name);
        }
        // Shown again with the upload: the task starts again.
        drawer.session.focus("up-staged-2");
        drawer.view->show();
        drawer.settle();
        QVERIFY(suggestions.searching());
    }

    void escapeClosesThePhotoButNotTheSelection()
    {
        Drawer drawer(*project_);
        QWidget& window = *drawer.window;
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(drawer.view->closeButton().toolTip(), QStringLiteral("Close (Esc)"));

        drawer.session.selectTile(2);
        drawer.settle();
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_COMPARE(drawer.session.selectedSlot(), std::optional<std::int64_t>());
        drawer.settle();
        QCOMPARE(drawer.view->form(), Form::placeholder);

        // The selection panel leaves Escape to the poster canvas.
        drawer.session.setSelection({"photo-12", "photo-13"});
        drawer.settle();
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::qWait(150);
        QCOMPARE(drawer.session.selection().size(), std::size_t{2});
    }

    void screenshotsOfTheThreeFormsAndTheSelectionPanel()
    {
        installStudioPalette();
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            const QString appearance = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
            Drawer drawer(*project_, {340, 1180});
            drawer.window->setAutoFillBackground(true);
            const struct {
                const char* name;
                std::function<void(StudioSession&)> focus;
            } shots[] = {
                {"drawer-tile", [](StudioSession& s) { s.selectTile(3); }},
                {"drawer-review", [](StudioSession& s) { s.focus("photo-16"); }},
                {"drawer-upload", [](StudioSession& s) { s.focus("up-later-1"); }},
                {"drawer-selection",
                 [](StudioSession& s) {
                     s.setSelection({"photo-00", "photo-01", "photo-12", "photo-13", "photo-14", "gone-1", "left-1"});
                 }},
                {"drawer-nothing", [](StudioSession& s) { s.clearSelection(); }},
            };
            for (const auto& shot : shots) {
                drawer.session.clearSelection();
                shot.focus(drawer.session);
                drawer.settle();
                for (ProjectImage* image : drawer.view->findChildren<ProjectImage*>())
                    QTRY_VERIFY(!image->isLoading());
                drawer.settle();
                testing::saveScreenshot(*drawer.window, QString::fromLatin1(shot.name) + appearance);
            }
        }
        Appearance::shared().setOverride(false);
    }
};

RIRAZOVAR_QT_TEST(ReplacementDrawerTest)

}  // namespace rirazovar

#include "replacement_drawer_test.moc"
