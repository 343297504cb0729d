#include "app/base/paper_system.h"

#include <QLocale>
#include <QTest>

#include "app/base/studio_prefs.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

class PaperSystemTest : public QObject {
    Q_OBJECT
private slots:
    void rawValuesAreExact();
    void cleanup() { PaperSystem::localeMeasurement = systemMeasurement_; }
    void aStoredChoiceWinsOverTheLocale();
    void labelsAndNotesOfEachPaper();
    void onlyNamedCentimetreSizesAreCentimetreSizes();

private:
    std::function<QLocale::MeasurementSystem()> systemMeasurement_ = PaperSystem::localeMeasurement;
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
    using enum QLocale::MeasurementSystem;
    const struct {
        std::optional<QString> stored;
        QLocale::MeasurementSystem locale;
        PaperSystem expected;
    } cases[] = {
        {"us", MetricSystem, PaperSystem::us},
        {"iso", ImperialUSSystem, PaperSystem::iso},
        {"us", ImperialUKSystem, PaperSystem::us},
        // Other letters and other words are no choice: the locale decides.
        {"US", MetricSystem, PaperSystem::iso},
        {"US", ImperialUSSystem, PaperSystem::us},
        {"metric", MetricSystem, PaperSystem::iso},
        {"metric", ImperialUSSystem, PaperSystem::us},
        {std::nullopt, ImperialUSSystem, PaperSystem::us},
        {std::nullopt, MetricSystem, PaperSystem::iso},
        {std::nullopt, ImperialUKSystem, PaperSystem::iso},
    };
    for (const auto& c : cases) {
        testing::TemporaryHome home;
        if (c.stored)
            setStudioPref("studio.paperSystem", *c.stored);
        PaperSystem::localeMeasurement = [&c] { return c.locale; };
        const QString name = c.stored.value_or("absent") + " over locale " + QString::number(c.locale);
        QVERIFY2(PaperSystem::current() == c.expected, qPrintable(name));
    }
    // The choice is read afresh at each call.
    testing::TemporaryHome home;
    PaperSystem::localeMeasurement = [] { return MetricSystem; };
    QVERIFY(PaperSystem::current() == PaperSystem::iso);
    setStudioPref("studio.paperSystem", "us");
    QVERIFY(PaperSystem::current() == PaperSystem::us);
}

void PaperSystemTest::labelsAndNotesOfEachPaper()
{
    const struct {
        const char* paper;
        bool portrait;
        QString label;
        std::optional<QString> note;
    } cases[] = {
        {"A0", true, u"A0 \u00B7 84 \u00D7 119 cm"_s, "Sixteen sheets of printer paper. Fits above a sofa."},
        {"70x100", true, u"70 \u00D7 100 cm"_s, "Fits above a sofa."},
        {"US24x36", true, u"24 \u00D7 36 in (61 \u00D7 91 cm)"_s, "Fits above a sofa."},
        {"US24x36", false, u"24 \u00D7 36 in (61 \u00D7 91 cm)"_s, "Fits above a sofa."},
        {"50x70", true, u"50 \u00D7 70 cm"_s, "Fits above a desk or a sideboard."},
        {"50x70", false, u"50 \u00D7 70 cm"_s, "Fits above a desk or a sideboard."},
        {"US18x24", true, u"18 \u00D7 24 in (46 \u00D7 61 cm)"_s, "Fits above a desk or a sideboard."},
        {"US18x24", false, u"18 \u00D7 24 in (46 \u00D7 61 cm)"_s, "Fits above a desk or a sideboard."},
        {"A2", true, u"A2 \u00B7 42 \u00D7 59 cm"_s, "Four sheets of printer paper. Fits above a desk or a sideboard."},
        {"A2", false, u"A2 \u00B7 59 \u00D7 42 cm"_s, "Four sheets of printer paper. Fits above a desk or a sideboard."},
        {"A3", true, u"A3 \u00B7 30 \u00D7 42 cm"_s, "Two sheets of printer paper. Fits on a shelf or a narrow wall."},
        {"US11x17", true, u"11 \u00D7 17 in (28 \u00D7 43 cm)"_s,
         "Two sheets of letter paper. Fits on a shelf or a narrow wall."},
        // Papers the engine does not know are their own labels and have no note.
        {"A1", true, "A1", std::nullopt},
        {"a0", true, "a0", std::nullopt},
        {"", true, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString name = QString(c.paper) + (c.portrait ? " upright" : " lying");
        QCOMPARE(PaperSystem::sizeLabel(c.paper, c.portrait), c.label);
        QVERIFY2(PaperSystem::sizeNote(c.paper) == c.note, qPrintable(name));
    }
}

void PaperSystemTest::onlyNamedCentimetreSizesAreCentimetreSizes()
{
    for (const char* paper : {"50x70", "70x100"})
        QVERIFY2(PaperSystem::isCentimetreSize(paper), paper);
    for (const char* paper : {"A2", "A0", "US18x24", "50X70", "A1", ""})
        QVERIFY2(!PaperSystem::isCentimetreSize(paper), paper);
}

RIRAZOVAR_QT_TEST(PaperSystemTest)

}  // namespace rirazovar

#include "paper_system_test.moc"
