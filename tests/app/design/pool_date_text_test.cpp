#include "app/design/pool_date_text.h"

#include <QTest>
#include <QThread>

#include <unicode/locid.h>

#include "app/studio/drawer/photo_date_text.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class PoolDateTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writesTheDayOnceForEveryTextOfIt();
    void writesDatesOffTheGuiThreadWithoutKeepingThem();
};

void PoolDateTextTest::initTestCase()
{
    // The user's locale, as the interface language sets it at launch, before the first date is written.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    QVERIFY(U_SUCCESS(status));
}

void PoolDateTextTest::writesTheDayOnceForEveryTextOfIt()
{
    const std::size_t before = poolDateTextsKept();
    const struct {
        const char* date;
        const char* text;
        std::size_t kept;  // texts kept after this one
    } cases[] = {
        {"2021-07-14", "Jul 14, 2021", 1},
        // The same day with a time, in any spelling, shares the day's entry.
        {"2021-07-14T09:30:00", "Jul 14, 2021", 1},
        {"2021-07-14 23:59:59+02:00", "Jul 14, 2021", 1},
        {"2021-07-15", "Jul 15, 2021", 2},
        // A year alone, an empty text, another shape of date: "Date unknown", each kept once.
        {"2021", "Date unknown", 3},
        {"", "Date unknown", 4},
        {"14/07/2021", "Date unknown", 5},
        {"2021-7-14", "Date unknown", 6},
        {"2021-02-30", "Date unknown", 7},
        {"２０２１-07-14", "Date unknown", 8},
        {"2021", "Date unknown", 8},
    };
    for (const auto& c : cases) {
        QCOMPARE(poolDateText(c.date), QString::fromUtf8(c.text));
        QVERIFY2(poolDateTextsKept() == before + c.kept, c.date);
    }
    // The drawer writes the same day the same way.
    QCOMPARE(poolDateText("2020-02-29"), photoDateText(JSON::object({{"date", "2020-02-29"}})));
}

void PoolDateTextTest::writesDatesOffTheGuiThreadWithoutKeepingThem()
{
    const std::size_t before = poolDateTextsKept();
    QString written;
    std::unique_ptr<QThread> thread(QThread::create([&] { written = poolDateText("1999-12-31"); }));
    thread->start();
    QVERIFY(thread->wait(10000));
    QCOMPARE(written, QString("Dec 31, 1999"));
    QCOMPARE(poolDateTextsKept(), before);
}

RIRAZOVAR_QT_TEST(PoolDateTextTest)

}  // namespace rirazovar

#include "pool_date_text_test.moc"
