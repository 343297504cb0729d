#include "app/base/studio_prefs.h"

#include <QTest>
#include <fstream>

#include "app/base/app_settings.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

// Writes the settings file as a person (or an older program) might have left it.
void writePrefsFile(const testing::TemporaryHome& home, const std::string& text)
{
    std::filesystem::create_directories(home.settingsFile().parent_path());
    std::ofstream(home.settingsFile()) << text;
}

// The keys the entry holds, as the file holds them after a write.
QStringList storedKeys()
{
    const auto settings = appSettings();
    settings->beginGroup("studioPrefs");
    return settings->childKeys();
}

}  // namespace

class StudioPrefsTest : public QObject {
    Q_OBJECT
private slots:
    void readsAndWritesSingleKeys();
    void anEntryThatIsNotAGroupOfTextsReadsEmpty();
    void onlyOneMeansOn();
};

void StudioPrefsTest::readsAndWritesSingleKeys()
{
    testing::TemporaryHome home;
    QCOMPARE(studioPref("studio.tipsSeen"), std::nullopt);

    setStudioPref("studio.tipsSeen", "1");
    QCOMPARE(storedKeys(), QStringList{"studio.tipsSeen"});
    QCOMPARE(studioPref("studio.tipsSeen"), QString("1"));

    setStudioPref("studio.collectionSort", "newest");
    setStudioPref("studio.collectionSort", "best");
    QCOMPARE(studioPref("studio.collectionSort"), QString("best"));
    QCOMPARE(studioPref("studio.tipsSeen"), QString("1"));
    // Keys are compared exactly.
    QCOMPARE(studioPref("Studio.tipsSeen"), std::nullopt);

    // A text with commas or quotes comes back as it was written.
    setStudioPref("studio.note", "a, \"b\"");
    QCOMPARE(studioPref("studio.note"), QString("a, \"b\""));
}

void StudioPrefsTest::anEntryThatIsNotAGroupOfTextsReadsEmpty()
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"a plain value", "[General]\nstudioPrefs=hello\n[studioPrefs]\nstudio.tipsSeen=1\n"},
        {"a list value", "[studioPrefs]\nstudio.tipsSeen=1\nstudio.moreOptions=1, 0\n"},
        {"a number value", "[studioPrefs]\nstudio.tipsSeen=1\nstudio.moreOptions=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)\n"},
        {"a nested group", "[studioPrefs]\nstudio.tipsSeen=1\nstudio/moreOptions=1\n"},
    };
    for (const auto& c : cases) {
        testing::TemporaryHome home;
        writePrefsFile(home, c.file);
        QVERIFY2(!studioPref("studio.tipsSeen"), c.name);
        QVERIFY2(!studioPref("studio.moreOptions"), c.name);

        // The next write starts from an empty entry: only the written key is left.
        setStudioPref("studio.paperSystem", "iso");
        QVERIFY2(storedKeys() == QStringList{"studio.paperSystem"}, c.name);
        QVERIFY2(studioPref("studio.paperSystem") == QString("iso"), c.name);
        QVERIFY2(!studioPref("studio.tipsSeen"), c.name);
        QVERIFY2(!appSettings()->contains("studioPrefs"), c.name);
    }
}

void StudioPrefsTest::onlyOneMeansOn()
{
    const struct {
        std::optional<QString> stored;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"true", false}, {"yes", false}, {"", false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        testing::TemporaryHome home;
        if (c.stored)
            setStudioPref("studio.moreOptions", *c.stored);
        QVERIFY2(studioPrefFlag("studio.moreOptions") == c.on, qPrintable(c.stored.value_or("absent")));
    }
}

RIRAZOVAR_QT_TEST(StudioPrefsTest)

}  // namespace rirazovar

#include "studio_prefs_test.moc"
