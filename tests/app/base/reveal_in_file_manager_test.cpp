// Showing a file in the desktop's file manager: the file manager's ShowItems on the bus, and the folder
// opened instead where the bus is missing or no file manager answers on it.
#include "app/base/reveal_in_file_manager.h"

#include <QDBusConnection>
#include <QTest>
#include <vector>

#include "tests/support/app/no_bus.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// Set by the ctest entry that runs this class on a bus of its own that starts no service on demand: only
// there may the tests own the file manager's name, and only there is a missing one surely missing.
constexpr const char* revealBusVariable = "RIRAZOVAR_PRIVATE_SESSION_BUS";

#define NEED_REVEAL_BUS()                                                                                      \
    do {                                                                                                        \
        if (!qEnvironmentVariableIsSet(revealBusVariable))                                                     \
            QSKIP("Needs a private session bus: ctest's app_base_reveal runs this under dbus-run-session.");    \
        QVERIFY(QDBusConnection::sessionBus().isConnected());                                                   \
    } while (false)

// A file manager on its own connection to the bus, recording what it is asked to show.
class FileManagerListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    FileManagerListener() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "file-manager")) {}
    ~FileManagerListener() override
    {
        connection_.unregisterObject(fileManagerPath);
        connection_.unregisterService(fileManagerService);
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool listen()
    {
        return connection_.registerObject(fileManagerPath, this, QDBusConnection::ExportAllSlots) &&
               connection_.registerService(fileManagerService);
    }

    std::vector<QStringList> shown;
    std::vector<QString> startupIDs;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        shown.push_back(uris);
        startupIDs.push_back(startupId);
    }

private:
    QDBusConnection connection_;
};


}  // namespace

class RevealInFileManagerTest : public QObject {
    Q_OBJECT
private slots:
    void withoutABusTheFolderOpens();
    void theFileManagerSelectsTheFile();
    void withoutAFileManagerTheFolderOpens();
};

void RevealInFileManagerTest::withoutABusTheFolderOpens()
{
    std::vector<QUrl> opened;
    revealInFileManager("/home/ann/Videos/Anna show.mp4", testing::noBus(), [&](const QUrl& folder) { opened.push_back(folder); });
    QCOMPARE(opened, std::vector<QUrl>{QUrl(QStringLiteral("file:///home/ann/Videos"))});
}

void RevealInFileManagerTest::theFileManagerSelectsTheFile()
{
    NEED_REVEAL_BUS();
    FileManagerListener fileManager;
    QVERIFY(fileManager.listen());
    std::vector<QUrl> opened;
    revealInFileManager("/home/ann/Videos/Anna & Ben #1.mp4", QDBusConnection::sessionBus(),
                        [&](const QUrl& folder) { opened.push_back(folder); });
    QTRY_COMPARE(fileManager.shown.size(), std::size_t{1});
    QCOMPARE(fileManager.shown[0], QStringList{QStringLiteral("file:///home/ann/Videos/Anna%20&%20Ben%20%231.mp4")});
    QCOMPARE(fileManager.startupIDs[0], QString());
    QTest::qWait(100);
    QVERIFY(opened.empty());
}

void RevealInFileManagerTest::withoutAFileManagerTheFolderOpens()
{
    NEED_REVEAL_BUS();
    std::vector<QUrl> opened;
    revealInFileManager("/home/ann/Videos/show.mp4", QDBusConnection::sessionBus(),
                        [&](const QUrl& folder) { opened.push_back(folder); });
    QVERIFY(opened.empty());
    QTRY_COMPARE(opened, std::vector<QUrl>{QUrl(QStringLiteral("file:///home/ann/Videos"))});
}

RIRAZOVAR_QT_TEST(RevealInFileManagerTest)

}  // namespace rirazovar

#include "reveal_in_file_manager_test.moc"
