#include "app/studio/drawer/project_image.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/look/appearance.h"
#include "app/session/studio_session.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using Mode = ProjectImage::ContentMode;

namespace {

// A picture of `size` in the middle colour with bands of the side colour, `band` pixels wide, at its left
// and right edges; written as PNG (lossless, so colours read back exactly).
void writePicture(const fs::path& path, QSize size, QColor side, QColor middle, int band = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(middle);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, band, size.height()), side);
    painter.fillRect(QRect(size.width() - band, 0, band, size.height()), side);
    painter.end();
    QVERIFY(image.save(QString::fromStdString(path.string()), "PNG"));
}

// A view on white, so that its fill can be told from what is behind it, and the loads it heard back.
struct Frame {
    QWidget window;
    ProjectImage* view;
    std::unique_ptr<QSignalSpy> loads;

    Frame(std::optional<fs::path> file, Mode mode, QSize size)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.resize(size);
        view = new ProjectImage(std::move(file), mode, &window);
        view->resize(size);
        loads = std::make_unique<QSignalSpy>(view, &ProjectImage::loaded);
    }

    // True when a load came back (or had come back already) since the last call.
    bool loaded()
    {
        const bool heard = !loads->isEmpty() || loads->wait(3000);
        loads->clear();
        return heard;
    }
};

QColor fill() { return testing::over(ProjectImage::fillColour.resolved(false), Qt::white); }

}  // namespace

class ProjectImageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void placesTheImageToFitOrFill();
    void fitAndFillInASquareAndAWideFrame();
    void aSecondViewShowsALoadedFileOnItsFirstPaint();
    void aMissingFileShowsOnlyTheFill();
    void anotherFileKeepsTheOldImageUntilTheNewOneIsIn();
    void aViewThatIsGoneHearsNothing();
};

void ProjectImageTest::placesTheImageToFitOrFill()
{
    const struct {
        QSizeF image;
        QRectF frame;
        Mode mode;
        QRectF place;
    } cases[] = {
        {{200, 100}, {0, 0, 100, 100}, Mode::fit, {0, 25, 100, 50}},
        {{200, 100}, {0, 0, 100, 100}, Mode::fill, {-50, 0, 200, 100}},
        {{200, 100}, {0, 0, 300, 100}, Mode::fit, {50, 0, 200, 100}},
        {{200, 100}, {0, 0, 300, 100}, Mode::fill, {0, -25, 300, 150}},
        {{100, 100}, {10, 20, 300, 100}, Mode::fit, {110, 20, 100, 100}},
        {{100, 400}, {0, 0, 260, 260}, Mode::fit, {97.5, 0, 65, 260}},
        {{0, 0}, {0, 0, 100, 100}, Mode::fit, {}},
        {{100, 100}, {0, 0, 0, 0}, Mode::fill, {}},
    };
    for (const auto& c : cases) {
        const QRectF place = ProjectImage::imageRect(c.image, c.frame, c.mode);
        QVERIFY2(place == c.place, qPrintable(QString("%1 × %2 in %3 × %4").arg(c.image.width()).arg(c.image.height())
                                                  .arg(c.frame.width()).arg(c.frame.height())));
    }
}

void ProjectImageTest::fitAndFillInASquareAndAWideFrame()
{
    testing::TemporaryFolder folder;
    // Landscape: green bands at the sides (a fifth of the width each), red between them.
    writePicture(folder / "landscape.png", QSize(300, 150), Qt::green, Qt::red, 60);
    writePicture(folder / "square.png", QSize(100, 100), Qt::blue, Qt::blue);

    // Fill in a square: the image covers it, drawn 200 points wide, so a quarter is cut off at each
    // side: the green bands go, and the square shows red from edge to edge.
    Frame filled(folder / "landscape.png", Mode::fill, QSize(100, 100));
    filled.window.show();
    QVERIFY(filled.loaded());
    QImage image = testing::picture(*filled.view);
    for (const QPoint point : {QPoint(1, 1), QPoint(50, 50), QPoint(98, 98), QPoint(98, 1)})
        QVERIFY2(testing::near(image.pixelColor(point), Qt::red, 8), qPrintable(image.pixelColor(point).name()));

    // Fit in a square: all of it, with the fill above and below.
    filled.view->setContentMode(Mode::fit);
    image = testing::picture(*filled.view);
    QVERIFY(testing::near(image.pixelColor(50, 10), fill()));
    QVERIFY(testing::near(image.pixelColor(5, 50), Qt::green, 8));
    QVERIFY(testing::near(image.pixelColor(50, 50), Qt::red, 8));

    // Fit in a wide frame: the square whole in the middle, the fill beside it.
    Frame wide(folder / "square.png", Mode::fit, QSize(300, 100));
    wide.window.show();
    QVERIFY(wide.loaded());
    image = testing::picture(*wide.view);
    QVERIFY(testing::near(image.pixelColor(20, 50), fill()));
    QVERIFY(testing::near(image.pixelColor(280, 50), fill()));
    QVERIFY(testing::near(image.pixelColor(150, 50), Qt::blue, 8));
    QVERIFY(testing::near(image.pixelColor(101, 2), Qt::blue, 8));
    // Fill in the wide frame: blue from edge to edge.
    wide.view->setContentMode(Mode::fill);
    image = testing::picture(*wide.view);
    QVERIFY(testing::near(image.pixelColor(2, 50), Qt::blue, 8));
    QVERIFY(testing::near(image.pixelColor(297, 97), Qt::blue, 8));
}

void ProjectImageTest::aSecondViewShowsALoadedFileOnItsFirstPaint()
{
    testing::TemporaryFolder folder;
    writePicture(folder / "thumb.png", QSize(40, 40), Qt::red, Qt::red);
    Frame first(folder / "thumb.png", Mode::fill, QSize(60, 60));
    QVERIFY(!first.view->shownImage());
    first.window.show();
    QVERIFY(first.view->isLoading());
    QVERIFY(first.loaded());
    QVERIFY(StudioSession::imageCache().image(folder / "thumb.png"));

    // The file goes: the second view still shows the cache's image, before its own load ran at all.
    fs::remove(folder / "thumb.png");
    Frame second(folder / "thumb.png", Mode::fill, QSize(60, 60));
    QVERIFY(second.view->shownImage());
    QVERIFY(testing::near(testing::picture(*second.view).pixelColor(30, 30), Qt::red, 8));
    second.window.show();
    QVERIFY(testing::near(testing::picture(*second.view).pixelColor(30, 30), Qt::red, 8));
}

void ProjectImageTest::aMissingFileShowsOnlyTheFill()
{
    testing::TemporaryFolder folder;
    for (const auto& file : {std::optional<fs::path>(folder / "missing.jpg"), std::optional<fs::path>()}) {
        Frame frame(file, Mode::fit, QSize(80, 50));
        frame.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        if (file)
            QVERIFY(frame.loaded());
        QVERIFY(!frame.view->shownImage());
        const QImage image = testing::picture(*frame.view);
        for (const QPoint point : {QPoint(0, 0), QPoint(40, 25), QPoint(79, 49)})
            QVERIFY(testing::near(image.pixelColor(point), fill()));
    }
    // Dark: the fill is white at 10 %.
    Appearance::shared().setOverride(true);
    Frame dark(std::nullopt, Mode::fit, QSize(20, 20));
    QVERIFY(testing::near(testing::picture(*dark.view).pixelColor(10, 10),
                          testing::over(ProjectImage::fillColour.resolved(true), Qt::white)));
    Appearance::shared().setOverride(false);
}

void ProjectImageTest::anotherFileKeepsTheOldImageUntilTheNewOneIsIn()
{
    testing::TemporaryFolder folder;
    writePicture(folder / "a.png", QSize(40, 40), Qt::red, Qt::red);
    writePicture(folder / "b.png", QSize(40, 40), Qt::blue, Qt::blue);
    Frame frame(folder / "a.png", Mode::fill, QSize(40, 40));
    frame.window.show();
    QVERIFY(frame.loaded());
    const auto middle = [&] { return testing::picture(*frame.view).pixelColor(20, 20); };
    QVERIFY(testing::near(middle(), Qt::red, 8));

    // b is read on a worker; until it is in, a stays.
    frame.view->setFile(folder / "b.png");
    QCOMPARE(frame.view->file(), std::optional<fs::path>(folder / "b.png"));
    QVERIFY(frame.view->isLoading());
    QVERIFY(testing::near(middle(), Qt::red, 8));
    QVERIFY(frame.loaded());
    QVERIFY(testing::near(middle(), Qt::blue, 8));

    // A file that cannot be read: b stays until the read fails, then only the fill.
    frame.view->setFile(folder / "gone.png");
    QVERIFY(testing::near(middle(), Qt::blue, 8));
    QVERIFY(frame.loaded());
    QVERIFY(testing::near(middle(), fill()));

    // Back to a: the cache holds it, so it shows at once.
    frame.view->setFile(folder / "a.png");
    QVERIFY(!frame.view->isLoading());
    QVERIFY(testing::near(middle(), Qt::red, 8));
}

void ProjectImageTest::aViewThatIsGoneHearsNothing()
{
    testing::TemporaryFolder folder;
    writePicture(folder / "late.png", QSize(600, 600), Qt::red, Qt::red);
    auto* frame = new Frame(folder / "late.png", Mode::fit, QSize(40, 40));
    frame->window.show();
    QVERIFY(frame->view->isLoading());
    delete frame;
    // The read ends and is stored; nothing is delivered to the view that went.
    QTRY_VERIFY(StudioSession::imageCache().image(folder / "late.png").has_value());
    QTest::qWait(50);
}

RIRAZOVAR_QT_TEST(ProjectImageTest)

}  // namespace rirazovar

#include "project_image_test.moc"
