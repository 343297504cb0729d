#include "app/base/failure_text.h"

#include <QTest>
#include <cerrno>
#include <fstream>
#include <new>
#include <stdexcept>

#include "app/base/interface_language.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;

// The failure of the work, as the user reads it.
template <typename Work>
QString textOf(Work work)
{
    try {
        work();
    } catch (...) {
        return failureText(std::current_exception(), QStringLiteral("otherwise"));
    }
    return QStringLiteral("(no failure)");
}

}  // namespace

class FailureTextTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }
    void cleanupTestCase() { installInterfaceLanguage("en"); }
    void filesAndFoldersAreNamedWithWhatFailedAndWhy();
    void otherFailuresSayWhatTheUserCanUse();
    void theSentencesSpeakTheUsersLanguage();
};

void FailureTextTest::filesAndFoldersAreNamedWithWhatFailedAndWhy()
{
    testing::TemporaryHome home;
    const fs::path root = home.path();
    std::ofstream(root / "file.txt") << "text";
    fs::create_directories(root / "full" / "inside");
    const struct {
        const char* name;
        std::function<void()> work;
        QString text;
    } cases[] = {
        {"a missing document", [&] { (void)JSON::parseFile(root / "output" / "current.json"); },
         "The file “current.json” could not be read: no such file."},
        {"a folder read as a file", [&] { (void)fileContents(root / "full"); },
         "The file “full” could not be read: it is a folder."},
        {"a folder below a file", [&] { fs::create_directories(root / "file.txt" / "below"); },
         "The folder “below” could not be made: part of its path is not a folder."},
        {"a folder that is not empty", [&] { fs::remove(root / "full"); },
         "The folder “full” could not be removed: the folder is not empty."},
        {"a trailing slash", [&] { (void)fs::directory_iterator(root / "gone/"); },
         "The folder “gone” could not be read: no such folder."},
        {"a write refused", [&] { throw fileSystemError("cannot create the temporary file", root / "a.json", EACCES); },
         "The file “a.json” could not be saved: access is not allowed."},
        {"a full disk, whose words hold no operation", [&] { throw fileSystemError("cannot write", root / "b.png", ENOSPC); },
         "The file “b.png” could not be saved: the disk is full."},
        {"a read-only disk is no reading", [&] { throw fileSystemError("cannot replace the document", root / "c.json", EROFS); },
         "The file “c.json” could not be saved: the disk is read-only."},
        {"an error without words of its own", [&] { throw fileSystemError("cannot read the file", root / "d", EPROTO); },
         QString("The file “d” could not be read: the system reports error %1.").arg(EPROTO)},
        {"no path", [&] { throw fs::filesystem_error("cannot", std::make_error_code(std::errc::io_error)); },
         "The system refused: the disk reported an error."},
    };
    for (const auto& c : cases)
        QVERIFY2(textOf(c.work) == c.text, qPrintable(QString(c.name) + ": " + textOf(c.work)));
}

void FailureTextTest::otherFailuresSayWhatTheUserCanUse()
{
    const struct {
        const char* name;
        std::function<void()> work;
        QString text;
    } cases[] = {
        {"the system's own error", [] { throw EngineError("Choose a still image."); }, "Choose a still image."},
        {"the parser's", [] { (void)JSON::parse("{"); }, "Invalid JSON at byte 1"},
        {"another system call", [] { throw std::system_error(EMFILE, std::generic_category(), "getrandom"); },
         "The system refused: too many files are open."},
        {"a library's category", [] { throw std::system_error(std::make_error_code(std::future_errc::no_state)); },
         "otherwise"},
        {"memory", [] { throw std::bad_alloc(); }, "There is not enough memory to finish this."},
        {"a fault of the program", [] { (void)std::string().at(3); }, "otherwise"},
        {"no std::exception", [] { throw 3; }, "otherwise"},
    };
    for (const auto& c : cases)
        QVERIFY2(textOf(c.work).startsWith(c.text), qPrintable(QString(c.name) + ": " + textOf(c.work)));
    QCOMPARE(systemReason(std::make_error_code(std::errc::no_such_file_or_directory)), QString("no such file"));
}

void FailureTextTest::theSentencesSpeakTheUsersLanguage()
{
    installInterfaceLanguage("de");
    QCOMPARE(textOf([] { throw fileSystemError("cannot open the file", "/p/output/current.json", ENOENT); }),
             QString("Die Datei „current.json“ konnte nicht gelesen werden: die Datei existiert nicht."));
    installInterfaceLanguage("fr");
    QCOMPARE(textOf([] { throw fileSystemError("cannot create directories", "/p/data/thumbs", ENOSPC); }),
             QString("Impossible de créer le dossier «\u00A0thumbs\u00A0»\u00A0: le disque est plein."));
}

RIRAZOVAR_QT_TEST(FailureTextTest)

}  // namespace rirazovar

#include "failure_text_test.moc"
