#include "engine/feedback/feedback_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/unicode_text.h"

namespace rirazovar {
namespace {

using namespace std::chrono;

const FeedbackApp reportApp{"linux", "1.4", "212", "Debian GNU/Linux 12 (bookworm)", "ThinkPad X1", "de"};
// 2024-05-01 08:00:00.750 UTC: the document keeps whole seconds.
const system_clock::time_point mayFirst = sys_days(year(2024) / May / 1) + hours(8) + milliseconds(750);
const std::string appJSON = R"("app":{"build":"212","device":"ThinkPad X1","language":"de",)"
                            R"json("os":"Debian GNU/Linux 12 (bookworm)","platform":"linux","version":"1.4"})json";

FeedbackReport::Context sampleContext()
{
    return {{"stage", FeedbackValue::text("fine-tune")},
            {"photos", FeedbackValue::number(412)},
            {"size", FeedbackValue::text("a2")},
            {"zoomed", FeedbackValue::flag(false)}};
}

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FeedbackReport, EncodesTheDocumentCompactWithSortedKeys)
{
    // With a reply address, a picture (whose Base64 starts with "/"), every kind of context value, and
    // a message holding non-ASCII letters, a quote, a line break and solidi.
    const FeedbackReport full("3f0c2a1e-7f7b-4d4e-9c1d-2b1e0e8d9a10", FeedbackTag::bug,
                              "\n\n  Grüße von Zoë: the \"A2\" poster/print\nstays blank  \n", "  ada@example.org ",
                              mayFirst, reportApp, "studio/fine-tune", sampleContext(),
                              std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0});
    EXPECT_EQ(full.encoded(),
              "{" + appJSON +
                  R"(,"context":{"photos":412,"size":"a2","stage":"fine-tune","zoomed":false},)"
                  R"("created_at":"2024-05-01T08:00:00Z","email":"ada@example.org",)"
                  R"("id":"3f0c2a1e-7f7b-4d4e-9c1d-2b1e0e8d9a10",)"
                  "\"message\":\"Grüße von Zoë: the \\\"A2\\\" poster/print\\nstays blank\","
                  R"("screen":"studio/fine-tune","screenshot":"/9j/4A==","tag":"bug"})");

    // Without address or picture neither key is written, and an empty context is an empty object.
    const FeedbackReport bare("b1", FeedbackTag::compliment, "Lovely", "not an address", mayFirst, reportApp,
                              "maker/photos", {}, std::nullopt);
    EXPECT_EQ(bare.encoded(), "{" + appJSON +
                                  R"(,"context":{},"created_at":"2024-05-01T08:00:00Z","id":"b1",)"
                                  R"("message":"Lovely","screen":"maker/photos","tag":"compliment"})");
    EXPECT_EQ(bare.withoutScreenshot(), bare);
    EXPECT_EQ(full.withoutScreenshot().screenshot(), std::nullopt);
    EXPECT_EQ(full.withoutScreenshot().encoded().find("screenshot"), std::string::npos);
}

TEST(FeedbackReport, NormalisesWhatItIsGiven)
{
    // 2,500 characters after blank lines, each an "e" with a combining accent (two scalars, one character).
    std::string long_ = "\n \n\t";
    for (int k = 0; k < 2500; ++k)
        long_ += "e\u0301";
    const FeedbackReport report("id", FeedbackTag::idea, long_, std::nullopt, mayFirst, reportApp,
                                "  " + std::string(100, 's'), {}, std::nullopt);
    EXPECT_EQ(UnicodeText::characterCount(report.message()), 2000u);
    EXPECT_TRUE(report.message().starts_with("e\u0301"));
    // The screen's name is cut, not trimmed.
    EXPECT_EQ(report.screen(), "  " + std::string(78, 's'));
    EXPECT_EQ(report.createdAt(), "2024-05-01T08:00:00Z");

    // A picture of exactly the limit goes with the report; one byte more is dropped.
    const std::vector<std::uint8_t> atLimit(FeedbackReport::maxScreenshotBytes, 0x41);
    const std::vector<std::uint8_t> overLimit(FeedbackReport::maxScreenshotBytes + 1, 0x41);
    const auto withPicture = [&](const std::vector<std::uint8_t>& jpeg) {
        return FeedbackReport("id", FeedbackTag::bug, "x", std::nullopt, mayFirst, reportApp, "s", {}, jpeg).screenshot();
    };
    ASSERT_TRUE(withPicture(atLimit).has_value());
    EXPECT_EQ(withPicture(atLimit)->size(), (FeedbackReport::maxScreenshotBytes + 2) / 3 * 4);
    EXPECT_EQ(withPicture(overLimit), std::nullopt);
}

TEST(FeedbackReport, AcceptsOnlyPlainAddresses)
{
    const struct {
        std::string text;
        bool email;
    } cases[] = {
        {"ada@example.org", true},
        {"ada.lovelace+poster@mail.example.co.uk", true},
        {"ada lovelace@example.org", false},   // an inner space
        {"ada@example.org\n", false},          // not trimmed here
        {" ada@example.org", false},
        {"ada@@example.org", false},
        {"ada@home@example.org", false},
        {"@example.org", false},
        {"ada@", false},
        {"ada@example", false},
        {"ada@example..org", false},
        {"ada@.example.org", false},
        {"ada@example.org.", false},
        {"", false},
        {std::string(242, 'a') + "@example.org", true},   // 254 characters
        {std::string(243, 'a') + "@example.org", false},  // 255
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackReport::isEmail(c.text), c.email) << c.text;

    // The report trims the address before the check, white space and line breaks alike.
    const auto kept = [](std::string_view address) {
        return FeedbackReport("id", FeedbackTag::bug, "x", address, mayFirst, reportApp, "s", {}, std::nullopt).email();
    };
    EXPECT_EQ(kept("  ada@example.org \n"), "ada@example.org");
    EXPECT_EQ(kept("ada @example.org"), std::nullopt);
    EXPECT_EQ(kept(""), std::nullopt);

    EXPECT_TRUE(FeedbackReport::canSend(" a "));
    EXPECT_FALSE(FeedbackReport::canSend(" \n\t\u2003"));
}

TEST(FeedbackReport, ScrubsPersonalWordsWhereverTheyStand)
{
    const struct {
        std::vector<std::string> personal;
        std::string text;
        std::string scrubbed;
    } cases[] = {
        {{"Summer"}, "summertime failed", "…time failed"},
        // The longer word first, so the shorter cannot leave a piece of it behind.
        {{"Ann", "Annabelle"}, "Annabelle and Ann's poster", "… and …'s poster"},
        // Case and diacritics do not matter, either way round.
        {{"Zoë"}, "Poster for zoe and ZOE", "Poster for … and …"},
        {{"Zoe"}, "Zoë’s day", "…’s day"},
        // One-letter words (a letter with a combining accent is one) are never scrubbed.
        {{"A", " B ", "e\u0301"}, "A bad B é", "A bad B é"},
        {{"  Ida \n"}, "Ida's party", "…'s party"},
        {{}, "Could not save", "Could not save"},
        {{"   "}, "Could not save", "Could not save"},
        {{"Rome"}, "Cannot read /home/rome/Rome.jpg", "Cannot read /home/…/….jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackReport::scrub(c.text, c.personal), c.scrubbed) << c.text;
}

TEST(FeedbackReport, ReadsItsOwnDocumentBackAndRefusesOthers)
{
    const FeedbackReport full("id-1", FeedbackTag::question, "How?", "ada@example.org", mayFirst, reportApp, "maker/size",
                              sampleContext(), std::vector<std::uint8_t>{1, 2, 3});
    const FeedbackReport bare("id-2", FeedbackTag::idea, "More", std::nullopt, mayFirst, reportApp, "s", {}, std::nullopt);
    for (const FeedbackReport& report : {full, bare})
        EXPECT_EQ(FeedbackReport::read(bytesOf(report.encoded())), report) << report.encoded();

    // Unknown members are ignored, a null address is none.
    const std::string extra = R"({"id":"x","tag":"bug","message":"m","screen":"s","created_at":"t","context":{},)"
                              R"("email":null,"extra":[1],)" +
                              appJSON + "}";
    const auto read = FeedbackReport::read(bytesOf(extra));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->email(), std::nullopt);

    const auto without = [&](const std::string& key) {
        JSON document = JSON::parse(full.encoded());
        document.remove(key);
        return document.pythonCanonicalText();
    };
    const auto withContext = [&](const std::string& value) {
        return R"({"id":"x","tag":"bug","message":"m","screen":"s","created_at":"t","context":{"photos":)" + value +
               "}," + appJSON + "}";
    };
    JSON noOS = JSON::parse(full.encoded());
    JSON appFacts = *noOS["app"];
    appFacts.remove("os");
    noOS.set("app", appFacts);
    JSON unknownTag = JSON::parse(full.encoded());
    unknownTag.set("tag", "praise");
    JSON numericEmail = JSON::parse(full.encoded());
    numericEmail.set("email", 5);
    const std::string refused[] = {
        without("id"), without("tag"), without("message"), without("app"), without("screen"), without("context"),
        without("created_at"), noOS.pythonCanonicalText(), unknownTag.pythonCanonicalText(),
        numericEmail.pythonCanonicalText(), withContext("1.5"), withContext("null"), withContext("[1]"),
        withContext("{}"), "not a report", "[]", "",
    };
    for (const std::string& document : refused)
        EXPECT_EQ(FeedbackReport::read(bytesOf(document)), std::nullopt) << document;
}

TEST(FeedbackReport, ListsTheContextByKey)
{
    const FeedbackReport report("id", FeedbackTag::bug, "x", std::nullopt, mayFirst, reportApp, "s", sampleContext(),
                                std::nullopt);
    EXPECT_EQ(report.contextLines(),
              (std::vector<std::string>{"photos: 412", "size: a2", "stage: fine-tune", "zoomed: no"}));
    EXPECT_EQ(FeedbackValue::flag(true).description(), "yes");
    EXPECT_TRUE(FeedbackReport("id", FeedbackTag::bug, "x", std::nullopt, mayFirst, reportApp, "s", {}, std::nullopt)
                    .contextLines()
                    .empty());
}

TEST(FeedbackTag, NamesEachTagByItsRawValue)
{
    std::vector<std::string> names;
    for (const FeedbackTag tag : allFeedbackTags) {
        names.emplace_back(rawValue(tag));
        EXPECT_EQ(feedbackTag(rawValue(tag)), tag);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"bug", "idea", "question", "compliment"}));
    EXPECT_EQ(feedbackTag("Bug"), std::nullopt);
}

}  // namespace
}  // namespace rirazovar
