// The example of the show video: the sheet with and without its movie, Escape and Close, the way to the
// user's own show, and the movie looping without sound while the sheet is open.
#include "app/shows/show_example_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/look/sheet_header.h"
#include "app/look/studio_label.h"
#include "app/session/studio_session.h"
#include "app/studio/studio_sheet.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/clip_fixtures.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

// A project's session, a window, and the example sheet over it with a movie of the test's own.
struct ExampleProject {
    testing::TemporaryHome home;
    testing::SessionProject project;
    std::unique_ptr<StudioSession> session;
    testing::TemporaryFolder folder;
    fs::path movie = folder / "show.mp4";
    QWidget window;
    std::unique_ptr<StudioSheet> sheet;
    ShowExampleSheet* view = nullptr;
    // The projects whose show was opened, and whether the sheet was still open then.
    std::vector<std::pair<fs::path, bool>> opened;

    ExampleProject()
    {
        session = std::make_unique<StudioSession>(project.root(), testing::FakeActions().call());
        testing::waitUntilIdle(*session);
        testing::writeClip(movie, {.width = 320, .height = 180, .seconds = 1});
        window.resize(1000, 760);
        window.show();
    }
    ~ExampleProject()
    {
        sheet.reset();
        session.reset();
        testing::settle();
    }

    ShowExampleSheet& open(bool withMovie)
    {
        sheet = std::make_unique<StudioSheet>(window, true);
        view = new ShowExampleSheet(
            *session, *sheet, [this](const fs::path& project) { opened.emplace_back(project, sheet->isVisible()); },
            withMovie ? std::optional(movie) : std::nullopt);
        sheet->setContent(view);
        sheet->show();
        QTest::qWait(50);
        return *view;
    }
};

}  // namespace

class ShowExampleSheetTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void showsTheMovieWhenThereIsOne();
    void closesWithEscapeWithoutOpeningTheShow();
    void closesFirstAndThenOpensTheShow();
};

void ShowExampleSheetTest::showsTheMovieWhenThereIsOne()
{
    for (const bool withMovie : {true, false}) {
        for (const char* language : {"en", "de"}) {
            installInterfaceLanguage(language);
            ExampleProject fixture;
            ShowExampleSheet& view = fixture.open(withMovie);
            QCOMPARE(view.findChild<SheetHeader*>()->title()->plainText(), ui::localized("Immersive video"));
            QVERIFY(!view.findChild<QLabel*>(u"exampleText"_s)->text().isEmpty());
            QCOMPARE(view.playButton().text(), ui::localized("Play it with your photos"));
            QCOMPARE(view.closeButton().text(), ui::localized("Close"));
            QCOMPARE(view.video() != nullptr, withMovie);
            if (withMovie) {
                QCOMPARE(view.video()->movie(), fixture.movie);
                QCOMPARE(view.video()->height(), ShowExampleSheet::videoHeight);
                QVERIFY(view.video()->loopsForever());
                QVERIFY(!view.video()->hasSound());
                QTRY_VERIFY(view.video()->isPlaying());
                QTest::qWait(300);
            }
            testing::saveScreenshot(*fixture.sheet, u"show-example-%1%2"_s.arg(withMovie ? "movie" : "no-movie",
                                                                               language == std::string("de") ? "-de" : ""));
        }
    }
}

void ShowExampleSheetTest::closesWithEscapeWithoutOpeningTheShow()
{
    ExampleProject fixture;
    ShowExampleSheet& view = fixture.open(true);
    QTRY_VERIFY(view.video()->isPlaying());
    QTest::keyClick(fixture.sheet.get(), Qt::Key_Escape);
    QTRY_VERIFY(!fixture.sheet->isVisible());
    QVERIFY(fixture.opened.empty());
    // Closed, the movie stops.
    QVERIFY(!view.video()->isPlaying());

    ShowExampleSheet& again = fixture.open(false);
    QTest::mouseClick(&again.closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!fixture.sheet->isVisible());
    QVERIFY(fixture.opened.empty());
}

void ShowExampleSheetTest::closesFirstAndThenOpensTheShow()
{
    ExampleProject fixture;
    ShowExampleSheet& view = fixture.open(true);
    QTest::mouseClick(&view.playButton(), Qt::LeftButton);
    QCOMPARE(fixture.opened.size(), 1u);
    QCOMPARE(fixture.opened.front().first, fixture.session->project());
    QVERIFY(!fixture.opened.front().second);
    QVERIFY(!fixture.sheet->isVisible());
}

RIRAZOVAR_QT_TEST(ShowExampleSheetTest)

}  // namespace rirazovar

#include "show_example_sheet_test.moc"
