#include "app/base/capitalized_words.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class CapitalizedWordsTest : public QObject {
    Q_OBJECT

private slots:
    void capitalisesEachWord()
    {
        const std::pair<const char*, const char*> cases[] = {
            {"retro", "Retro"},           {"Modern", "Modern"},         {"small-caps", "Small-caps"},
            {"NEON glow", "Neon Glow"},   {"two\twords\nhere", "Two\tWords\nHere"},
            {"", ""},                     {"élan", "Élan"},             {"3d look", "3d Look"},
        };
        for (const auto& [id, name] : cases)
            QVERIFY2(capitalizedWords(QString::fromUtf8(id)) == QString::fromUtf8(name), id);
    }
};

RIRAZOVAR_QT_TEST(CapitalizedWordsTest)

}  // namespace rirazovar

#include "capitalized_words_test.moc"
