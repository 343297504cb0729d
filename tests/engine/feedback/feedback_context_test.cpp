#include "engine/feedback/feedback_context.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/unicode_text.h"
#include "engine/project/text_style.h"

namespace rirazovar {
namespace {

using Key = FeedbackContext::Key;
using Values = std::map<std::string, FeedbackValue, std::less<>>;

FeedbackValue text(std::string value) { return FeedbackValue::text(std::move(value)); }
FeedbackValue number(std::int64_t value) { return FeedbackValue::number(value); }

TEST(FeedbackContext, KeepsShortTextsAndNeverLetsBlankOnesRemoveAValue)
{
    FeedbackContext context;
    context.set(Key::stage, "  make \n");
    context.set(Key::stage, " \n\t ");          // blank: the value stays
    context.set(Key::stage, std::nullopt);      // absent: the same
    context.set(Key::panel, std::string(250, 'p'));
    // An emoji with a skin tone and a letter with a combining accent are one character each.
    std::string marked;
    for (int k = 0; k < 120; ++k)
        marked += "👍🏽e\u0301";
    context.set(Key::step, marked);
    context.setNumber(Key::photos, 0);
    context.setNumber(Key::photos, std::nullopt);
    context.setFlag(Key::appearance, true);

    EXPECT_EQ(context[Key::stage], text("make"));
    EXPECT_EQ(context[Key::panel], text(std::string(200, 'p')));
    ASSERT_TRUE(context[Key::step].has_value());
    const std::string step = context[Key::step]->description();
    EXPECT_EQ(UnicodeText::characterCount(step), 200u);
    EXPECT_TRUE(marked.starts_with(step));  // nothing appended
    EXPECT_EQ(context[Key::photos], number(0));
    EXPECT_EQ(context[Key::appearance], FeedbackValue::flag(true));

    // Assigning through the key stores the value as it is, and nothing removes it.
    context.assign(Key::window, text("  1180x760 "));
    EXPECT_EQ(context[Key::window], text("  1180x760 "));
    context.assign(Key::stage, std::nullopt);
    EXPECT_EQ(context[Key::stage], std::nullopt);
    EXPECT_EQ(context.values.count("stage"), 0u);
}

TEST(FeedbackContext, NamesEveryKeyByItself)
{
    std::vector<std::string> names;
    for (const Key key : FeedbackContext::allKeys)
        names.emplace_back(FeedbackContext::rawValue(key));
    EXPECT_EQ(names, (std::vector<std::string>{"stage", "step", "panel", "subject", "occasion", "size", "orientation",
                                               "background", "mosaic", "lettering", "caption_lettering", "density",
                                               "photos", "tiles", "print_status", "last_error", "last_error_age",
                                               "photos_access", "window", "appearance"}));
}

TEST(FeedbackContext, DescribesTheProjectByKindsAndCounts)
{
    const std::string lettering(TextStyle::ids().front());
    const std::string captionLettering(CaptionStyle::ids().front());
    const JSON manifest = JSON::object({{"subject", Subject(Subject::Album{"A-1", "Summer in Rome"}).json()},
                                        {"photos", JSON::array({1, 2, 3, 4})}});
    const JSON settings = JSON::object({{"occasion", "MUM"}, {"display_name", "Ida"}});
    const JSON layout = JSON::object({{"occasion", "80"},
                                      {"paper", "a2"},
                                      {"orientation", "portrait"},
                                      {"background", " #1F3270"},
                                      {"palette", "ink"},
                                      {"mosaic_style", "classic"},
                                      {"text_style", lettering},
                                      {"caption_style", captionLettering},
                                      {"density", "dense"},
                                      {"tiles", JSON::array({JSON::object(), JSON::object()})}});
    FeedbackContext context;
    context.addProject(layout, settings, manifest);
    EXPECT_EQ(context.values, (Values{{"subject", text("album")},
                                      {"occasion", text("birthday")},
                                      {"size", text("a2")},
                                      {"orientation", text("portrait")},
                                      {"background", text("own")},
                                      {"mosaic", text("classic")},
                                      {"lettering", text(lettering)},
                                      {"caption_lettering", text(captionLettering)},
                                      {"density", text("dense")},
                                      {"photos", number(4)},
                                      {"tiles", number(2)}}));

    // The occasion comes from the settings when the layout has none, and only its kind is kept; a
    // palette stands where no colour of the user's own does; unknown lettering ids are left out.
    const JSON plainLayout = JSON::object({{"paper", "a3"},
                                           {"orientation", "landscape"},
                                           {"background", "sand"},
                                           {"palette", "warm"},
                                           {"text_style", "no-such-style"}});
    FeedbackContext fromSettings;
    fromSettings.addProject(plainLayout, settings, JSON::object());
    EXPECT_EQ(fromSettings.values, (Values{{"occasion", text("mother")},
                                           {"size", text("a3")},
                                           {"orientation", text("landscape")},
                                           {"background", text("warm")}}));

    // Documents that are no objects give nothing, and no paper means no orientation either.
    FeedbackContext empty;
    empty.addProject(JSON(), JSON::array(), JSON("manifest"));
    empty.addProject(JSON::object({{"orientation", "portrait"}, {"paper", 5}}), JSON::object(), JSON::object());
    EXPECT_TRUE(empty.values.empty());
}

TEST(FeedbackContext, NamesTheKindOfEverySubject)
{
    const struct {
        Subject subject;
        std::string kind;
    } cases[] = {
        {Subject(Subject::Person{"P"}), "person"},
        {Subject(Subject::People{{"P", "Q"}, true}), "people"},
        {Subject(Subject::Album{"A", "Trip"}), "album"},
        {Subject(Subject::Event{"E", "trip", "Rome", {}, {}}), "event"},
        {Subject(Subject::Search{"beach", "Beach days", {}}), "search"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackContext::kind(c.subject), c.kind);
}

TEST(FeedbackContext, CollectsTheProjectsOwnWords)
{
    const JSON settings = JSON::object({{"display_name", "Ida"},
                                        {"caption", "  "},
                                        {"footer", " Summer 2024 "},
                                        {"title", 5},
                                        {"show", JSON::object({{"display_name", "Ida B."}, {"title", "Our year"}})}});
    const JSON manifest = JSON::object(
        {{"person", "Ida"}, {"subject", Subject(Subject::Search{"beach", "Beach days", {"p1"}}).json()}});
    EXPECT_EQ(FeedbackContext::personalWords(settings, manifest),
              (std::vector<std::string>{"Ida", "Ida B.", " Summer 2024 ", "Our year", "Ida", "beach", "Beach days"}));
    const JSON eventManifest = JSON::object({{"subject", Subject(Subject::Event{"E", "trip", "Rome", {}, {}}).json()}});
    EXPECT_EQ(FeedbackContext::personalWords(JSON(), eventManifest), std::vector<std::string>{"Rome"});
    const JSON personManifest = JSON::object({{"subject", Subject(Subject::Person{"P"}).json()}});
    EXPECT_TRUE(FeedbackContext::personalWords(JSON::object(), personManifest).empty());
}

TEST(FeedbackContext, KeepsTheLastErrorScrubbedWithItsAge)
{
    const std::vector<std::string> personal{"Summer", "Ida"};
    const struct {
        std::optional<std::string> error;
        std::optional<std::int64_t> age;
        std::optional<FeedbackValue> text;
        std::optional<FeedbackValue> seconds;
    } cases[] = {
        {"Ida's poster: summertime failed", 75, text("…'s poster: …time failed"), number(75)},
        {"Could not save", std::nullopt, text("Could not save"), std::nullopt},
        {" \n ", 12, std::nullopt, number(12)},  // only white space: no text, but the age
        {"", 12, std::nullopt, std::nullopt},
        {std::nullopt, 12, std::nullopt, std::nullopt},
        {std::string(250, 'x'), 3, text(std::string(200, 'x')), number(3)},
    };
    for (const auto& c : cases) {
        FeedbackContext context;
        context.setLastError(c.error, c.age, personal);
        EXPECT_EQ(context[Key::last_error], c.text) << c.error.value_or("none");
        EXPECT_EQ(context[Key::last_error_age], c.seconds) << c.error.value_or("none");
    }
}

}  // namespace
}  // namespace rirazovar
