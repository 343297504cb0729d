#include "app/base/interface_language.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <unicode/locid.h>

#include "app/base/app_settings.h"
#include "engine/core/localization.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

void writeSettingsFile(const testing::TemporaryHome& home, const std::string& text)
{
    std::filesystem::create_directories(home.settingsFile().parent_path());
    std::ofstream(home.settingsFile()) << text;
}

}  // namespace

class InterfaceLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void offersSevenLanguages();
    void sameAsSystemTakesTheFirstLanguageOffered();
    void readsTheStoredChoice();
    void storesAndRemovesTheChoice();
    void startsInTheStoredLanguageWhenOffered();
    void speaksTheInstalledLanguage();
    void aCatalogueKeepsOnlyTexts();
};

void InterfaceLanguageTest::cleanup()
{
    systemLanguages = [] { return QLocale::system().uiLanguages(); };
    installInterfaceLanguage("en");
}

void InterfaceLanguageTest::offersSevenLanguages()
{
    QStringList rows;
    for (const auto& language : appLanguages())
        rows << language.flag + ' ' + language.code + ' ' + language.name;
    QCOMPARE(rows, (QStringList{"🇬🇧 en English", "🇳🇱 nl Nederlands", "🇪🇸 es Español", "🇩🇪 de Deutsch",
                                "🇫🇷 fr Français", "🇧🇷 pt Português", "🇮🇹 it Italiano"}));
}

void InterfaceLanguageTest::sameAsSystemTakesTheFirstLanguageOffered()
{
    const struct {
        std::optional<QString> choice;
        QStringList preferred;
        QString expected;
    } cases[] = {
        {std::nullopt, {"zh-Hans", "pt-BR", "en-GB"}, "pt"},
        {std::nullopt, {"zh-Hans", "ja"}, "en"},
        {std::nullopt, {"de-AT", "en-US"}, "de"},
        {std::nullopt, {"C"}, "en"},
        {std::nullopt, {}, "en"},
        {"nl", {"de-DE"}, "nl"},
    };
    for (const auto& c : cases)
        QVERIFY2(effectiveLanguage(c.choice, c.preferred) == c.expected, qPrintable(c.preferred.join(',')));
}

void InterfaceLanguageTest::readsTheStoredChoice()
{
    const struct {
        const char* file;
        std::optional<QString> expected;
    } cases[] = {
        {"", std::nullopt},
        {"[General]\nAppleLanguages=nl\n", "nl"},
        {"[General]\nAppleLanguages=pt-BR\n", "pt"},
        {"[General]\nAppleLanguages=de, fr\n", "de"},
        {"[General]\nAppleLanguages=\n", std::nullopt},
        {"[General]\nAppleLanguages=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)\n", std::nullopt},
        // Another key of the same name elsewhere is no choice.
        {"[studioPrefs]\nAppleLanguages=nl\n", std::nullopt},
    };
    for (const auto& c : cases) {
        testing::TemporaryHome home;
        writeSettingsFile(home, c.file);
        QVERIFY2(appLanguageOverride() == c.expected, c.file);
    }
}

void InterfaceLanguageTest::storesAndRemovesTheChoice()
{
    testing::TemporaryHome home;
    appSettings()->setValue("projectPath", "/somewhere");
    setAppLanguage("it");
    QCOMPARE(appLanguageOverride(), QString("it"));
    QCOMPARE(appSettings()->value("AppleLanguages").toStringList(), QStringList{"it"});
    setAppLanguage(std::nullopt);
    QCOMPARE(appLanguageOverride(), std::nullopt);
    QVERIFY(!appSettings()->contains("AppleLanguages"));
    QCOMPARE(appSettings()->value("projectPath").toString(), QString("/somewhere"));
}

void InterfaceLanguageTest::startsInTheStoredLanguageWhenOffered()
{
    systemLanguages = [] { return QStringList{"fr-CA", "en-CA"}; };
    const struct {
        std::optional<QString> stored;
        QString expected;
    } cases[] = {{std::nullopt, "fr"}, {"de", "de"}, {"zh", "fr"}, {"en", "en"}};
    for (const auto& c : cases) {
        testing::TemporaryHome home;
        setAppLanguage(c.stored);
        QVERIFY2(startingLanguage() == c.expected, qPrintable(c.stored.value_or("none")));
    }
}

void InterfaceLanguageTest::speaksTheInstalledLanguage()
{
    QCOMPARE(appLanguageCode(), QString("en"));
    QCOMPARE(localized("Later"), std::string("Later"));

    installInterfaceLanguage("nl");
    QCOMPARE(appLanguageCode(), QString("nl"));
    QCOMPARE(localized("Later"), std::string("Later"));  // the same word in Dutch
    QCOMPARE(localized("Restart to change the language?"), std::string("Opnieuw starten om de taal te wijzigen?"));
    // Qt's own buttons speak it too, from the system's Qt translations.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("Annuleren"));
    QCOMPARE(QLocale().language(), QLocale::Dutch);
    QCOMPARE(std::string(icu::Locale::getDefault().getLanguage()), std::string("nl"));

    installInterfaceLanguage("de");
    QCOMPARE(localized("Restart to change the language?"), std::string("Neu starten, um die Sprache zu ändern?"));

    // Only the seven are looked for: anything else speaks English.
    installInterfaceLanguage("../de");
    QCOMPARE(appLanguageCode(), QString("en"));
    QCOMPARE(localized("Restart to change the language?"), std::string("Restart to change the language?"));
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));
}

void InterfaceLanguageTest::aCatalogueKeepsOnlyTexts()
{
    testing::TemporaryHome home;
    const auto file = home.path() / "xx.json";
    std::ofstream(file) << R"({"Later": "Plus tard", "Count": 3, "Nested": {"a": "b", "c": 1}, "Empty": {"one": 2}})";
    const auto catalogue = readLocalizationCatalogue(file);
    QCOMPARE(catalogue.texts.size(), std::size_t{1});
    QCOMPARE(catalogue.texts.at("Later"), std::string("Plus tard"));
    QCOMPARE(catalogue.plurals.size(), std::size_t{1});
    QCOMPARE(catalogue.plurals.at("Nested").size(), std::size_t{1});
    QCOMPARE(catalogue.plurals.at("Nested").at("a"), std::string("b"));

    std::ofstream(file) << R"({"Later": "Plus tard",)";
    QVERIFY(readLocalizationCatalogue(file).texts.empty());
    QVERIFY(readLocalizationCatalogue(home.path() / "missing.json").texts.empty());
}

RIRAZOVAR_QT_TEST(InterfaceLanguageTest)

}  // namespace rirazovar

#include "interface_language_test.moc"
