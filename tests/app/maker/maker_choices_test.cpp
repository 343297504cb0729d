#include "app/maker/maker_choices.h"

#include <QTest>
#include <memory>
#include <set>

#include "app/base/studio_prefs.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

MakerChoices ofKind(MakerKind kind, std::optional<std::string> occasion = std::nullopt)
{
    MakerChoices choices;
    choices.setKind(kind);
    if (occasion)
        choices.occasion = *occasion;
    return choices;
}

}  // namespace

class MakerChoicesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsFollowThePaperSystem();
    void setKindResetsWhatDependsOnTheKind();
    void validOccasionPosterWordAndReason();
    void captionText();
    void posterNameFallsBackForBlankNames();
    void groundChoices();
    void letteringChoices();
    void designForTheRenderer();
    void gatherLimit();

private:
    std::unique_ptr<testing::TemporaryHome> home_;
};

void MakerChoicesTest::init()
{
    home_ = std::make_unique<testing::TemporaryHome>();
    setStudioPref("studio.paperSystem", "iso");
}

void MakerChoicesTest::cleanup() { home_.reset(); }

void MakerChoicesTest::defaultsFollowThePaperSystem()
{
    const MakerChoices metric;
    QCOMPARE(metric.kind, MakerKind::birthday);
    QCOMPARE(metric.occasion, std::string());
    QCOMPARE(metric.paper, std::string("50x70"));
    QCOMPARE(metric.ground, std::string("ivory"));
    QCOMPARE(metric.mosaicStyle, std::string("filled"));
    QCOMPARE(metric.textStyle, std::string("modern"));
    QVERIFY(metric.shapeBehind && metric.onlyThatYear);
    QVERIFY(!metric.caption && !metric.ownColour && !metric.captionStyle && !metric.textScale);

    // No catalogue is installed in the tests: US paper without any size of its own recommends 18 × 24 in.
    setStudioPref("studio.paperSystem", "us");
    QCOMPARE(MakerChoices().paper, std::string("US18x24"));
}

void MakerChoicesTest::setKindResetsWhatDependsOnTheKind()
{
    const std::string year = std::to_string(currentCalendarYear());
    const struct {
        MakerKind kind;
        std::string occasion, ground, textStyle;
    } cases[] = {
        {MakerKind::birthday, "30", "ivory", "modern"},   {MakerKind::mother, "MUM", "soft-pink", "classic"},
        {MakerKind::father, "DAD", "sea-blue", "modern"}, {MakerKind::grandparent, "NANA", "sand", "classic"},
        {MakerKind::anniversary, "25", "ivory", "classic"}, {MakerKind::year, year, "white", "modern"},
        {MakerKind::christmas, "", "christmas-green", "classic"}, {MakerKind::memory, "", "white", "quiet"},
        {MakerKind::star, "", "sea-blue", "modern"},      {MakerKind::other, "", "ivory", "modern"},
    };
    for (const auto& c : cases) {
        MakerChoices choices;
        choices.name = "Anna";
        choices.paper = "A2";
        choices.ownColour = "#123456";
        choices.mosaicStyle = "open";
        choices.textStyle = "editorial";
        choices.caption = "Typed";
        choices.captionStyle = "plain";
        choices.textScale = 1.2;
        choices.footer = "2020";
        choices.onlyThatYear = false;
        choices.shapeBehind = false;
        choices.setKind(c.kind);
        const char* kind = c.kind.rawValue().data();
        QVERIFY2(choices.kind == c.kind, kind);
        QVERIFY2(choices.occasion == c.occasion, kind);
        QVERIFY2(choices.ground == c.ground, kind);
        QVERIFY2(choices.textStyle == c.textStyle, kind);
        QVERIFY2(!choices.caption && choices.shapeBehind, kind);
        // What the kind does not decide stays.
        QVERIFY2(choices.name == "Anna" && choices.paper == "A2" && choices.ownColour == "#123456" &&
                     choices.mosaicStyle == "open" && choices.captionStyle == "plain" && choices.textScale == 1.2 &&
                     choices.footer == "2020" && !choices.onlyThatYear,
                 kind);
    }
}

void MakerChoicesTest::validOccasionPosterWordAndReason()
{
    const std::string year = std::to_string(currentCalendarYear());
    const std::string number = "Type the number first.";
    const std::string word = "Type up to five letters, or a number of up to four digits.";
    const struct {
        MakerKind kind;
        const char* typed;
        std::optional<std::string> valid;
        std::string poster;
        std::optional<std::string> reason;
    } cases[] = {
        {MakerKind::birthday, "40", "40", "40", std::nullopt},
        {MakerKind::birthday, " 42 ", "42", "42", std::nullopt},
        {MakerKind::birthday, "3a", std::nullopt, "30", number},
        {MakerKind::birthday, "", std::nullopt, "30", number},
        {MakerKind::birthday, "12345", std::nullopt, "30", number},
        {MakerKind::birthday, "+12", "+12", "+12", std::nullopt},
        {MakerKind::anniversary, "ten", std::nullopt, "25", number},
        {MakerKind::year, "", std::nullopt, year, "Type a year."},
        {MakerKind::year, "2019", "2019", "2019", std::nullopt},
        {MakerKind::other, "", std::nullopt, "LOVE", word},
        {MakerKind::other, "love", "LOVE", "LOVE", std::nullopt},
        {MakerKind::other, "ABCDEF", std::nullopt, "LOVE", word},
        {MakerKind::other, "2024", "2024", "2024", std::nullopt},
        {MakerKind::mother, "", std::nullopt, "MUM", number},
        {MakerKind::mother, "MAMA", "MAMA", "MAMA", std::nullopt},
        {MakerKind::christmas, "", "\U0001F384", "\U0001F384", std::nullopt},
        {MakerKind::memory, "ignored", "\u2665", "\u2665", std::nullopt},
        {MakerKind::star, "", "\u2605", "\u2605", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto choices = ofKind(c.kind, c.typed);
        const auto name = QString("%1 \"%2\"").arg(c.kind.rawValue().data(), c.typed);
        QVERIFY2(choices.validOccasion() == c.valid, qPrintable(name));
        QVERIFY2(choices.occasionWord() == c.poster, qPrintable(name));
        QVERIFY2(choices.occasionReason() == c.reason, qPrintable(name));
    }
}

void MakerChoicesTest::captionText()
{
    auto choices = ofKind(MakerKind::birthday, "3a");
    // The poster falls back to 30, and so does the caption.
    QCOMPARE(choices.captionText("Anna", false, 1), std::string("Celebrating 30 years of Anna"));
    choices.occasion = "40";
    QCOMPARE(choices.captionText("Anna", false, 1), std::string("Celebrating 40 years of Anna"));
    choices.caption = "";
    QCOMPARE(choices.captionText("Anna", false, 1), std::string());
    choices.caption = "Typed by hand";
    QCOMPARE(choices.captionText("Anna", false, 1), std::string("Typed by hand"));
    choices.setKind(MakerKind::year);
    choices.occasion = "2019";
    QCOMPARE(choices.captionText("Anna", false, 1), std::string("Anna\u2019s 2019"));
    QCOMPARE(choices.captionText("Summer", true, 0), std::string("Summer, 2019"));
    choices.setKind(MakerKind::other);
    QCOMPARE(choices.captionText("Ria & Bo", false, 0), std::string("For Ria & Bo, with love from all of us"));
}

void MakerChoicesTest::posterNameFallsBackForBlankNames()
{
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {
        {"", "Fallback"},          {"  \t ", "Fallback"},       {"\u00A0Anna\t", "Anna"},
        {" Anna Maria ", "Anna Maria"}, {" \nAnna ", "\nAnna"},
    };
    for (const auto& c : cases) {
        MakerChoices choices;
        choices.name = c.typed;
        QCOMPARE(choices.posterName("Fallback"), std::string(c.name));
    }
}

void MakerChoicesTest::groundChoices()
{
    const struct {
        MakerKind kind;
        std::vector<std::string> grounds;
    } cases[] = {
        {MakerKind::birthday, {"ivory", "white", "midnight", "butter"}},
        {MakerKind::year, {"ivory", "white", "midnight", "butter"}},
        {MakerKind::mother, {"ivory", "white", "midnight", "soft-pink"}},
        {MakerKind::christmas, {"ivory", "white", "midnight", "christmas-green"}},
        {MakerKind::memory, {"ivory", "white", "midnight", "light-grey"}},
    };
    for (const auto& c : cases)
        QVERIFY2(ofKind(c.kind).groundChoices() == c.grounds, c.kind.rawValue().data());
    for (const MakerKind kind : MakerKind::all()) {
        const auto grounds = ofKind(kind).groundChoices();
        QVERIFY2(grounds.size() <= 4, kind.rawValue().data());
        QVERIFY2(std::set<std::string>(grounds.begin(), grounds.end()).size() == grounds.size(), kind.rawValue().data());
    }
}

void MakerChoicesTest::letteringChoices()
{
    const auto ids = [](const std::vector<TextStyle>& styles) {
        std::vector<std::string> list;
        for (const auto& style : styles)
            list.push_back(style.id);
        return list;
    };
    QCOMPARE(ids(ofKind(MakerKind::memory).letteringChoices()), (std::vector<std::string>{"quiet", "classic", "light"}));
    QCOMPARE(ids(ofKind(MakerKind::birthday).letteringChoices()),
             (std::vector<std::string>{"modern", "classic", "quiet", "festive", "light", "editorial"}));
}

void MakerChoicesTest::designForTheRenderer()
{
    const auto design = [](std::string orientation, std::string palette, std::optional<std::string> background,
                           std::string style, bool shape, std::string ground, std::optional<std::string> captionStyle,
                           double scale) {
        PosterDesign made(std::move(orientation), std::move(palette), std::move(background), std::move(style), shape,
                          std::move(ground));
        made.captionStyle = std::move(captionStyle);
        made.textScale = scale;
        return made;
    };
    const auto choices = [](MakerKind kind, std::string ground, std::optional<std::string> own = std::nullopt) {
        auto made = ofKind(kind);
        made.ground = std::move(ground);
        made.ownColour = std::move(own);
        return made;
    };
    auto styled = choices(MakerKind::birthday, "midnight");
    styled.captionStyle = "serif-italic";
    styled.textScale = 1.3;
    styled.shapeBehind = false;
    const struct {
        const char* name;
        MakerChoices choices;
        std::optional<std::string> tone;
        PosterDesign expected;
    } cases[] = {
        {"a palette", choices(MakerKind::birthday, "ivory"), std::nullopt,
         design("landscape", "ivory", std::nullopt, "modern", true, "ivory", std::nullopt, 1.0)},
        {"the photos' tone", choices(MakerKind::birthday, "photos"), "#abcdef",
         design("landscape", "ivory", "#abcdef", "modern", true, "photos", std::nullopt, 1.0)},
        {"the photos before a tone", choices(MakerKind::birthday, "photos"), std::nullopt,
         design("landscape", "ivory", std::nullopt, "modern", true, "photos", std::nullopt, 1.0)},
        {"an own colour", choices(MakerKind::birthday, "own", "#112233"), "#abcdef",
         design("landscape", "ivory", "#112233", "modern", true, "own", std::nullopt, 1.0)},
        {"a suggestion", choices(MakerKind::birthday, "soft-pink"), std::nullopt,
         design("landscape", "ivory", "#f2d7d5", "modern", true, "soft-pink", std::nullopt, 1.0)},
        {"an unknown ground", choices(MakerKind::birthday, "plaid"), std::nullopt,
         design("landscape", "ivory", std::nullopt, "modern", true, "plaid", std::nullopt, 1.0)},
        {"a shape stands upright", choices(MakerKind::christmas, "christmas-green"), std::nullopt,
         design("portrait", "ivory", "#c5dcba", "classic", true, "christmas-green", std::nullopt, 1.0)},
        {"lettering choices", styled, std::nullopt,
         design("landscape", "midnight", std::nullopt, "modern", false, "midnight", "serif-italic", 1.3)},
    };
    for (const auto& c : cases)
        QVERIFY2(c.choices.design(c.tone) == c.expected,
                 qPrintable(QString("%1: %2").arg(c.name, QString::fromStdString(
                                                                c.choices.design(c.tone).json().pythonCanonicalText()))));
}

void MakerChoicesTest::gatherLimit()
{
    const struct {
        std::int64_t target;
        std::int64_t limit;
    } targets[] = {{20, 420}, {240, 420}, {311, 420}, {340, 459}, {360, 486}, {660, 891}, {1000, 1350},
                   {1500, 2025}, {1851, 2499}, {1852, 2500}, {5000, 2500}};
    for (const auto& c : targets)
        QVERIFY2(MakerChoices::gatherLimit(c.target) == c.limit, qPrintable(QString::number(c.target)));
    const struct {
        const char* paper;
        std::int64_t limit;
    } papers[] = {{"50x70", 459}, {"A2", 420}, {"B5", 420}, {"", 420}};
    for (const auto& c : papers) {
        MakerChoices choices;
        choices.paper = c.paper;
        QVERIFY2(choices.gatherLimit() == c.limit, c.paper);
    }
}

RIRAZOVAR_QT_TEST(MakerChoicesTest)

}  // namespace rirazovar

#include "maker_choices_test.moc"
