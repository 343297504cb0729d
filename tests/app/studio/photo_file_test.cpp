#include "app/studio/photo_file.h"

#include <QTest>
#include <filesystem>

#include "tests/support/app/qt_test_main.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;

class PhotoFileTest : public QObject {
    Q_OBJECT
private slots:
    void namesAPhotosFilesInsideTheirFolders();
};

void PhotoFileTest::namesAPhotosFilesInsideTheirFolders()
{
    testing::TemporaryFolder root;
    testing::TemporaryFolder elsewhere;
    const ProjectStore store(root.path());
    for (const char* folder : {"tiles", "previews", "thumbs"})
        fs::create_directories(store.data() / folder);
    // A thumbnail that is a link to a file outside the project.
    fs::create_symlink(elsewhere / "secret.jpg", store.data() / "thumbs" / "linked.jpg");

    const struct {
        PhotoFile kind;
        std::string id;
        std::optional<fs::path> file;
    } cases[] = {
        {PhotoFile::tile, "A1B2-C3", store.data() / "tiles" / "A1B2-C3.jpg"},
        {PhotoFile::thumb, "A1B2-C3", store.data() / "thumbs" / "A1B2-C3.jpg"},
        {PhotoFile::thumb, "..", store.data() / "thumbs" / "...jpg"},
        {PhotoFile::thumb, "photo 7 (copy)", store.data() / "thumbs" / "photo 7 (copy).jpg"},
        {PhotoFile::tile, "", std::nullopt},
        {PhotoFile::tile, "../../etc/passwd", std::nullopt},
        {PhotoFile::tile, "a/b", std::nullopt},
        {PhotoFile::tile, std::string("a\0b", 3), std::nullopt},
        {PhotoFile::thumb, "linked", std::nullopt},
        {PhotoFile::preview, "A1B2-C3", store.data() / "previews" / "A1B2-C3.jpg"},
    };
    for (const auto& c : cases) {
        const auto file = photoFile(store, c.kind, c.id);
        QVERIFY2(file == c.file, c.id.c_str());
    }
}

RIRAZOVAR_QT_TEST(PhotoFileTest)

}  // namespace rirazovar

#include "photo_file_test.moc"
