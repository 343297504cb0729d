#include "app/maker/maker_preview_jobs.h"

#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/base/app_folders.h"
#include "app/base/studio_prefs.h"
#include "app/maker/maker_model.h"
#include "engine/core/engine_error.h"
#include "engine/imaging/image_files.h"
#include "engine/project/project_store.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/assets.h"
#include "tests/support/project_fixture.h"

namespace rirazovar {

namespace {

std::string readText(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A picture for a person to look at: screens/<name>.png.
void keep(const QImage& image, const QString& name)
{
    QLabel label;
    label.setPixmap(QPixmap::fromImage(image));
    label.resize(image.size());
    testing::saveScreenshot(label, name);
}

// The pictures side by side in rows of three, on white.
QImage sheet(const std::vector<QImage>& pictures)
{
    int width = 0, height = 0;
    for (const auto& picture : pictures) {
        width = std::max(width, picture.width());
        height = std::max(height, picture.height());
    }
    const int gap = 12, columns = 3, rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    QImage made(columns * (width + gap) + gap, rows * (height + gap) + gap, QImage::Format_RGB32);
    made.fill(Qt::white);
    QPainter painter(&made);
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        const int column = static_cast<int>(index) % columns, row = static_cast<int>(index) / columns;
        painter.drawImage(gap + column * (width + gap), gap + row * (height + gap), pictures[index]);
    }
    return made;
}

}  // namespace

class MakerPreviewJobsTest : public QObject {
    Q_OBJECT
private slots:
    void theSampleIsFoundInEitherPlace();
    void theSampleIsCopiedOnceAndRenewedForAnotherVersion();
    void installationsAtOnceLeaveOneWholeCopy();
    void theGeneratedSampleRendersWithSixIdeas();
    void previewsDrawTheirCellsFromTheThumbnails();
};

void MakerPreviewJobsTest::theSampleIsFoundInEitherPlace()
{
    const QTemporaryDir folder;
    const std::filesystem::path contents = folder.path().toStdString();
    const auto first = contents / "Resources/app/Sample/Wrenna.rirazovar";
    const auto second = contents / "Resources/app/ios/Rirazovar/Sample/Wrenna.rirazovar";
    QVERIFY(!appSampleProject(contents));
    std::filesystem::create_directories(first / "data");  // a folder without its manifest does not count
    writeText(second / "data/manifest.json", "{}");
    QCOMPARE(appSampleProject(contents), std::optional<std::filesystem::path>(second));
    writeText(first / "data/manifest.json", "{}");
    QCOMPARE(appSampleProject(contents), std::optional<std::filesystem::path>(first));
}

void MakerPreviewJobsTest::theSampleIsCopiedOnceAndRenewedForAnotherVersion()
{
    const QTemporaryDir contentsFolder, cacheFolder;
    const std::filesystem::path contents = contentsFolder.path().toStdString();
    const std::filesystem::path cache = cacheFolder.path().toStdString();
    const auto source = contents / "Resources/app/Sample/Wrenna.rirazovar";
    writeText(source / "data/manifest.json", R"({"photos": []})");
    writeText(source / "data/tiles/a.jpg", "tile");

    const auto copy = installSampleProject(cache, contents);
    QCOMPARE(copy, cache / "Sample/Wrenna.rirazovar");
    QCOMPARE(readText(copy / "data/manifest.json"), std::string(R"({"photos": []})"));
    QCOMPARE(readText(copy / "data/tiles/a.jpg"), std::string("tile"));
    QCOMPARE(readText(copy / "sample-version.txt"), std::string("1"));

    // A copy of this version is used as it is …
    writeText(copy / "data/tiles/a.jpg", "changed in the copy");
    writeText(copy / "output/maker-preview/layout.json", "{}");
    QCOMPARE(installSampleProject(cache, contents), copy);
    QCOMPARE(readText(copy / "data/tiles/a.jpg"), std::string("changed in the copy"));
    // … a copy of any other version (or none) is replaced whole.
    for (const char* version : {"2", "1\n", ""}) {
        writeText(copy / "sample-version.txt", version);
        writeText(copy / "data/tiles/a.jpg", "changed in the copy");
        QCOMPARE(installSampleProject(cache, contents), copy);
        QVERIFY2(readText(copy / "data/tiles/a.jpg") == "tile", version);
        QVERIFY2(!std::filesystem::exists(copy / "output"), version);
        QVERIFY2(readText(copy / "sample-version.txt") == "1", version);
    }
    std::filesystem::remove(copy / "sample-version.txt");
    (void)installSampleProject(cache, contents);
    QCOMPARE(readText(copy / "sample-version.txt"), std::string("1"));

    const QTemporaryDir empty;
    std::filesystem::remove(copy / "sample-version.txt");
    try {
        (void)installSampleProject(cache, empty.path().toStdString());
        QFAIL("a missing sample was installed");
    } catch (const EngineError& error) {
        QCOMPARE(error.message, std::string("The sample project is missing from the app."));
    }
}

void MakerPreviewJobsTest::installationsAtOnceLeaveOneWholeCopy()
{
    // A new subject chosen while the first sample still copies installs it a second time.
    const QTemporaryDir contentsFolder, cacheFolder;
    const std::filesystem::path contents = contentsFolder.path().toStdString();
    const std::filesystem::path cache = cacheFolder.path().toStdString();
    const auto source = contents / "Resources/app/Sample/Wrenna.rirazovar";
    writeText(source / "data/manifest.json", "{}");
    for (int index = 0; index < 200; ++index)
        writeText(source / "data/tiles" / (std::to_string(index) + ".jpg"), std::string(4096, 'x'));

    std::vector<std::string> failures(4);
    std::vector<std::thread> installs;
    for (std::size_t index = 0; index < failures.size(); ++index)
        installs.emplace_back([&, index] {
            try {
                (void)installSampleProject(cache, contents);
            } catch (const std::exception& error) {
                failures[index] = error.what();
            }
        });
    for (auto& install : installs)
        install.join();
    for (const auto& failure : failures)
        QVERIFY2(failure.empty(), failure.c_str());
    const auto copy = cache / "Sample/Wrenna.rirazovar";
    QCOMPARE(std::distance(std::filesystem::directory_iterator(copy / "data/tiles"), {}), 200);
    QCOMPARE(readText(copy / "sample-version.txt"), std::string("1"));
}

void MakerPreviewJobsTest::theGeneratedSampleRendersWithSixIdeas()
{
    // The application's own jobs on the sample this build painted, installed into a temporary cache.
    const testing::TemporaryHome home;
    setStudioPref("studio.paperSystem", "iso");
    MakerModel model(ChosenSubject{Subject(Subject::Person{"P-1"}), "Wrenna", 380, std::nullopt});
    auto& previews = model.previews();
    QTRY_VERIFY_WITH_TIMEOUT(!previews.image().isNull() || previews.error(), 120000);
    QVERIFY2(!previews.error(), qPrintable(previews.error().value_or("")));
    QVERIFY(previews.sample());
    const auto sample = cacheFolder() / "Sample/Wrenna.rirazovar";
    QCOMPARE(previews.project(), std::optional<std::filesystem::path>(sample));
    QCOMPARE(readText(sample / "sample-version.txt"), std::string("1"));
    QVERIFY(std::filesystem::exists(sample / "output/maker-preview/layout.json"));
    QVERIFY2(!std::filesystem::exists(sample / "output/current.json"), "the maker's layouts are never published");
    QCOMPARE(previews.image().size(), QSize(1600, 1143));
    QCOMPARE(previews.imageKey(), QString::fromStdString(model.previewRequest().previewKey()));
    const auto layout = ProjectStore(sample).layout("maker-preview");
    // A full balanced 50 × 70 cm poster: 340 tiles asked for, as many as the occasion's grid holds placed.
    QCOMPARE(layout["requested"]->asInt(), std::optional<std::int64_t>(340));
    QVERIFY(layout["count"]->asInt().value_or(0) >= 330);
    keep(previews.image(), "maker-preview-sample");

    previews.wantIdeas(model.previewRequest(), "birthday");
    QTRY_VERIFY_WITH_TIMEOUT(previews.ideaImages().size() == 6, 120000);
    QCOMPARE(previews.ideas().size(), std::size_t{6});
    std::vector<QImage> ideas;
    for (const auto& [index, picture] : previews.ideaImages()) {
        QCOMPARE(std::max(picture.width(), picture.height()), 360);
        ideas.push_back(picture);
    }
    keep(sheet(ideas), "maker-ideas-sample");

    // Another look on the kept layout, and a shape that stands upright.
    model.apply(previews.ideas()[5]);
    QTRY_VERIFY_WITH_TIMEOUT(previews.imageKey() == QString::fromStdString(model.previewRequest().previewKey()), 120000);
    keep(previews.image(), "maker-preview-sample-idea-6");
    model.changeChoices([](MakerChoices& choices) { choices.setKind(MakerKind::christmas); });
    QTRY_VERIFY_WITH_TIMEOUT(previews.imageKey() == QString::fromStdString(model.previewRequest().previewKey()), 120000);
    QVERIFY(!previews.error());
    QCOMPARE(previews.image().size(), QSize(1143, 1600));
    keep(previews.image(), "maker-preview-sample-christmas");
    QTRY_VERIFY(!previews.rendering());
}

void MakerPreviewJobsTest::previewsDrawTheirCellsFromTheThumbnails()
{
    // Every photo's tile is blue and its thumbnail red: the colour of a cell tells which one drew it. The
    // maker's first preview, its layout's own run preview and the design ideas all draw their cells, far
    // smaller than 220 pixels, from the thumbnails.
    testing::ProjectFixture project(testing::ProjectFixture::Setup{.photos = 60});
    const auto data = project.root() / "data";
    std::filesystem::create_directories(data / "thumbs");
    for (const auto& id : project.photoIDs()) {
        ImageFiles::save(PillowImage(1000, 1000, {30, 60, 220}), data / "tiles" / (id + ".jpg"), 94);
        ImageFiles::save(PillowImage(220, 220, {220, 40, 30}), data / "thumbs" / (id + ".jpg"), 85);
    }
    MakerPreviewRequest request;
    request.occasion = "40";
    request.mosaicStyle = "open";
    request.paper = "50x70";
    request.name = "Anna";
    request.caption = "Forty";
    const auto assets = testing::assetsFolder();
    const MakerPreview made = renderMakerPreview({request, project.root(), std::nullopt, assets, false, nullptr});

    // The centre of every placed cell, in a picture whose long edge is `edge` (the layout's canvas is 2400).
    const auto redCells = [&](const QImage& picture, double edge, const std::string& what) {
        const double scale = edge / 2400.0;
        int cells = 0;
        for (const JSON& tile : *made.layout["tiles"]->asArray()) {
            const double x = static_cast<double>(*tile["x"]->asInt() + *tile["w"]->asInt() / 2) * scale;
            const double y = static_cast<double>(*tile["y"]->asInt() + *tile["h"]->asInt() / 2) * scale;
            const QColor colour = picture.pixelColor(static_cast<int>(x), static_cast<int>(y));
            if (colour.red() < 150 || colour.blue() > 100)
                return QString::fromStdString(what) + QString(" cell at %1, %2 is %3").arg(x).arg(y).arg(colour.name());
            ++cells;
        }
        return cells >= 20 ? QString() : QString::fromStdString(what) + " has too few cells";
    };
    const QImage preview(reinterpret_cast<const uchar*>(made.image.pixels().data()), static_cast<int>(made.image.width()),
                         static_cast<int>(made.image.height()), static_cast<int>(made.image.width() * 3),
                         QImage::Format_RGB888);
    QCOMPARE(preview.width(), 1600);
    QString failure = redCells(preview, 1600, "the preview");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QImage runPreview(QString::fromStdString((project.root() / "output/maker-preview/preview.jpg").string()));
    failure = redCells(runPreview, 2400, "the layout's run preview");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    std::vector<QImage> ideas;
    std::mutex lock;
    makeDesignIdeas({request, "birthday", project.root(), made.layout, false, assets, nullptr}, {},
                    [&](std::int64_t, const PillowImage& image) {
                        const std::lock_guard guard(lock);
                        ideas.push_back(QImage(reinterpret_cast<const uchar*>(image.pixels().data()),
                                               static_cast<int>(image.width()), static_cast<int>(image.height()),
                                               static_cast<int>(image.width() * 3), QImage::Format_RGB888)
                                            .copy());
                    });
    QCOMPARE(ideas.size(), std::size_t{6});
    for (const auto& idea : ideas) {
        failure = redCells(idea, 360, "an idea");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    keep(preview.copy(), "maker-preview-from-thumbnails");
}

RIRAZOVAR_QT_TEST(MakerPreviewJobsTest)

}  // namespace rirazovar

#include "maker_preview_jobs_test.moc"
