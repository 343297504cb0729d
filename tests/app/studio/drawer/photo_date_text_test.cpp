#include "app/studio/drawer/photo_date_text.h"

#include <QTest>

#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

JSON dated(JSON date) { return JSON::object({{"id", JSON("p1")}, {"date", std::move(date)}}); }

}  // namespace

class PhotoDateTextTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheDayOfTheFirstTenCharacters();
    void showsTheDayInTheUsersMediumStyle();
};

void PhotoDateTextTest::readsTheDayOfTheFirstTenCharacters()
{
    const struct {
        const char* text;
        std::optional<CalendarDay> day;
    } cases[] = {
        {"2021-07-14", CalendarDay{2021, 7, 14}},
        {"2021-07-14T10:22:31+02:00", CalendarDay{2021, 7, 14}},
        {"2021-07-14 10:22", CalendarDay{2021, 7, 14}},
        {"2021-07-14junk", CalendarDay{2021, 7, 14}},
        {"2020-02-29", CalendarDay{2020, 2, 29}},
        {"2000-02-29", CalendarDay{2000, 2, 29}},
        {"0001-01-01", CalendarDay{1, 1, 1}},
        {"1900-02-29", std::nullopt},
        {"2021-02-29", std::nullopt},
        {"2021-04-31", std::nullopt},
        {"2021-13-01", std::nullopt},
        {"2021-00-10", std::nullopt},
        {"2021-07-00", std::nullopt},
        {"0000-07-14", std::nullopt},
        {"14/07/2021", std::nullopt},
        {"2021/07/14", std::nullopt},
        {"2021-7-14", std::nullopt},
        {"2021-07-1", std::nullopt},
        {"21-07-14", std::nullopt},
        {" 2021-07-14", std::nullopt},
        {"+2021-07-14", std::nullopt},
        {"2021-07-\xD9\xA1\xD9\xA4", std::nullopt},          // Arabic-Indic digits
        {"2021-07-14\xCC\x81", std::nullopt},                 // an accent joins the tenth character
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(calendarDayOf(c.text) == c.day, c.text);
}

void PhotoDateTextTest::showsTheDayInTheUsersMediumStyle()
{
    const struct {
        const char* locale;
        const char* shown;
    } locales[] = {
        {"en_US", "Jul 14, 2021"},
        {"de_DE", "14.07.2021"},
        {"nl_NL", "14 jul 2021"},
    };
    for (const auto& l : locales) {
        const testing::IcuDefaults locale(l.locale);
        QCOMPARE(photoDateText(dated(JSON("2021-07-14"))), QString::fromUtf8(l.shown));
        // A time after the day changes nothing, whatever its zone.
        QCOMPARE(photoDateText(dated(JSON("2021-07-14T23:59:59-11:00"))), QString::fromUtf8(l.shown));
        QCOMPARE(photoDateText(dated(JSON("2021-07-14T00:00:00+14:00"))), QString::fromUtf8(l.shown));
    }

    const testing::IcuDefaults locale("en_US");
    const struct {
        JSON record;
        const char* text;
    } cases[] = {
        {dated(JSON("2020-02-29")), "Feb 29, 2020"},
        {dated(JSON("0001-01-01")), "Jan 1, 1"},
        {dated(JSON("14/07/2021")), "Date unknown"},
        {dated(JSON("2021-02-29")), "Date unknown"},
        {dated(JSON::fromInt(20210714)), "Date unknown"},
        {dated(JSON()), "Date unknown"},
        {JSON::object({{"id", JSON("p1")}}), "Date unknown"},
        {JSON::array({JSON("2021-07-14")}), "Date unknown"},
    };
    for (const auto& c : cases)
        QCOMPARE(photoDateText(c.record), QString::fromUtf8(c.text));
}

RIRAZOVAR_QT_TEST(PhotoDateTextTest)

}  // namespace rirazovar

#include "photo_date_text_test.moc"
