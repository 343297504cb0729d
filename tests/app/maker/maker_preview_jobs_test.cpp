#include "app/maker/maker_preview_jobs.h"

#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/base/app_folders.h"
#include "app/base/studio_prefs.h"
#include "app/maker/maker_model.h"
#include "engine/core/engine_error.h"
#include "engine/project/project_store.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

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

RIRAZOVAR_QT_TEST(MakerPreviewJobsTest)

}  // namespace rirazovar

#include "maker_preview_jobs_test.moc"
