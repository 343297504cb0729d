#include "app/session/project_image_cache.h"

#include <QImage>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "app/session/studio_session.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// A picture of one colour, written as PNG.
void writePicture(const fs::path& path, QColor colour, int side = 16)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(QString::fromStdString(path.string()), "PNG"));
}

std::optional<QImage> loaded(ProjectImageCache& cache, const fs::path& path)
{
    auto future = cache.load(path);
    testing::waitForFuture(future);
    return future.result();
}

QColor colourOf(const std::optional<QImage>& image) { return image ? image->pixelColor(0, 0) : QColor(); }

}  // namespace

class ProjectImageCacheTest : public QObject {
    Q_OBJECT
private slots:
    void servesASecondCallWithoutReadingTheFile();
    void triesAMissingOrBrokenFileAgain();
    void keepsTwoSpellingsOfOneFileApart();
    void readsRegularFilesOnlyAndWithinTheAllocationLimit();
    void letsTheLeastRecentlyUsedGoBeyondItsBudget();
    void isOneCacheForTheProcess();
};

void ProjectImageCacheTest::servesASecondCallWithoutReadingTheFile()
{
    testing::TemporaryFolder folder;
    ProjectImageCache cache;
    writePicture(folder / "thumb.png", Qt::red);
    QCOMPARE(cache.image(folder / "thumb.png"), std::optional<QImage>());
    QCOMPARE(colourOf(loaded(cache, folder / "thumb.png")), QColor(Qt::red));
    QCOMPARE(cache.count(), 1);
    QCOMPARE(cache.totalCost(), qsizetype{16 * 16 * 4});

    // The file changes and goes: the cache still answers, at once and with what it read.
    writePicture(folder / "thumb.png", Qt::blue);
    fs::remove(folder / "thumb.png");
    auto hit = cache.load(folder / "thumb.png");
    QVERIFY(hit.isFinished());
    QCOMPARE(colourOf(hit.result()), QColor(Qt::red));
    QCOMPARE(colourOf(cache.image(folder / "thumb.png")), QColor(Qt::red));
}

void ProjectImageCacheTest::triesAMissingOrBrokenFileAgain()
{
    testing::TemporaryFolder folder;
    ProjectImageCache cache;
    for (const char* name : {"later.png", "text.png"}) {
        if (std::string(name) == "text.png")
            std::ofstream(folder / name) << "not a picture";
        const auto held = cache.count();
        QVERIFY2(!loaded(cache, folder / name), name);
        QVERIFY2(!cache.image(folder / name), name);
        QCOMPARE(cache.count(), held);
        writePicture(folder / name, Qt::green);
        QVERIFY2(colourOf(loaded(cache, folder / name)) == QColor(Qt::green), name);
        QCOMPARE(cache.count(), held + 1);
    }
}

void ProjectImageCacheTest::keepsTwoSpellingsOfOneFileApart()
{
    testing::TemporaryFolder folder;
    ProjectImageCache cache;
    fs::create_directories(folder / "thumbs");
    writePicture(folder / "thumbs" / "a.png", Qt::red);
    fs::create_symlink(folder / "thumbs" / "a.png", folder / "link.png");
    const fs::path spellings[] = {folder / "thumbs" / "a.png", folder / "thumbs" / "." / "a.png", folder / "link.png"};
    for (const auto& path : spellings)
        QVERIFY(loaded(cache, path));
    QCOMPARE(cache.count(), 3);
    // Each is its own entry: changed under one name, another still holds the old picture.
    writePicture(folder / "thumbs" / "a.png", Qt::blue);
    QCOMPARE(colourOf(cache.image(spellings[1])), QColor(Qt::red));
}

void ProjectImageCacheTest::readsRegularFilesOnlyAndWithinTheAllocationLimit()
{
    testing::TemporaryFolder folder;
    ProjectImageCache cache;
    // A FIFO that no one writes to would hold a blocking reader for ever.
    QCOMPARE(::mkfifo((folder / "fifo.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "device.jpg");
    fs::create_directory(folder / "folder.jpg");
    // A bitmap whose header claims 30000 × 30000 pixels (2.7 GB decoded) and holds none of them.
    {
        QByteArray header(54, '\0');
        const auto put = [&header](int at, quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        header[0] = 'B';
        header[1] = 'M';
        put(2, 54, 4);      // file size
        put(10, 54, 4);     // where the pixels start
        put(14, 40, 4);     // info header size
        put(18, 30000, 4);  // width
        put(22, 30000, 4);  // height
        put(26, 1, 2);      // planes
        put(28, 24, 2);     // bits per pixel
        std::ofstream(folder / "huge.bmp", std::ios::binary).write(header.constData(), header.size());
    }
    for (const char* name : {"fifo.jpg", "device.jpg", "folder.jpg", "huge.bmp"}) {
        auto future = cache.load(folder / name);
        QTRY_VERIFY2_WITH_TIMEOUT(future.isFinished(), name, 3000);
        QVERIFY2(!future.result(), name);
    }
    QCOMPARE(cache.count(), 0);
    // A link to a regular picture is read.
    writePicture(folder / "picture.png", Qt::red);
    fs::create_symlink(folder / "picture.png", folder / "link.jpg");
    QCOMPARE(colourOf(loaded(cache, folder / "link.jpg")), QColor(Qt::red));
}

void ProjectImageCacheTest::letsTheLeastRecentlyUsedGoBeyondItsBudget()
{
    testing::TemporaryFolder folder;
    // Room for two 16 × 16 pictures (1 KiB each).
    ProjectImageCache cache(2 * 1024);
    for (const char* name : {"a.png", "b.png", "c.png"})
        writePicture(folder / name, Qt::red);
    QVERIFY(loaded(cache, folder / "a.png"));
    QVERIFY(loaded(cache, folder / "b.png"));
    QVERIFY(cache.image(folder / "a.png"));  // a is used again: b is now the oldest
    QVERIFY(loaded(cache, folder / "c.png"));
    QCOMPARE(cache.count(), 2);
    QVERIFY(cache.image(folder / "a.png"));
    QVERIFY(!cache.image(folder / "b.png"));

    // Evicted, so read again: the file as it is now.
    writePicture(folder / "b.png", Qt::yellow);
    auto again = cache.load(folder / "b.png");
    QVERIFY(!again.isFinished() || again.result());
    testing::waitForFuture(again);
    QCOMPARE(colourOf(again.result()), QColor(Qt::yellow));

    // A picture larger than the whole budget is given but not kept.
    writePicture(folder / "large.png", Qt::red, 64);
    QVERIFY(loaded(cache, folder / "large.png"));
    QVERIFY(!cache.image(folder / "large.png"));
    QVERIFY(cache.totalCost() <= 2 * 1024);
}

void ProjectImageCacheTest::isOneCacheForTheProcess()
{
    testing::TemporaryFolder folder;
    writePicture(folder / "shared.png", Qt::magenta);
    QCOMPARE(&StudioSession::imageCache(), &StudioSession::imageCache());
    auto future = StudioSession::cachedImage(folder / "shared.png");
    testing::waitForFuture(future);
    QCOMPARE(colourOf(future.result()), QColor(Qt::magenta));
    QCOMPARE(colourOf(StudioSession::imageCache().image(folder / "shared.png")), QColor(Qt::magenta));
    QCOMPARE(ProjectImageCache::byteBudget, qsizetype{384} * 1024 * 1024);
}

RIRAZOVAR_QT_TEST(ProjectImageCacheTest)

}  // namespace rirazovar

#include "project_image_cache_test.moc"
