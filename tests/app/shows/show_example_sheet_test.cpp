// The example of the show video: the sheet with and without its movie, Escape and Close, the way to the
// user's own show, the movie looping without sound while the sheet is open, and (on an X display) its
// frames as a person sees them and as a picture of the window holds them, and the application's own
// example playing from its first opening.
#include "app/shows/show_example_sheet.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/look/sheet_header.h"
#include "app/look/studio_label.h"
#include "app/session/studio_session.h"
#include "app/studio/studio_sheet.h"
#include "show-support/video_backend.h"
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

// The media framework is chosen as the application's main chooses it, before the QApplication exists.
[[maybe_unused]] const bool videoBackendChosen = (chooseVideoBackend(), true);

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

    ShowExampleSheet& open(bool withMovie) { return open(withMovie ? std::optional(movie) : std::nullopt); }

    ShowExampleSheet& open(const std::optional<fs::path>& shown)
    {
        sheet = std::make_unique<StudioSheet>(window, true);
        view = new ShowExampleSheet(
            *session, *sheet, [this](const fs::path& project) { opened.emplace_back(project, sheet->isVisible()); },
            shown);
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

namespace {

// The part of the display a widget covers, as a person sees it, whichever window draws it.
QImage onDisplay(QWidget& widget)
{
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return widget.screen()->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height()).toImage();
}

// The share of the picture's pixels brighter than a grey level.
double shareBrighterThan(const QImage& picture, int level)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    std::int64_t bright = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            bright += qGray(pixels.pixel(x, y)) > level ? 1 : 0;
    return pixels.isNull() ? 0 : static_cast<double>(bright) / (static_cast<double>(pixels.width()) * pixels.height());
}

// The share of the picture's pixels that are near white: the test movie's blocks.
double whiteShare(const QImage& picture) { return shareBrighterThan(picture, 200); }

}  // namespace

// On an X display in memory, as a user sees the sheet (the app_shows_show_example_movie test).
class ShowExampleMovieWebTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void showsTheMoviesFramesOnTheDisplayAndInPictures();
};

void ShowExampleMovieWebTest::showsTheMoviesFramesOnTheDisplayAndInPictures()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("Runs on an X display (the app_shows_show_example_movie test).");
    ExampleProject fixture;
    ShowExampleSheet& view = fixture.open(true);
    LoopingVideo& video = *view.video();
    QTRY_VERIFY_WITH_TIMEOUT(!video.frame().isNull(), 10000);
    // The movie's frames are black with white blocks: some of them show, on the display as in a picture
    // of the window (a screenshot, the picture sent with feedback).
    QTRY_VERIFY_WITH_TIMEOUT(whiteShare(onDisplay(video)) > 0.03, 5000);
    const QImage picture = fixture.sheet->grab(QRect(video.mapTo(fixture.sheet.get(), QPoint(0, 0)), video.size())).toImage();
    QVERIFY2(whiteShare(picture) > 0.03, qPrintable(QString::number(whiteShare(picture))));
    // Its corners are round: the sheet's paper shows there.
    const QRgb corner = picture.pixel(0, 0);
    QVERIFY2(qGray(corner) > 200 && qGray(corner) < 255, qPrintable(QString::number(corner, 16)));
    testing::saveScreenshot(*fixture.sheet, u"show-example-movie-frame"_s);
}

RIRAZOVAR_QT_TEST(ShowExampleMovieWebTest)

// The example as the application ships it, opened for the first time in a process of its own, on an X
// display in memory (the app_shows_show_example_first_opening test).
class ShowExampleFirstOpeningWebTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void playsTheExampleFromItsFirstOpening();
};

void ShowExampleFirstOpeningWebTest::playsTheExampleFromItsFirstOpening()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("Runs on an X display (the app_shows_show_example_first_opening test).");
    const std::optional<fs::path> example = ShowExampleSheet::exampleMovie();
    QVERIFY2(example.has_value(), "the build assembles the example movie");
    ExampleProject fixture;
    LoopingVideo& video = *fixture.open(example).video();
    // The movie fades in from black onto the globe under the galaxy within its first second: a part of
    // the picture lights up on the display soon after the sheet opens, even on a busy computer.
    double lit = 0;
    const bool plays = QTest::qWaitFor([&] { return (lit = shareBrighterThan(onDisplay(video), 40)) > 0.02; }, 30000);
    testing::saveScreenshot(*fixture.sheet, u"show-example-first-opening"_s);
    QVERIFY2(plays, qPrintable(u"%1 of the picture lit after 30 s"_s.arg(lit)));
}

RIRAZOVAR_QT_TEST(ShowExampleFirstOpeningWebTest)

}  // namespace rirazovar

#include "show_example_sheet_test.moc"
