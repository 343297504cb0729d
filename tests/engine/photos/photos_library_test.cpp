#include "engine/photos/photos_library.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/import_library.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::PhotosLibraryFixture;
using testing::TemporaryFolder;

const std::string schemaMessage =
    "This Photos database schema is not supported. The importer needs an update for this macOS version.";
const std::string damageMessage =
    "The database of this Photos library is damaged, or this folder is not a Photos library.";

std::filesystem::path writeLibrary(const TemporaryFolder& folder, PhotosLibraryFixture fixture = {})
{
    fixture.add(PhotosLibraryFixture::Asset{});
    return fixture.write(folder.path());
}

std::string openingError(const std::filesystem::path& folder)
{
    try {
        (void)PhotosLibrary::open(folder);
    } catch (const EngineError& error) {
        return error.message;
    }
    return "(opened)";
}

TEST(PhotosLibrary, OpensASyntheticLibraryWithEveryQualityColumn)
{
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(writeLibrary(folder));
    const PhotosLibrary::Quality all{true, true, true, true, true, true, true, true, true, true};
    EXPECT_EQ(library.quality(), all);
    EXPECT_EQ(library.url(), std::filesystem::canonical(folder / "Test.photoslibrary"));
    EXPECT_TRUE(library.schemaProblems().empty());
    EXPECT_TRUE(library.supportsHighlights());
    EXPECT_FALSE(PhotosLibrary::Quality{}.any());
}

TEST(PhotosLibrary, QualityFlagsFollowTheColumnsThatExist)
{
    const struct {
        std::set<std::string> omitted;
        PhotosLibrary::Quality expected;
    } cases[] = {
        {{"ZMEDIAANALYSISASSETATTRIBUTES.ZEXPOSURESCORE"}, {true, true, true, true, false, true, true, true, true, true}},
        {{"ZDETECTEDFACE.ZISRIGHTEYECLOSED"}, {true, true, true, true, true, true, false, true, true, true}},
        {{"ZADDITIONALASSETATTRIBUTES", "ZMEDIAANALYSISASSETATTRIBUTES"},
         {true, true, true, true, false, true, true, true, true, false}},
        {{"ZASSET.ZOVERALLAESTHETICSCORE", "ZASSET.ZISDETECTEDSCREENSHOT", "ZASSET.ZAVALANCHEPICKTYPE"},
         {false, false, false, true, true, true, true, true, true, true}},
        {{"ZASSET.ZOVERALLAESTHETICSCORE", "ZASSET.ZISDETECTEDSCREENSHOT", "ZASSET.ZAVALANCHEPICKTYPE",
          "ZASSET.ZKINDSUBTYPE", "ZMEDIAANALYSISASSETATTRIBUTES", "ZDETECTEDFACE.ZBLURSCORE",
          "ZDETECTEDFACE.ZISLEFTEYECLOSED", "ZDETECTEDFACE.ZPOSEYAW", "ZDETECTEDFACE.ZHASSMILE",
          "ZADDITIONALASSETATTRIBUTES.ZOBJECTSALIENCYRECTSDATA"},
         {}},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.omitted = c.omitted;
        const auto library = PhotosLibrary::open(writeLibrary(folder, fixture));
        EXPECT_EQ(library.quality(), c.expected) << *c.omitted.begin();
        EXPECT_EQ(library.quality().any(), c.expected.any());
    }
}

TEST(PhotosLibrary, AFolderWithoutADatabaseIsNotFoundByItsResolvedPath)
{
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "real" / "Empty.photoslibrary");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    const auto resolved = std::filesystem::canonical(folder / "real" / "Empty.photoslibrary");
    EXPECT_EQ(openingError(folder / "link" / "Empty.photoslibrary"), "Photos library not found: " + resolved.string());
    EXPECT_EQ(openingError(""), "Photos library not found: ");

    // Through a link to a library, the library's url is the resolved folder.
    writeLibrary(folder);
    std::filesystem::create_directory_symlink(folder / "Test.photoslibrary", folder / "Linked.photoslibrary");
    EXPECT_EQ(PhotosLibrary::open(folder / "Linked.photoslibrary").url(),
              std::filesystem::canonical(folder / "Test.photoslibrary"));
}

TEST(PhotosLibrary, ADatabaseTheUserMayNotReadGivesTheAccessMessage)
{
    TemporaryFolder folder;
    const auto path = writeLibrary(folder);
    std::filesystem::permissions(path / "database" / "Photos.sqlite", std::filesystem::perms::none);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);  // the child may walk in as another user
    const std::string expected = PhotosLibrary::accessError();
    // Permission bits do not stop root, so the opening runs in a child that gives up root first.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(2);
            std::_Exit(openingError(path) == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(expected.find("permissions"), std::string::npos);
}

TEST(PhotosLibrary, ADatabaseThatIsNoDatabaseIsRefusedAsDamaged)
{
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "Broken.photoslibrary" / "database");
    std::ofstream(folder / "Broken.photoslibrary" / "database" / "Photos.sqlite") << "this is not a database, not at all";
    EXPECT_EQ(openingError(folder / "Broken.photoslibrary"), damageMessage);
    // A whole header's length of anything else is no database either.
    std::ofstream(folder / "Broken.photoslibrary" / "database" / "Photos.sqlite") << std::string(4096, 'x');
    EXPECT_EQ(openingError(folder / "Broken.photoslibrary"), damageMessage);
}

TEST(PhotosLibrary, SchemaProblemsNameEveryMissingRequiredColumn)
{
    const struct {
        std::set<std::string> omitted;
        std::vector<std::string> problems;
    } cases[] = {
        {{}, {}},
        {{"ZASSET.ZLONGITUDE", "ZASSET.ZLATITUDE"}, {"ZASSET.ZLATITUDE", "ZASSET.ZLONGITUDE"}},
        {{"ZPERSON", "ZDETECTEDFACE.ZSIZE", "ZASSET.ZKIND", "ZADDITIONALASSETATTRIBUTES.ZTIMEZONEOFFSET"},
         {"ZADDITIONALASSETATTRIBUTES.ZTIMEZONEOFFSET", "ZASSET.ZKIND", "ZDETECTEDFACE.ZSIZE", "ZPERSON.Z_PK",
          "ZPERSON.ZFULLNAME", "ZPERSON.ZDISPLAYNAME", "ZPERSON.ZPERSONUUID", "ZPERSON.ZKEYFACE"}},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.omitted = c.omitted;
        EXPECT_EQ(PhotosLibrary::open(writeLibrary(folder, fixture)).schemaProblems(), c.problems);
    }
}

// The records' text with the library folder written as "<library>", so that two libraries compare.
std::string recordsText(const PhotosLibrary::Catalog& catalog, const PhotosLibrary& library)
{
    std::string text = catalog.name;
    const std::string folder = library.url().string();
    for (const auto& record : catalog.records) {
        std::string line = record.pythonCanonicalText();
        for (auto at = line.find(folder); at != std::string::npos; at = line.find(folder, at))
            line.replace(at, folder.size(), "<library>");
        text += "\n" + line;
    }
    return text;
}

// macOS 14 names the edited flag ZHASADJUSTMENTS, macOS 15 ZADJUSTMENTSSTATE: the same photos read the
// same from either library.
TEST(PhotosLibrary, AMacOS14LibraryReadsAsTheSameLibraryOfMacOS15)
{
    auto fixture = testing::ImportLibrary::fixture({.photos = 9, .previewWidth = 32, .previewHeight = 24});
    // Without a preview an edited photo has no usable source, while an unedited one has its original.
    (void)fixture.add(PhotosLibraryFixture::Asset{.adjustments = 2, .created = 650000000.0, .preview = false});
    (void)fixture.add(PhotosLibraryFixture::Asset{.created = 650100000.0, .preview = false});
    TemporaryFolder folder;
    const auto newer = testing::ImportLibrary::write(folder / "15", fixture);
    fixture.shape = PhotosLibraryFixture::Shape::macOS14;
    const auto older = testing::ImportLibrary::write(folder / "14", fixture);

    const auto macOS15 = PhotosLibrary::open(newer.folder);
    const auto macOS14 = PhotosLibrary::open(older.folder);
    EXPECT_EQ(macOS15.editedColumn(), "ZADJUSTMENTSSTATE");
    EXPECT_EQ(macOS14.editedColumn(), "ZHASADJUSTMENTS");
    EXPECT_TRUE(macOS14.schemaProblems().empty());
    EXPECT_EQ(macOS14.quality(), macOS15.quality());
    EXPECT_EQ(macOS14.people(1), macOS15.people(1));
    EXPECT_EQ(macOS14.albums(1), macOS15.albums(1));
    EXPECT_EQ(macOS14.events(1, 1), macOS15.events(1, 1));

    const auto all = macOS14.dateRangeCatalog(0, 700000000, "All");
    ASSERT_EQ(all.records.size(), 11U);
    const struct {
        const char* name;
        Subject subject;
    } subjects[] = {
        {"person", Subject::Person{newer.anna}},
        {"people", Subject::People{{newer.anna, newer.ben}, true}},
        {"album", Subject::Album{newer.album, "Summer"}},
        {"trip", Subject::Event{newer.trip, "trip", "Lake Days", {}, {}}},
    };
    for (const auto& s : subjects)
        EXPECT_EQ(recordsText(macOS14.catalog(s.subject), macOS14), recordsText(macOS15.catalog(s.subject), macOS15))
            << s.name;
    EXPECT_EQ(recordsText(all, macOS14), recordsText(macOS15.dateRangeCatalog(0, 700000000, "All"), macOS15));

    const JSON& edited = all.records[9];
    EXPECT_EQ(edited["edited"].value().asBool(), true);
    EXPECT_TRUE(edited["source_path"].value().isNull());
    EXPECT_EQ(all.records[10]["edited"].value().asBool(), false);
    EXPECT_FALSE(all.records[10]["source_path"].value().isNull());
}

// A library with neither name of the edited flag stays unsupported.
TEST(PhotosLibrary, ALibraryWithoutAnEditedFlagIsRefused)
{
    const struct {
        const char* name;
        PhotosLibraryFixture::Shape shape;
        std::set<std::string> omitted;
        std::vector<std::string> problems;
    } cases[] = {
        {"macOS 15 without ZADJUSTMENTSSTATE", PhotosLibraryFixture::Shape::macOS15, {"ZASSET.ZADJUSTMENTSSTATE"},
         {"ZASSET.ZADJUSTMENTSSTATE"}},
        {"macOS 14 without ZHASADJUSTMENTS", PhotosLibraryFixture::Shape::macOS14, {"ZASSET.ZHASADJUSTMENTS"},
         {"ZASSET.ZADJUSTMENTSSTATE"}},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.shape = c.shape;
        fixture.omitted = c.omitted;
        const auto library = PhotosLibrary::open(writeLibrary(folder, fixture));
        EXPECT_EQ(library.schemaProblems(), c.problems) << c.name;
        try {
            (void)library.dateRangeCatalog(0, 700000000, "All");
            ADD_FAILURE() << c.name << ": read photos without an edited flag";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.message, schemaMessage) << c.name;
        }
    }
}

TEST(PhotosLibrary, SchemaSQLListsTheRequiredTablesInNameOrder)
{
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(writeLibrary(folder));
    const std::string text = library.schemaSQL();
    std::vector<std::string> statements;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(";\n", start);
        ASSERT_NE(end, std::string::npos);
        statements.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(statements.size(), 4u);  // each followed by ";\n"
    const char* order[] = {"ZADDITIONALASSETATTRIBUTES", "ZASSET", "ZDETECTEDFACE", "ZPERSON"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(statements[i].rfind(std::string("CREATE TABLE ") + order[i] + " (", 0), 0u) << statements[i];

    TemporaryFolder bare;
    PhotosLibraryFixture fixture;
    fixture.omitted = {"ZASSET", "ZPERSON", "ZDETECTEDFACE", "ZADDITIONALASSETATTRIBUTES"};
    EXPECT_EQ(PhotosLibrary::open(writeLibrary(bare, fixture)).schemaSQL(), ";\n");
}

TEST(PhotosLibrary, FindsTheAlbumLinkTableWhateverItsNumbers)
{
    const PhotosLibraryFixture::AlbumLink links[] = {
        {"Z_30ASSETS", "Z_30ALBUMS", "Z_3ASSETS"},
        {"Z_26ASSETS", "Z_26ALBUMS", "Z_4ASSETS"},
    };
    for (const auto& link : links) {
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.albumLink = link;
        const auto found = PhotosLibrary::open(writeLibrary(folder, fixture)).albumJoinTable();
        EXPECT_EQ(found, (PhotosLibrary::AlbumJoin{link.table, link.albumColumn, link.assetColumn})) << link.table;
    }

    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.albumLink = {"Z_30ASSETS", "Z_30FOLDERS", "Z_3ASSETS"};
    try {
        (void)PhotosLibrary::open(writeLibrary(folder, fixture)).albumJoinTable();
        FAIL() << "took a table without an album column";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message, schemaMessage);
    }
}

TEST(PhotosLibrary, PassesOverLinkTablesWhoseNamesAreNoPlainIdentifiers)
{
    TemporaryFolder folder;
    const auto path = writeLibrary(folder);
    {
        // Sorts before Z_30ASSETS and has the right shape, but its name could not enter SQL unquoted.
        const auto database = SQLiteDatabase::openWritable(path / "database" / "Photos.sqlite", 20);
        (void)database.query(R"(CREATE TABLE "Z_0 x"" ASSETS" (Z_1ALBUMS INTEGER, Z_1ASSETS INTEGER))");
        (void)database.query(R"(CREATE TABLE "Z_1ASSETS" ("Z_1 ALBUMS" INTEGER, Z_1ALBUMS INTEGER, Z_3ASSETS INTEGER))");
        (void)database.query("PRAGMA journal_mode=DELETE");
    }
    const auto found = PhotosLibrary::open(path).albumJoinTable();
    EXPECT_EQ(found, (PhotosLibrary::AlbumJoin{"Z_1ASSETS", "Z_1ALBUMS", "Z_3ASSETS"}));
}

TEST(PhotosLibrary, HighlightsNeedEveryHighlightColumn)
{
    const struct {
        std::set<std::string> omitted;
        bool supported;
    } cases[] = {
        {{}, true},
        {{"ZPHOTOSHIGHLIGHT.ZSUBTITLE"}, false},
        {{"ZASSET.ZDAYGROUPHIGHLIGHTBEINGASSETS"}, false},
        {{"ZPHOTOSHIGHLIGHT"}, false},
        {{"ZPHOTOSHIGHLIGHT.ZKEYASSETPRIVATE"}, true},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.omitted = c.omitted;
        EXPECT_EQ(PhotosLibrary::open(writeLibrary(folder, fixture)).supportsHighlights(), c.supported)
            << (c.omitted.empty() ? "complete" : *c.omitted.begin());
    }
}

TEST(PhotosLibrary, ColumnNamesOfAMissingTableAreEmpty)
{
    TemporaryFolder folder;
    const auto library = PhotosLibrary::open(writeLibrary(folder));
    EXPECT_TRUE(library.columnNames("ZNOTHERE").empty());
    EXPECT_EQ(library.columnNames("ZPERSON"),
              (std::vector<std::string>{"Z_PK", "ZFULLNAME", "ZDISPLAYNAME", "ZPERSONUUID", "ZKEYFACE"}));
}

TEST(PhotosLibrary, OpensTheRealLibraryWithoutCreatingAFile)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto path = testing::copyOfRealLibrary(folder.path());
    const auto before = testing::listing(path);
    {
        const auto library = PhotosLibrary::open(path);
        EXPECT_EQ(library.quality(), (PhotosLibrary::Quality{true, true, true, true, true, true, true, true, true, true}));
        EXPECT_TRUE(library.schemaProblems().empty());
        EXPECT_TRUE(library.supportsHighlights());
        EXPECT_EQ(library.albumJoinTable(), (PhotosLibrary::AlbumJoin{"Z_30ASSETS", "Z_30ALBUMS", "Z_3ASSETS"}));
        // The newest rows live only in the -wal file; all 16 assets are seen.
        EXPECT_EQ(library.database().query("SELECT count(*) AS n FROM ZASSET")[0].integer("n"), 16);
    }
    EXPECT_EQ(testing::listing(path), before);
}

TEST(PhotosLibrary, OpensALogModeLibraryOnAReadOnlyFolderWithoutCreatingAFile)
{
    // A library copied from a Mac after Photos quit: write-ahead-log mode, no -wal or -shm beside it.
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.writeAheadLog = true;
    const auto path = writeLibrary(folder, fixture);
    const auto database = path / "database";
    ASSERT_FALSE(std::filesystem::exists(database / "Photos.sqlite-shm"));
    std::filesystem::permissions(database, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto before = testing::listing(path);
    {
        const auto library = PhotosLibrary::open(path);
        EXPECT_TRUE(library.quality().any());
        EXPECT_EQ(library.database().query("SELECT count(*) AS n FROM ZASSET")[0].integer("n"), 1);
    }
    // Root ignores the permission bits, so the listing is what shows that nothing was created.
    EXPECT_EQ(testing::listing(path), before);
    std::filesystem::permissions(database, std::filesystem::perms::owner_all);
}

// A file system that behaves like a read-only mount: no file can be created or opened for writing and
// the shared-memory index of a write-ahead log cannot be opened. It stands in for the mount because
// root, which runs the tests, passes every permission check of an ordinary folder.
class ReadOnlyMount {
public:
    ReadOnlyMount()
    {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "read-only-mount";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &ReadOnlyMount::open;
        methods_ = {};
        methods_.iVersion = 3;
        methods_.xClose = [](sqlite3_file* f) {
            const int status = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
            f->pMethods = nullptr;
            return status;
        };
        methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
        methods_.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; };
        methods_.xTruncate = [](sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; };
        methods_.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
        methods_.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        methods_.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
        methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        methods_.xShmMap = [](sqlite3_file*, int, int, int, void volatile**) { return SQLITE_CANTOPEN; };
        methods_.xShmLock = [](sqlite3_file*, int, int, int) { return SQLITE_READONLY; };
        methods_.xShmBarrier = [](sqlite3_file*) {};
        methods_.xShmUnmap = [](sqlite3_file*, int) { return SQLITE_OK; };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
        sqlite3_vfs_register(&vfs_, 1);  // the default for every connection opened meanwhile
    }
    ~ReadOnlyMount()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

private:
    struct File {
        sqlite3_file header;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* self = static_cast<ReadOnlyMount*>(vfs->pAppData);
        file->pMethods = nullptr;
        if ((flags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) != 0)
            return SQLITE_CANTOPEN;
        const int status = self->base_->xOpen(self->base_, name, real(file), flags, outFlags);
        if (status == SQLITE_OK)
            file->pMethods = &self->methods_;
        return status;
    }

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

TEST(PhotosLibrary, OpensALogModeLibraryWhoseIndexCannotBeUsedOnAReadOnlyMount)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto path = testing::copyOfRealLibrary(folder.path());
    const auto before = testing::listing(path);
    {
        ReadOnlyMount mount;
        // A plain read-only connection cannot read here: the index cannot be opened.
        sqlite3* plain = nullptr;
        const std::string address = "file:" + (path / "database" / "Photos.sqlite").string() + "?mode=ro";
        ASSERT_EQ(sqlite3_open_v2(address.c_str(), &plain, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
        EXPECT_NE(sqlite3_exec(plain, "SELECT count(*) FROM ZASSET", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(plain);

        // The library opens all the same, with its log: the reader opens every file for reading only
        // and never needs to write the index.
        const auto library = PhotosLibrary::open(path);
        EXPECT_TRUE(library.quality().any());
        EXPECT_EQ(library.database().query("SELECT count(*) AS n FROM ZASSET")[0].integer("n").value_or(0), 16);
        EXPECT_EQ(library.peopleFromDatabase(1).size(), 3u);
    }
    EXPECT_EQ(testing::listing(path), before);
}


const std::string busyMessage = "Photos is using this library right now. Try again in a moment.";

// "<photos> photos, <people> people" as the opened library counts them, or the message of its failure
// as the library's readers report it.
std::string openingOutcome(const std::filesystem::path& library)
{
    try {
        const auto opened = PhotosLibrary::open(library);
        const auto photos = PhotosLibrary::mappingSchemaErrors([&] {
            return opened.database().query("SELECT count(*) AS n FROM ZASSET")[0].integer("n").value_or(-1);
        });
        return std::to_string(photos) + " photos, " + std::to_string(opened.peopleFromDatabase(1).size()) + " people";
    } catch (const EngineError& error) {
        return error.message;
    }
}

// The opening runs in a child that an alarm ends, so that an opening that waits for ever fails the
// test instead of hanging it. The child tells the outcome it found when it is not the expected one.
void expectOutcome(const std::filesystem::path& library, const std::string& expected, const char* name)
{
    EXPECT_EXIT(
        {
            ::alarm(20);
            const std::string outcome = openingOutcome(library);
            if (outcome == expected)
                std::_Exit(0);
            std::fprintf(stderr, "%s\n", outcome.c_str());
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "")
        << name;
}

void overwrite(const std::filesystem::path& file, std::size_t size)
{
    std::string noise(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        noise[i] = static_cast<char>((i * 151 + 7) % 251);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << noise;
}

void makeFIFO(const std::filesystem::path& file)
{
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
}

// The library belongs to Photos: whatever state its database files are in, opening and reading it
// creates, changes and deletes nothing in its folder. Damages that leave a readable database open it,
// the others are refused, and nothing waits on a FIFO.
TEST(PhotosLibrary, OpeningADamagedLibraryChangesNothingInIt)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    namespace fs = std::filesystem;
    const std::string whole = "16 photos, 3 people";      // the database with its log
    const std::string withoutLog = "16 photos, 5 people";  // the database file alone
    const struct {
        const char* name;
        std::function<void(const fs::path& database)> damage;
        std::string outcome;
    } cases[] = {
        {"intact", [](const fs::path&) {}, whole},
        {"the log without its index", [](const fs::path& d) { fs::remove(d / "Photos.sqlite-shm"); }, whole},
        {"the index emptied", [](const fs::path& d) { fs::resize_file(d / "Photos.sqlite-shm", 0); }, whole},
        {"the index of noise", [](const fs::path& d) { overwrite(d / "Photos.sqlite-shm", 32768); }, whole},
        {"the index a FIFO", [](const fs::path& d) { makeFIFO(d / "Photos.sqlite-shm"); }, whole},
        {"the index a link", [](const fs::path& d) {
             fs::remove(d / "Photos.sqlite-shm");
             fs::create_symlink("/dev/zero", d / "Photos.sqlite-shm");
         }, whole},
        {"no log", [](const fs::path& d) { fs::remove(d / "Photos.sqlite-wal"); }, withoutLog},
        {"the log emptied", [](const fs::path& d) { fs::resize_file(d / "Photos.sqlite-wal", 0); }, withoutLog},
        {"the log of noise", [](const fs::path& d) { overwrite(d / "Photos.sqlite-wal", 65536); }, withoutLog},
        {"the log a FIFO", [](const fs::path& d) { makeFIFO(d / "Photos.sqlite-wal"); }, withoutLog},
        {"the log cut in its first frame", [](const fs::path& d) { fs::resize_file(d / "Photos.sqlite-wal", 2000); },
         withoutLog},
        {"the database emptied", [](const fs::path& d) { fs::resize_file(d / "Photos.sqlite", 0); }, damageMessage},
        {"the database shorter than its header", [](const fs::path& d) { fs::resize_file(d / "Photos.sqlite", 50); },
         damageMessage},
        {"the database cut after its first page, without its log", [](const fs::path& d) {
             fs::resize_file(d / "Photos.sqlite", 4096);
             fs::remove(d / "Photos.sqlite-wal");
         }, damageMessage},
        {"the database cut to a tenth", [](const fs::path& d) {
             fs::resize_file(d / "Photos.sqlite", fs::file_size(d / "Photos.sqlite") / 10);
         }, damageMessage},
        {"the database of noise", [](const fs::path& d) { overwrite(d / "Photos.sqlite", 65536); }, damageMessage},
        {"the database a folder", [](const fs::path& d) {
             fs::remove(d / "Photos.sqlite");
             fs::create_directory(d / "Photos.sqlite");
         }, damageMessage},
        {"the database a FIFO", [](const fs::path& d) { makeFIFO(d / "Photos.sqlite"); }, damageMessage},
        {"a database of another schema", [](const fs::path& d) {
             fs::remove(d / "Photos.sqlite-wal");
             fs::remove(d / "Photos.sqlite-shm");
             PhotosLibraryFixture::change(d.parent_path(), "DROP TABLE ZASSET");
         }, schemaMessage},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto library = testing::copyOfRealLibrary(folder.path());
        c.damage(library / "database");
        const auto before = testing::fingerprint(library);
        expectOutcome(library, c.outcome, c.name);
        EXPECT_EQ(testing::fingerprint(library), before) << c.name;
    }
}

// A database that SQLite cannot read as one, or that holds no table at all, is named as damaged; a
// real database of a schema the reader does not know is named for its schema, when a reading needs
// what it lacks.
TEST(PhotosLibrary, DamageIsNamedAsDamageAndAnUnknownSchemaAsASchema)
{
    namespace fs = std::filesystem;
    const auto database = [](const fs::path& library) { return library / "database" / "Photos.sqlite"; };
    const struct {
        const char* name;
        std::function<void(const fs::path& library)> change;
        std::string outcome;
    } cases[] = {
        {"intact", [](const fs::path&) {}, "1 photos, 0 people"},
        {"emptied", [&](const fs::path& l) { fs::resize_file(database(l), 0); }, damageMessage},
        {"shorter than its header", [&](const fs::path& l) { fs::resize_file(database(l), 60); }, damageMessage},
        {"cut in half", [&](const fs::path& l) { fs::resize_file(database(l), fs::file_size(database(l)) / 2); },
         damageMessage},
        {"noise of its own size", [&](const fs::path& l) { overwrite(database(l), fs::file_size(database(l))); },
         damageMessage},
        {"a folder", [&](const fs::path& l) {
             fs::remove(database(l));
             fs::create_directory(database(l));
         }, damageMessage},
        {"a FIFO", [&](const fs::path& l) { makeFIFO(database(l)); }, damageMessage},
        {"a database without tables", [&](const fs::path& l) {
             std::ofstream(database(l), std::ios::trunc).close();  // an empty database, written anew
             PhotosLibraryFixture::change(l, "PRAGMA user_version = 1");
         }, damageMessage},
        {"a database of another program", [&](const fs::path& l) {
             std::ofstream(database(l), std::ios::trunc).close();
             PhotosLibraryFixture::change(l, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
         }, schemaMessage},
        {"a Photos database without its people", [&](const fs::path& l) {
             PhotosLibraryFixture::change(l, "DROP TABLE ZPERSON");
         }, schemaMessage},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto library = writeLibrary(folder);
        c.change(library);
        expectOutcome(library, c.outcome, c.name);
    }
}

// Another program that holds the library keeps it for a while: the opening says so within a few
// seconds instead of waiting long and then calling the library unsupported, and changes nothing.
TEST(PhotosLibrary, ALibraryThatAnotherProgramHoldsIsReportedBusy)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    namespace fs = std::filesystem;
    const auto raw = [](const fs::path& database) {
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(database.c_str(), &handle), SQLITE_OK);
        return std::unique_ptr<sqlite3, decltype(&sqlite3_close)>(handle, &sqlite3_close);
    };
    const auto run = [](sqlite3* handle, const char* sql) {
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle) << ": " << sql;
    };
    const auto expectBusy = [](const fs::path& library, const char* name) {
        const auto before = testing::fingerprint(library);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(openingError(library), busyMessage) << name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << name;
        EXPECT_EQ(testing::fingerprint(library), before) << name;
    };

    {
        // A library in rollback mode whose writer holds it exclusively.
        TemporaryFolder folder;
        const auto library = writeLibrary(folder);
        const auto writer = raw(library / "database" / "Photos.sqlite");
        run(writer.get(), "BEGIN EXCLUSIVE");
        expectBusy(library, "an exclusive lock");
        run(writer.get(), "ROLLBACK");
    }
    {
        // A write that did not finish: the journal beside the database is hot, and only a writer may
        // roll it back. The library is copied while the write is under way.
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.add(PhotosLibraryFixture::Asset{});
        const auto library = fixture.write(folder / "live");
        const auto writer = raw(library / "database" / "Photos.sqlite");
        run(writer.get(), "PRAGMA cache_size=1");
        run(writer.get(), "BEGIN");
        run(writer.get(), "UPDATE ZASSET SET ZWIDTH = ZWIDTH + 1");
        run(writer.get(), "CREATE TABLE ZFILLER (x)");
        run(writer.get(), "INSERT INTO ZFILLER WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                          "SELECT zeroblob(512) FROM n");
        ASSERT_TRUE(fs::exists(library / "database" / "Photos.sqlite-journal"));
        fs::copy(folder / "live", folder / "copied", fs::copy_options::recursive);
        run(writer.get(), "ROLLBACK");
        expectBusy(folder / "copied" / "Test.photoslibrary", "a hot journal");
    }
    {
        // The real library in write-ahead-log mode, held by a writer in exclusive locking mode.
        TemporaryFolder folder;
        const auto library = testing::copyOfRealLibrary(folder.path());
        const auto writer = raw(library / "database" / "Photos.sqlite");
        run(writer.get(), "PRAGMA locking_mode=EXCLUSIVE");
        run(writer.get(), "BEGIN EXCLUSIVE");
        expectBusy(library, "a log held exclusively");
        run(writer.get(), "ROLLBACK");
    }
    {
        // Another process holds the log index's lock for writing, as while it rebuilds the index.
        TemporaryFolder folder;
        const auto library = testing::copyOfRealLibrary(folder.path());
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            const int index = ::open((library / "database" / "Photos.sqlite-shm").c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 128;
            lock.l_len = 1;
            const char held = index >= 0 && ::fcntl(index, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)::write(ready[1], &held, 1);
            ::pause();
            std::_Exit(0);
        }
        char held = 0;
        ASSERT_EQ(::read(ready[0], &held, 1), 1);
        EXPECT_EQ(held, 'y');
        expectBusy(library, "the index held by another process");
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(openingOutcome(library), "16 photos, 3 people") << "once the index came free";
    }
}

}  // namespace
}  // namespace rirazovar
