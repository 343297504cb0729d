#include "app/maker/maker_step.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class MakerStepTest : public QObject {
    Q_OBJECT
private slots:
    void stepsInOrderWithTheirTexts();
    void nextAndPreviousStopAtTheEnds();
};

void MakerStepTest::stepsInOrderWithTheirTexts()
{
    const struct {
        MakerStep step;
        std::int64_t raw;
        const char* title;
        const char* heading;
        const char* next;
    } cases[] = {
        {MakerStep::photos, 1, "Photos", "Who, or what, is this poster for?", "Next: the occasion"},
        {MakerStep::occasion, 2, "Occasion", "What is the occasion?", "Next: their name"},
        {MakerStep::name, 3, "Name", "Who is it for?", "Next: the size"},
        {MakerStep::size, 4, "Size", "How big?", "Next: the look"},
        {MakerStep::look, 5, "Look", "Which look?", "Next: the lettering"},
        {MakerStep::lettering, 6, "Lettering", "Which lettering for the name?", "Next: the caption"},
        {MakerStep::caption, 7, "Caption", "What goes under the photos?", "Next: fine-tune"},
    };
    QCOMPARE(MakerStep::all().size(), std::size(cases));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        QVERIFY2(MakerStep::all()[index] == c.step, c.title);
        QCOMPARE(c.step.rawValue(), c.raw);
        // The case's name is its English title in lower case.
        QCOMPARE(QString::fromLatin1(c.step.caseName()), QString::fromLatin1(c.title).toLower());
        QVERIFY2(MakerStep::fromRawValue(c.raw) == c.step, c.title);
        QCOMPARE(c.step.title(), std::string(c.title));
        QCOMPARE(c.step.heading(), std::string(c.heading));
        QCOMPARE(c.step.nextLabel(), std::string(c.next));
        if (index > 0)
            QVERIFY2(cases[index - 1].step < c.step, c.title);
    }
    for (const std::int64_t raw : {0, 8, -1})
        QVERIFY2(!MakerStep::fromRawValue(raw), qPrintable(QString::number(raw)));
}

void MakerStepTest::nextAndPreviousStopAtTheEnds()
{
    QVERIFY(!MakerStep::photos.previous());
    QVERIFY(!MakerStep::caption.next());
    QVERIFY(MakerStep::photos.next() == MakerStep::occasion);
    QVERIFY(MakerStep::occasion.previous() == MakerStep::photos);
    QVERIFY(MakerStep::lettering.next() == MakerStep::caption);
    QVERIFY(MakerStep::caption.previous() == MakerStep::lettering);
}

RIRAZOVAR_QT_TEST(MakerStepTest)

}  // namespace rirazovar

#include "maker_step_test.moc"
