#include "app/studio/drawer/selection_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/look/studio_buttons.h"
#include "app/look/studio_label.h"
#include "app/studio/drawer/lazy_grid.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/photo_file.h"
#include "engine/core/json_members.h"
#include "tests/app/studio/drawer/drawer_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::DrawerProject;
using testing::FakeActions;
using Job = StudioSession::Job;
using PhotoIDs = StudioSession::PhotoIDs;

namespace {

std::string text(const JSON& value) { return value.pythonFileText(); }

// A panel in a window of the drawer column's ideal width over a session whose actions are recorded.
struct Panel {
    FakeActions engine;
    StudioSession session;
    std::unique_ptr<QWidget> window;
    SelectionPanel* view = nullptr;

    Panel(const DrawerProject& project, const PhotoIDs& selection)
        : session(project.root(), engine.call()), window(std::make_unique<QWidget>())
    {
        session.setSelection(selection);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new SelectionPanel(session, window.get());
        column->addWidget(view);
        window->resize(340, 1100);
        window->show();
        testing::settleViews();
    }
    ~Panel()
    {
        window.reset();
        testing::settle();
    }

    // The named parts of the panel that show.
    [[nodiscard]] QStringList parts() const
    {
        QStringList shown;
        for (const char* name : {"moreSelected", "mosaicCounts", "addSection", "removeSection", "restoreSection", "putBackSection"})
            if (auto* part = view->findChild<QWidget*>(QString::fromLatin1(name)); part && part->isVisibleTo(view))
                shown << QString::fromLatin1(name);
        return shown;
    }
    template <typename Widget = QWidget>
    [[nodiscard]] Widget* part(const char* name) const
    {
        return view->findChild<Widget*>(QString::fromLatin1(name));
    }
    [[nodiscard]] QString title() const { return part<StudioLabel>("selectionTitle")->plainText(); }
    void settle() const { testing::settleViews(); }
};

PhotoIDs numbered(const char* prefix, int from, int to)
{
    PhotoIDs ids;
    for (int index = from; index <= to; ++index)
        ids.insert(QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(index, 2, 10, QLatin1Char('0')).toStdString());
    return ids;
}

PhotoIDs joined(std::initializer_list<PhotoIDs> sets)
{
    PhotoIDs all;
    for (const PhotoIDs& set : sets)
        all.insert(set.begin(), set.end());
    return all;
}

}  // namespace

class SelectionPanelTest : public QObject, testing::DrawerTests {
    Q_OBJECT

private slots:
    void initTestCase() { beginClass(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endClass(); }

    void sortsTheSelectionAndShowsAGroupForEachKind()
    {
        const struct Case {
            const char* name;
            PhotoIDs selection;
            QString title;
            std::size_t thumbnails;
            QStringList parts;
            QString counts;
        } cases[] = {
            {"thirty photos", joined({numbered("photo-", 0, 23), {"up-staged-1", "up-staged-2", "up-staged-3", "up-later-1", "up-later-2", "up-used"}}),
             "30 photos selected", 24, {"moreSelected", "mosaicCounts", "addSection", "removeSection"},
             "13 in the mosaic · 17 not yet"},
            {"twenty-four photos", numbered("photo-", 0, 23), "24 photos selected", 24,
             {"mosaicCounts", "addSection", "removeSection"}, "12 in the mosaic · 12 not yet"},
            {"all in the mosaic", {"photo-00", "photo-01", "up-used"}, "3 photos selected", 3, {"mosaicCounts", "removeSection"},
             "3 in the mosaic · 0 not yet"},
            {"removed photos only", {"gone-1", "gone-2"}, "2 photos selected", 2, {"restoreSection"}, {}},
            {"left-out photos only", {"left-1", "left-2"}, "2 photos selected", 2, {"putBackSection"}, {}},
            {"every kind, and an id nobody knows", {"photo-00", "photo-12", "gone-2", "left-1", "nobody"}, "4 photos selected", 4,
             {"mosaicCounts", "addSection", "removeSection", "restoreSection", "putBackSection"}, "1 in the mosaic · 1 not yet"},
        };
        for (const Case& c : cases) {
            Panel panel(*project_, c.selection);
            QVERIFY2(panel.title() == c.title, qPrintable(QStringLiteral("%1: %2").arg(c.name, panel.title())));
            QVERIFY2(panel.view->thumbnailGrid().cellCount() == c.thumbnails, c.name);
            QVERIFY2(panel.parts() == c.parts, qPrintable(QStringLiteral("%1: %2").arg(c.name, panel.parts().join(','))));
            if (!c.counts.isEmpty())
                QVERIFY2(panel.part<QLabel>("mosaicCounts")->text() == c.counts, c.name);
        }

        // Thirty: the first 24 thumbnails, then how many more.
        Panel thirty(*project_, cases[0].selection);
        QCOMPARE(thirty.part<QLabel>("moreSelected")->text(), QStringLiteral("and 6 more"));
        QCOMPARE(thirty.view->thumbnailGrid().madeCount(), std::size_t{24});
        QCOMPARE(thirty.part<StudioFilledButton>("addToMosaic")->text(), QStringLiteral("Add 17 photos to the mosaic"));
        QCOMPARE(thirty.part<QPushButton>("removeSelected")->text(), QStringLiteral("Remove 30 photos"));
        QCOMPARE(thirty.part<QPushButton>("removeSelected")->toolTip(), QStringLiteral("Delete (Del)"));
    }

    void showsThePhotosInTheirOrderWithTheirFiles()
    {
        Panel panel(*project_, {"left-2", "gone-1", "photo-13", "photo-02"});
        const SelectionPanel::Selected& shown = panel.view->shown();
        QCOMPARE(shown.photos, (std::vector<std::string>{"photo-02", "photo-13"}));
        QCOMPARE(shown.removed, (std::vector<std::string>{"gone-1"}));
        QCOMPARE(shown.leftOut.size(), std::size_t{1});
        QCOMPARE(shown.notYet, std::size_t{1});
        const ProjectStore& store = panel.session.store();
        const std::vector<std::optional<std::filesystem::path>> files{
            photoFile(store, PhotoFile::thumb, "photo-02"), photoFile(store, PhotoFile::thumb, "photo-13"),
            photoFile(store, PhotoFile::thumb, "gone-1"), project_->outside() / "left" / "left-2.jpg"};
        QCOMPARE(SelectionPanel::thumbnails(panel.session, shown), files);
        for (std::size_t index = 0; index < files.size(); ++index) {
            QWidget* cell = panel.view->thumbnailGrid().cell(index);
            QVERIFY(cell);
            QCOMPARE(cell->findChild<ProjectImage*>()->file(), files[index]);
            QCOMPARE(cell->width(), cell->height());
            QVERIFY(cell->width() >= SelectionPanel::thumbnailMinimumWidth);
        }
        // A left-out record without a file shows the fill.
        JSON record = JSON::object({{"id", "left-3"}});
        SelectionPanel::Selected bare;
        bare.leftOut.push_back(record);
        QCOMPARE(SelectionPanel::thumbnails(panel.session, bare), (std::vector<std::optional<std::filesystem::path>>{std::nullopt}));
    }

    void sendsEachGroupsAction()
    {
        const DrawerProject& project = *project_;
        const PhotoIDs everything{"photo-00", "photo-12", "photo-13", "gone-1", "gone-2", "left-1", "nobody"};

        // Adding hands the whole selection over; only the project's photos no tile shows are added.
        {
            Panel panel(project, everything);
            panel.part<QAbstractButton>("addToMosaic")->click();
            QVERIFY(testing::waitUntilIdle(panel.session));
            QCOMPARE(panel.engine.calls().at(0).action, std::string("add-photos"));
            QCOMPARE(text(panel.engine.calls()[0].payload),
                     text(JSON::object({{"ids", JSON::array({"photo-12", "photo-13"})}, {"layout_id", "layout-1"}})));
        }
        // Restoring and putting back take their own groups.
        {
            Panel panel(project, everything);
            panel.part<QAbstractButton>("restoreSelected")->click();
            QVERIFY(testing::waitUntilIdle(panel.session));
            panel.settle();
            panel.part<QAbstractButton>("putBackSelected")->click();
            QVERIFY(testing::waitUntilIdle(panel.session));
            QCOMPARE(panel.engine.calls().at(0).action, std::string("restore-photos"));
            QCOMPARE(text(panel.engine.calls()[0].payload), text(JSON::object({{"ids", JSON::array({"gone-1", "gone-2"})}})));
            QCOMPARE(panel.engine.calls().at(1).action, std::string("put-back"));
            QCOMPARE(text(panel.engine.calls()[1].payload), text(JSON::object({{"ids", JSON::array({"left-1"})}})));
        }
        // Removing clears the whole selection before the removal starts.
        {
            Panel panel(project, everything);
            bool removalWaitedAtFirstChange = true;
            bool firstChange = true;
            connect(&panel.session, &StudioSession::selectionChanged, panel.view, [&] {
                if (firstChange)
                    removalWaitedAtFirstChange = panel.session.pendingRemoval().empty() && panel.engine.calls().empty();
                firstChange = false;
            });
            panel.part<QAbstractButton>("removeSelected")->click();
            QVERIFY(!firstChange);
            QVERIFY(removalWaitedAtFirstChange);
            QVERIFY(panel.session.selection().empty());
            QVERIFY(testing::waitUntilIdle(panel.session));
            QCOMPARE(panel.engine.calls().at(0).action, std::string("remove-photos"));
            QCOMPARE(text(panel.engine.calls()[0].payload),
                     text(JSON::object({{"ids", JSON::array({"photo-00", "photo-12", "photo-13"})}, {"layout_id", "layout-1"}})));
        }
        // The cross deselects.
        {
            Panel panel(project, everything);
            auto* deselect = panel.part<QToolButton>("deselect");
            QCOMPARE(deselect->toolTip(), QStringLiteral("Deselect (Esc)"));
            QVERIFY(deselect->shortcut().isEmpty());
            deselect->click();
            QVERIFY(panel.session.selection().empty());
            QVERIFY(panel.engine.calls().empty());
        }
    }

    void disablesWhatCompetesWithAnEdit()
    {
        const struct {
            const char* name;
            Job job;
            std::optional<JSON> printJob;
            bool add, restore;
        } cases[] = {
            {"idle", Job{}, std::nullopt, true, true},
            {"an edit runs", Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")}, std::nullopt, false, false},
            {"the print worker renders", Job{}, JSON::object({{"status", "rendering"}}), false, false},
            {"the print worker is paused", Job{}, JSON::object({{"status", "paused"}}), true, true},
        };
        for (const auto& c : cases) {
            Panel panel(*project_, {"photo-12", "gone-1", "left-1"});
            panel.session.setJob(c.job);
            panel.session.setPrintJob(c.printJob);
            panel.settle();
            QVERIFY2(panel.part<QWidget>("addToMosaic")->isEnabled() == c.add, c.name);
            QVERIFY2(panel.part<QWidget>("restoreSelected")->isEnabled() == c.restore, c.name);
            QVERIFY2(panel.part<QWidget>("putBackSelected")->isEnabled() == c.restore, c.name);
            // Removing is never disabled: the removal waits for the edit.
            QVERIFY2(panel.part<QWidget>("removeSelected")->isEnabled(), c.name);
            panel.session.setJob(Job{});
        }
    }

    void followsTheSession()
    {
        Panel panel(*project_, {"photo-12", "photo-13"});
        QCOMPARE(panel.title(), QStringLiteral("2 photos selected"));
        panel.session.setSelection({"photo-12", "photo-13", "gone-2"});
        panel.settle();
        QCOMPARE(panel.title(), QStringLiteral("3 photos selected"));
        QVERIFY(panel.parts().contains(QStringLiteral("restoreSection")));
        // A photo put into the mosaic counts there.
        project_->setTileCount(13);
        panel.session.reload();
        panel.settle();
        QCOMPARE(panel.part<QLabel>("mosaicCounts")->text(), QStringLiteral("1 in the mosaic · 1 not yet"));
        project_->setTileCount(12);
    }
};

RIRAZOVAR_QT_TEST(SelectionPanelTest)

}  // namespace rirazovar

#include "selection_panel_test.moc"
