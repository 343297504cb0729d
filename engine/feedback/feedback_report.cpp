#include "engine/feedback/feedback_report.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "engine/core/base64.h"
#include "engine/core/overloaded.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"

namespace rirazovar {

namespace {

// "2024-05-01T08:00:00Z": the internet date-time form in UTC, to the second.
std::string internetTime(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}

std::string_view trimmedText(std::string_view text)
{
    return trimmedBy(text, isSpaceOrLineBreak);
}

// The members of the document are written by hand, in the order of their keys.
void appendKey(std::string_view key, std::string& output)
{
    JSON::appendQuoted(key, output, false);
    output += ':';
}

void appendString(std::string_view key, std::string_view value, std::string& output)
{
    appendKey(key, output);
    JSON::appendQuoted(value, output, false);
}

void appendValue(const FeedbackValue& value, std::string& output)
{
    std::visit(Overloaded{
                   [&](const std::string& text) { JSON::appendQuoted(text, output, false); },
                   [&](std::int64_t number) { output += std::to_string(number); },
                   [&](bool flag) { output += flag ? "true" : "false"; },
               },
               value.value());
}

std::optional<std::string> requiredText(const JSON& document, std::string_view key)
{
    const JSON* member = document.find(key);
    return member != nullptr ? member->asString() : std::nullopt;
}

// An optional text member: none when absent or null; false when it holds anything but a text.
bool readOptionalText(const JSON& document, std::string_view key, std::optional<std::string>& text)
{
    const JSON* member = document.find(key);
    if (member == nullptr || member->isNull())
        return true;
    text = member->asString();
    return text.has_value();
}

std::optional<FeedbackValue> contextValue(const JSON& value)
{
    switch (value.kind()) {
    case JSON::Kind::boolean: return FeedbackValue::flag(*value.asBool());
    case JSON::Kind::string: return FeedbackValue::text(*value.asString());
    case JSON::Kind::number:
        if (const auto number = value.asInt())
            return FeedbackValue::number(*number);
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool atMostCharacters(std::string_view text, std::size_t limit)
{
    return text.size() <= limit || UnicodeText::characterCount(text) <= limit;
}

// Whether every member is within what the report's own limits let it hold: a document that breaks one
// was not written by this program.
bool withinLimits(const FeedbackReport& report)
{
    const auto textWithin = [](const auto& entry) {
        const auto* text = std::get_if<std::string>(&entry.second.value());
        return text == nullptr || atMostCharacters(*text, FeedbackReport::maxContextText);
    };
    return atMostCharacters(report.message(), FeedbackReport::maxMessage) &&
           atMostCharacters(report.screen(), FeedbackReport::maxScreen) &&
           (!report.email() || atMostCharacters(*report.email(), FeedbackReport::maxEmail)) &&
           (!report.screenshot() || report.screenshot()->size() <= FeedbackReport::maxScreenshotText) &&
           std::all_of(report.context().begin(), report.context().end(), textWithin);
}

// The root locale's collation at primary strength: letters alike whatever their case and accents.
std::unique_ptr<icu::RuleBasedCollator> primaryCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (U_FAILURE(status) || ruleBased == nullptr)
        return nullptr;
    collator.release();
    ruleBased->setStrength(icu::Collator::PRIMARY);
    return std::unique_ptr<icu::RuleBasedCollator>(ruleBased);
}

// The text with every match of the word made "…"; unchanged when the search cannot be made (a word
// that collates to nothing, such as one of format characters only).
icu::UnicodeString replaced(const icu::UnicodeString& text, const icu::UnicodeString& word,
                            icu::RuleBasedCollator& collator)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch search(word, text, &collator, nullptr, status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString result;
    std::int32_t copied = 0;
    for (std::int32_t start = search.first(status); U_SUCCESS(status) && start != USEARCH_DONE;
         start = search.next(status)) {
        const std::int32_t length = search.getMatchedLength();
        if (length <= 0 || start < copied)
            continue;
        result.append(text, copied, start - copied);
        result.append(static_cast<UChar>(0x2026));
        copied = start + length;
    }
    if (U_FAILURE(status))
        return text;
    result.append(text, copied, text.length() - copied);
    return result;
}

}  // namespace

std::string_view rawValue(FeedbackTag tag)
{
    switch (tag) {
    case FeedbackTag::bug: return "bug";
    case FeedbackTag::idea: return "idea";
    case FeedbackTag::question: return "question";
    case FeedbackTag::compliment: return "compliment";
    }
    return {};
}

std::optional<FeedbackTag> feedbackTag(std::string_view text)
{
    for (const FeedbackTag tag : allFeedbackTags)
        if (rawValue(tag) == text)
            return tag;
    return std::nullopt;
}

FeedbackReport::FeedbackReport(std::string id, FeedbackTag tag, std::string_view message,
                               const std::optional<std::string_view>& email,
                               std::chrono::system_clock::time_point createdAt, FeedbackApp app, std::string_view screen,
                               Context context, const std::optional<std::vector<std::uint8_t>>& screenshot)
    : id_(std::move(id)),
      tag_(tag),
      message_(UnicodeText::leadingCharacters(trimmedText(message), maxMessage)),
      createdAt_(internetTime(createdAt)),
      app_(std::move(app)),
      screen_(UnicodeText::leadingCharacters(screen, maxScreen)),
      context_(std::move(context))
{
    if (const std::string_view address = trimmedText(email.value_or("")); isEmail(address))
        email_ = std::string(address);
    if (screenshot && screenshot->size() <= maxScreenshotBytes)
        screenshot_ = Base64::encoded(*screenshot);
}

std::optional<FeedbackReport> FeedbackReport::read(std::span<const std::uint8_t> bytes)
{
    JSON document;
    try {
        document = JSON::parse(bytes);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    FeedbackReport report;
    const auto id = requiredText(document, "id");
    const auto tagText = requiredText(document, "tag");
    const auto tag = tagText ? feedbackTag(*tagText) : std::nullopt;
    const auto message = requiredText(document, "message");
    const auto screen = requiredText(document, "screen");
    const auto createdAt = requiredText(document, "created_at");
    if (!id || !tag || !message || !screen || !createdAt)
        return std::nullopt;
    report.id_ = *id;
    report.tag_ = *tag;
    report.message_ = *message;
    report.screen_ = *screen;
    report.createdAt_ = *createdAt;

    const JSON* app = document.find("app");
    if (app == nullptr)
        return std::nullopt;
    using Fact = std::pair<std::string_view, std::string FeedbackApp::*>;
    for (const auto& [key, fact] : std::array<Fact, 6>{{{"platform", &FeedbackApp::platform},
                                                        {"version", &FeedbackApp::version},
                                                        {"build", &FeedbackApp::build},
                                                        {"os", &FeedbackApp::os},
                                                        {"device", &FeedbackApp::device},
                                                        {"language", &FeedbackApp::language}}}) {
        auto text = requiredText(*app, key);
        if (!text)
            return std::nullopt;
        report.app_.*fact = std::move(*text);
    }

    const JSON* context = document.find("context");
    if (context == nullptr)
        return std::nullopt;
    const auto members = context->asObject();
    if (!members)
        return std::nullopt;
    for (const auto& [key, value] : *members) {
        auto entry = contextValue(value);
        if (!entry)
            return std::nullopt;
        report.context_.insert_or_assign(key, std::move(*entry));
    }

    if (!readOptionalText(document, "email", report.email_) || !readOptionalText(document, "screenshot", report.screenshot_))
        return std::nullopt;
    if (!withinLimits(report))
        return std::nullopt;
    return report;
}

bool FeedbackReport::isEmail(std::string_view text)
{
    if (UnicodeText::characterCount(text) > maxEmail || UnicodeText::withoutWhiteSpace(text).size() != text.size())
        return false;
    const auto at = text.find('@');
    if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = text.substr(at + 1);
    // At least two labels, none of them empty.
    return domain.find('.') != std::string_view::npos && !domain.starts_with('.') && !domain.ends_with('.') &&
           domain.find("..") == std::string_view::npos;
}

bool FeedbackReport::canSend(std::string_view message)
{
    return !trimmedText(message).empty();
}

std::string FeedbackReport::scrub(std::string_view text, std::span<const std::string> personal)
{
    std::vector<std::string_view> words;
    for (const std::string& word : personal)
        if (const std::string_view trimmed = trimmedText(word); UnicodeText::characterCount(trimmed) >= 2)
            words.push_back(trimmed);
    if (words.empty())
        return std::string(text);
    // The longest first, so that a shorter word inside a longer one cannot leave a piece of it behind.
    std::stable_sort(words.begin(), words.end(), [](std::string_view a, std::string_view b) {
        return UnicodeText::characterCount(a) > UnicodeText::characterCount(b);
    });
    const auto collator = primaryCollator();
    if (!collator)
        return std::string(text);
    icu::UnicodeString result = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    for (const std::string_view word : words)
        result = replaced(result, icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<std::int32_t>(word.size()))),
                          *collator);
    std::string scrubbed;
    result.toUTF8String(scrubbed);
    return scrubbed;
}

std::string FeedbackReport::encoded() const
{
    std::string output = "{";
    appendKey("app", output);
    output += '{';
    appendString("build", app_.build, output);
    output += ',';
    appendString("device", app_.device, output);
    output += ',';
    appendString("language", app_.language, output);
    output += ',';
    appendString("os", app_.os, output);
    output += ',';
    appendString("platform", app_.platform, output);
    output += ',';
    appendString("version", app_.version, output);
    output += "},";
    appendKey("context", output);
    output += '{';
    bool first = true;
    for (const auto& [key, value] : context_) {
        if (!first)
            output += ',';
        first = false;
        appendKey(key, output);
        appendValue(value, output);
    }
    output += "},";
    appendString("created_at", createdAt_, output);
    output += ',';
    if (email_) {
        appendString("email", *email_, output);
        output += ',';
    }
    appendString("id", id_, output);
    output += ',';
    appendString("message", message_, output);
    output += ',';
    appendString("screen", screen_, output);
    output += ',';
    if (screenshot_) {
        appendString("screenshot", *screenshot_, output);
        output += ',';
    }
    appendString("tag", rawValue(tag_), output);
    output += '}';
    return output;
}

FeedbackReport FeedbackReport::withoutScreenshot() const
{
    FeedbackReport copy = *this;
    copy.screenshot_.reset();
    return copy;
}

std::vector<std::string> FeedbackReport::contextLines() const
{
    std::vector<std::string> lines;
    lines.reserve(context_.size());
    for (const auto& [key, value] : context_)
        lines.push_back(key + ": " + value.description());
    return lines;
}

}  // namespace rirazovar
