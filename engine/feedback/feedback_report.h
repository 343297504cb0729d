#pragma once
// One piece of feedback as it is sent: the kind, the user's words, a reply address and a picture of the
// window when given, the application's facts and the facts of the screen. Made once, normalised as it
// is made, and written as a compact JSON document (keys sorted at every level, "/" as it stands,
// non-ASCII as UTF-8, absent members left out) that the outbox stores and posts unchanged.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/feedback/feedback_app.h"
#include "engine/feedback/feedback_context.h"

namespace rirazovar {

// What kind of feedback it is, in the order the form offers them.
enum class FeedbackTag { bug, idea, question, compliment };
inline constexpr std::array<FeedbackTag, 4> allFeedbackTags{FeedbackTag::bug, FeedbackTag::idea,
                                                            FeedbackTag::question, FeedbackTag::compliment};
// "bug", "idea", "question", "compliment": the tag in the document, and its id.
[[nodiscard]] std::string_view rawValue(FeedbackTag tag);
// The tag of exactly one of the four texts; none for any other.
[[nodiscard]] std::optional<FeedbackTag> feedbackTag(std::string_view rawValue);

class FeedbackReport {
public:
    using Context = std::map<std::string, FeedbackValue, std::less<>>;

    static constexpr std::size_t maxMessage = 2000;      // characters (grapheme clusters)
    static constexpr std::size_t maxContextText = FeedbackContext::maxText;
    static constexpr std::size_t maxScreen = 80;         // characters
    static constexpr std::size_t maxScreenshotBytes = 560000;  // of JPEG, not of its Base64 text
    static constexpr std::size_t maxScreenshotText = 4 * ((maxScreenshotBytes + 2) / 3);  // its Base64
    static constexpr std::size_t maxEmail = 254;               // characters

    // The most bytes one character of a text takes in the document: the longest emoji sequences take
    // under 40, a control character escaped 6.
    static constexpr std::size_t maxCharacterBytes = 64;
    // The largest document encoded() writes for a report this program makes, derived from the limits
    // above: the picture's Base64, every text at its most characters (the message, the screen, the
    // address and a text under each context key), the system's and the machine's names from files of at
    // most FeedbackApp::maxFileFactBytes (each byte escaped at worst to 6), and room for the keys,
    // punctuation, id, time, version, build, numbers and flags.
    static constexpr std::size_t maxDocumentBytes =
        maxScreenshotText +
        (maxMessage + maxScreen + maxEmail + FeedbackContext::allKeys.size() * maxContextText) * maxCharacterBytes +
        2 * FeedbackApp::maxFileFactBytes * 6 + 4096;

    // The message trimmed of white space and line breaks and cut to maxMessage characters; the address
    // trimmed the same way and kept only when it reads as an address; the time in UTC to the second;
    // the screen's name cut to maxScreen characters; the picture kept, as Base64, only when it has at
    // most maxScreenshotBytes bytes.
    FeedbackReport(std::string id, FeedbackTag tag, std::string_view message, const std::optional<std::string_view>& email,
                   std::chrono::system_clock::time_point createdAt, FeedbackApp app, std::string_view screen,
                   Context context, const std::optional<std::vector<std::uint8_t>>& screenshot);

    // The report of a document encoded() wrote; none when a required member is missing or of another
    // kind, the tag is unknown, the app lacks a fact, a context value is no text, whole number or flag,
    // or a member is longer than a report can make it (the message, the screen, the address or a context
    // text in characters, the picture in bytes). Other members are ignored.
    [[nodiscard]] static std::optional<FeedbackReport> read(std::span<const std::uint8_t> document);

    // An address: at most maxEmail characters, no white space, one "@" with something before it, and after it
    // two or more dot-separated labels, none empty. The text is taken as it stands, not trimmed.
    [[nodiscard]] static bool isEmail(std::string_view text);
    // Whether the words, trimmed of white space and line breaks, say anything.
    [[nodiscard]] static bool canSend(std::string_view message);
    // The text with every occurrence of each personal word of two or more characters (trimmed) made
    // "…", the longest words first, ignoring case and diacritics; also inside other words.
    [[nodiscard]] static std::string scrub(std::string_view text, std::span<const std::string> personal);

    // The report document.
    [[nodiscard]] std::string encoded() const;
    // A copy without the picture: what is sent again when the service finds the report too large.
    [[nodiscard]] FeedbackReport withoutScreenshot() const;
    // "key: value" for each context value, sorted by key; flags read "yes" or "no".
    [[nodiscard]] std::vector<std::string> contextLines() const;

    // The stored fields, as the document holds them.
    [[nodiscard]] const std::string& id() const { return id_; }
    [[nodiscard]] FeedbackTag tag() const { return tag_; }
    [[nodiscard]] const std::string& message() const { return message_; }
    [[nodiscard]] const std::optional<std::string>& email() const { return email_; }
    // "2024-05-01T08:00:00Z"
    [[nodiscard]] const std::string& createdAt() const { return createdAt_; }
    [[nodiscard]] const FeedbackApp& app() const { return app_; }
    [[nodiscard]] const std::string& screen() const { return screen_; }
    [[nodiscard]] const Context& context() const { return context_; }
    // Base64 of the JPEG.
    [[nodiscard]] const std::optional<std::string>& screenshot() const { return screenshot_; }

    friend bool operator==(const FeedbackReport&, const FeedbackReport&) = default;

private:
    FeedbackReport() = default;

    std::string id_;
    FeedbackTag tag_ = FeedbackTag::bug;
    std::string message_;
    std::optional<std::string> email_;
    std::string createdAt_;
    FeedbackApp app_;
    std::string screen_;
    Context context_;
    std::optional<std::string> screenshot_;
};

}  // namespace rirazovar
