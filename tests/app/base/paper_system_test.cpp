#include "app/base/paper_system.h"

#include <QLocale>
#include <QTest>

#include "app/base/studio_prefs.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

class PaperSystemTest : public QObject {
    Q_OBJECT
private slots:
    void rawValuesAreExact();
    void aStoredChoiceWinsOverTheLocale();
    void sizeNotesNameTheKnownPapers();
};

void PaperSystemTest::rawValuesAreExact()
{
    QVERIFY(PaperSystem::fromRawValue("iso") == PaperSystem::iso);
    QVERIFY(PaperSystem::fromRawValue("us") == PaperSystem::us);
    for (const char* text : {"ISO", "US", "metric", "", " us"})
        QVERIFY2(!PaperSystem::fromRawValue(text), text);
    QCOMPARE(PaperSystem::us.rawValue(), QString("us"));
    QCOMPARE(PaperSystem::iso.rawValue(), QString("iso"));
}

void PaperSystemTest::aStoredChoiceWinsOverTheLocale()
{
    const PaperSystem byLocale =
        QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? PaperSystem::us : PaperSystem::iso;
    const struct {
        std::optional<QString> stored;
        PaperSystem expected;
    } cases[] = {
        {"us", PaperSystem::us}, {"iso", PaperSystem::iso},
        {"metric", byLocale},    {"US", byLocale},
        {std::nullopt, byLocale},
    };
    for (const auto& c : cases) {
        testing::TemporaryHome home;
        if (c.stored)
            setStudioPref("studio.paperSystem", *c.stored);
        QVERIFY2(PaperSystem::current() == c.expected, qPrintable(c.stored.value_or("absent")));
    }
}

void PaperSystemTest::sizeNotesNameTheKnownPapers()
{
    const struct {
        const char* paper;
        std::optional<QString> note;
    } cases[] = {
        {"A0", "Sixteen sheets of printer paper. Fits above a sofa."},
        {"70x100", "Fits above a sofa."},
        {"US24x36", "Fits above a sofa."},
        {"50x70", "Fits above a desk or a sideboard."},
        {"US18x24", "Fits above a desk or a sideboard."},
        {"A2", "Four sheets of printer paper. Fits above a desk or a sideboard."},
        {"A3", "Two sheets of printer paper. Fits on a shelf or a narrow wall."},
        {"US11x17", "Two sheets of letter paper. Fits on a shelf or a narrow wall."},
        {"A1", std::nullopt},
        {"a0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(PaperSystem::sizeNote(c.paper) == c.note, c.paper);
}

RIRAZOVAR_QT_TEST(PaperSystemTest)

}  // namespace rirazovar

#include "paper_system_test.moc"
