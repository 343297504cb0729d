#include "app/maker/maker_kind.h"

#include <QTest>

#include "engine/composition/occasion_words.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class MakerKindTest : public QObject {
    Q_OBJECT
private slots:
    void kindsWithTheirTitlesAndPrompts();
    void suggestedNumbers();
    void everyFamilyHasSuggestedWords();
    void captions();
    void wholeNumbers();
};

void MakerKindTest::kindsWithTheirTitlesAndPrompts()
{
    const std::string year = std::to_string(currentCalendarYear());
    const struct {
        MakerKind kind;
        const char* raw;
        const char* title;
        std::optional<MakerKind::EntryPrompt> prompt;
        bool numeric;
    } cases[] = {
        {MakerKind::birthday, "birthday", "Birthday", MakerKind::EntryPrompt{"Which birthday?", "age"}, true},
        {MakerKind::mother, "mother", "For Mum", MakerKind::EntryPrompt{"The word on the poster", ""}, false},
        {MakerKind::father, "father", "For Dad", MakerKind::EntryPrompt{"The word on the poster", ""}, false},
        {MakerKind::grandparent, "grandparent", "For Grandma & Grandpa",
         MakerKind::EntryPrompt{"The word on the poster", ""}, false},
        {MakerKind::anniversary, "anniversary", "Anniversary", MakerKind::EntryPrompt{"How many years?", "years"}, true},
        {MakerKind::year, "year", "A year in photos", MakerKind::EntryPrompt{"Which year?", year}, true},
        {MakerKind::christmas, "christmas", "Christmas tree", std::nullopt, false},
        {MakerKind::memory, "memory", "In memory", std::nullopt, false},
        {MakerKind::star, "star", "A star", std::nullopt, false},
        {MakerKind::other, "other", "Your own word", MakerKind::EntryPrompt{"Your word", "up to 5 characters"}, false},
    };
    QCOMPARE(MakerKind::all().size(), std::size(cases));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        QVERIFY2(MakerKind::all()[index] == c.kind, c.raw);
        QCOMPARE(c.kind.rawValue(), std::string_view(c.raw));
        QVERIFY2(MakerKind::fromRawValue(c.raw) == c.kind, c.raw);
        QCOMPARE(c.kind.title(), std::string(c.title));
        QVERIFY2(c.kind.entryPrompt() == c.prompt, c.raw);
        QCOMPARE(c.kind.isNumeric(), c.numeric);
    }
    QVERIFY(!MakerKind::fromRawValue("Birthday"));
    QVERIFY(!MakerKind::fromRawValue(""));
    QCOMPARE(MakerKind::christmas.shapeCharacter(), std::optional<std::string_view>("\U0001F384"));
    QCOMPARE(MakerKind::memory.shapeCharacter(), std::optional<std::string_view>("\u2665"));
    QCOMPARE(MakerKind::star.shapeCharacter(), std::optional<std::string_view>("\u2605"));
    QVERIFY(!MakerKind::other.shapeCharacter());
}

void MakerKindTest::suggestedNumbers()
{
    const auto now = currentCalendarYear();
    QCOMPARE(MakerKind::birthday.suggestedNumbers(),
             (std::vector<std::string>{"1", "18", "21", "30", "40", "50", "60", "65", "70", "80", "90"}));
    QCOMPARE(MakerKind::anniversary.suggestedNumbers(),
             (std::vector<std::string>{"1", "5", "10", "12", "20", "25", "30", "40", "50", "60"}));
    std::vector<std::string> years;
    for (std::int64_t back = 0; back < 6; ++back)
        years.push_back(std::to_string(now - back));
    QCOMPARE(MakerKind::year.suggestedNumbers(), years);
    for (const MakerKind kind : {MakerKind::mother, MakerKind::christmas, MakerKind::other})
        QVERIFY2(kind.suggestedNumbers().empty(), kind.rawValue().data());
}

void MakerKindTest::everyFamilyHasSuggestedWords()
{
    // The English words always follow the language's own, so a family never lacks a word (the "MAMA"
    // fallback of the poster word is never reached).
    QCOMPARE(MakerKind::mother.suggestedWords().front(), std::string("MUM"));
    QCOMPARE(MakerKind::father.suggestedWords().front(), std::string("DAD"));
    QCOMPARE(MakerKind::grandparent.suggestedWords().front(), std::string("NANA"));
    const std::vector<std::string> extra{"en", "nl"};
    for (const char* language : {"en", "nl", "de", "fr", "es", "it", "pt", "ja"})
        for (const auto family : OccasionWords::allFamilies) {
            const auto words = OccasionWords::words(family, std::string_view(language), extra);
            QVERIFY2(!words.empty(), language);
        }
    for (const MakerKind kind : {MakerKind::birthday, MakerKind::year, MakerKind::star, MakerKind::other})
        QVERIFY2(kind.suggestedWords().empty(), kind.rawValue().data());
}

void MakerKindTest::captions()
{
    const struct {
        MakerKind kind;
        const char* name;
        const char* occasion;
        bool collection;
        std::int64_t people;
        std::array<std::string, 3> captions;
    } cases[] = {
        {MakerKind::birthday, "Anna", "40", false, 1,
         {"Celebrating 40 years of Anna", "Happy birthday, Anna", "40 years of Anna, with love from all of us"}},
        {MakerKind::birthday, "Anna", "LOVE", false, 1,
         {"Celebrating 0 years of Anna", "Happy birthday, Anna", "0 years of Anna, with love from all of us"}},
        {MakerKind::mother, "Mum", "MUM", false, 1,
         {"For Mum, with love from all of us", "Thank you for everything, Mum", "You are our star, Mum"}},
        {MakerKind::grandparent, "Oma & Opa", "OMA", false, 1,
         {"For Oma & Opa, with love from all of us", "Thank you for everything, Oma & Opa", "You are our stars, Oma & Opa"}},
        {MakerKind::other, "Ria", "LOVE", false, 2,
         {"For Ria, with love from all of us", "Thank you for everything, Ria", "You are our stars, Ria"}},
        {MakerKind::anniversary, "Ria & Bo", "+25", false, 2,
         {"25 years together", "25 years of us", "Still the two of us, 25 years on"}},
        {MakerKind::year, "Anna", "2019", false, 1, {"Anna\u2019s 2019", "A year of Anna", "2019, the year of Anna"}},
        {MakerKind::year, "Summer", "2019", true, 0, {"Summer, 2019", "A year of Summer", "2019, the year of Summer"}},
        {MakerKind::christmas, "Anna", "\U0001F384", false, 1,
         {"Merry Christmas, Anna", "A year of Anna", "With love, this Christmas"}},
        {MakerKind::memory, "Opa", "\u2665", false, 1,
         {"In loving memory of Opa", "Opa, always with us", "Forever in our hearts"}},
    };
    for (const auto& c : cases)
        QVERIFY2(c.kind.defaultCaptions(c.name, c.occasion, c.collection, c.people) == c.captions,
                 qPrintable(QString("%1 %2 %3").arg(c.kind.rawValue().data(), c.name, c.occasion)));
}

void MakerKindTest::wholeNumbers()
{
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"30", 30}, {"+12", 12}, {"-7", -7}, {"0007", 7}, {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt}, {"", std::nullopt},
        {"+", std::nullopt}, {"3a", std::nullopt}, {" 3", std::nullopt}, {"٣", std::nullopt}, {"1e3", std::nullopt},
        {"-", std::nullopt}, {"+-5", std::nullopt}, {"--5", std::nullopt}, {"++5", std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(wholeNumber(c.text) == c.value, c.text);
}

RIRAZOVAR_QT_TEST(MakerKindTest)

}  // namespace rirazovar

#include "maker_kind_test.moc"
