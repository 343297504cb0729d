#include "app/ordering/purchases.h"

#include <QTest>

#include "app/base/interface_language.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class PurchasesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { installInterfaceLanguage("en"); }
    void speaksTheInterfaceLanguage();
    void legalPagesHaveTheirNamesInEachLanguage();
    void legalPagesAreOnTheWebsiteInTheShopsLanguage();
};

void PurchasesTest::speaksTheInterfaceLanguage()
{
    for (const auto& language : appLanguages()) {
        installInterfaceLanguage(language.code);
        QCOMPARE(Purchases::languageCode(), language.code);
    }
    installInterfaceLanguage("zh");
    QCOMPARE(Purchases::languageCode(), QString("en"));
}

void PurchasesTest::legalPagesHaveTheirNamesInEachLanguage()
{
    const struct {
        const char* language;
        const char* terms;
        const char* withdraw;
        const char* company;
        const char* privacy;
    } cases[] = {
        {"en", "terms", "withdraw", "company", "privacy"},
        {"nl", "voorwaarden", "herroepen", "bedrijfsgegevens", "privacy"},
        {"es", "condiciones", "desistimiento", "aviso-legal", "privacidad"},
        {"de", "agb", "widerruf", "impressum", "datenschutz"},
        {"fr", "conditions", "retractation", "mentions-legales", "confidentialite"},
        {"pt", "termos", "livre-resolucao", "informacao-legal", "privacidade"},
        {"it", "condizioni", "recesso", "note-legali", "privacy"},
    };
    for (const auto& c : cases) {
        const QString language = c.language;
        QCOMPARE(Purchases::legalPageSlug(language, "terms"), QString(c.terms));
        QCOMPARE(Purchases::legalPageSlug(language, "withdraw"), QString(c.withdraw));
        QCOMPARE(Purchases::legalPageSlug(language, "company"), QString(c.company));
        QCOMPARE(Purchases::legalPageSlug(language, "privacy"), QString(c.privacy));
        // A page the table does not know keeps its own name.
        QCOMPARE(Purchases::legalPageSlug(language, "shipping"), QString("shipping"));
    }
    QCOMPARE(Purchases::legalPageSlug("zh", "terms"), QString("terms"));
}

void PurchasesTest::legalPagesAreOnTheWebsiteInTheShopsLanguage()
{
    const QString host = Purchases::websiteHost();
    QVERIFY(!host.isEmpty());
    installInterfaceLanguage("de");
    QCOMPARE(Purchases::websiteURL("withdraw"), QUrl("https://" + host + "/de/widerruf/"));
    installInterfaceLanguage("fr");
    QCOMPARE(Purchases::websiteURL("company"), QUrl("https://" + host + "/fr/mentions-legales/"));
    installInterfaceLanguage("it");
    QCOMPARE(Purchases::websiteURL("privacy"), QUrl("https://" + host + "/it/privacy/"));
    installInterfaceLanguage("zh");
    QCOMPARE(Purchases::websiteURL("terms"), QUrl("https://" + host + "/en/terms/"));
}

RIRAZOVAR_QT_TEST(PurchasesTest)

}  // namespace rirazovar

#include "purchases_test.moc"
