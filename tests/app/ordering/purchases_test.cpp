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

RIRAZOVAR_QT_TEST(PurchasesTest)

}  // namespace rirazovar

#include "purchases_test.moc"
