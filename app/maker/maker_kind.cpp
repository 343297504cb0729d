#include "app/maker/maker_kind.h"

#include <QDate>
#include <charconv>

#include "app/base/interface_language.h"
#include "engine/composition/occasion_words.h"
#include "engine/core/localization.h"
#include "engine/core/subject.h"

namespace rirazovar {

namespace {

constexpr std::array<std::string_view, 10> rawValues{"birthday", "mother",    "father", "grandparent", "anniversary",
                                                     "year",     "christmas", "memory", "star",        "other"};

std::string text(std::int64_t number) { return std::to_string(number); }

}  // namespace

std::int64_t currentCalendarYear() { return QDate::currentDate().year(); }

std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    // from_chars reads a "-" but no "+"; a "+" may not stand before a "-".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

const std::array<MakerKind, 10>& MakerKind::all()
{
    static constexpr std::array<MakerKind, 10> kinds{birthday, mother, father, grandparent, anniversary,
                                                     year,     christmas, memory, star,   other};
    return kinds;
}

std::optional<MakerKind> MakerKind::fromRawValue(std::string_view raw)
{
    for (std::size_t index = 0; index < rawValues.size(); ++index)
        if (rawValues[index] == raw)
            return all()[index];
    return std::nullopt;
}

std::string_view MakerKind::rawValue() const { return rawValues[static_cast<std::size_t>(case_)]; }

std::string MakerKind::title() const
{
    switch (case_) {
    case Case::birthday: return localized("Birthday");
    case Case::mother: return localized("For Mum");
    case Case::father: return localized("For Dad");
    case Case::grandparent: return localized("For Grandma & Grandpa");
    case Case::anniversary: return localized("Anniversary");
    case Case::year: return localized("A year in photos");
    case Case::christmas: return localized("Christmas tree");
    case Case::memory: return localized("In memory");
    case Case::star: return localized("A star");
    case Case::other: return localized("Your own word");
    }
    return {};
}

std::optional<MakerKind::EntryPrompt> MakerKind::entryPrompt() const
{
    switch (case_) {
    case Case::birthday: return EntryPrompt{localized("Which birthday?"), localized("age")};
    case Case::mother:
    case Case::father:
    case Case::grandparent: return EntryPrompt{localized("The word on the poster"), ""};
    case Case::anniversary: return EntryPrompt{localized("How many years?"), localized("years")};
    case Case::year: return EntryPrompt{localized("Which year?"), text(currentCalendarYear())};
    case Case::christmas:
    case Case::memory:
    case Case::star: return std::nullopt;
    case Case::other: return EntryPrompt{localized("Your word"), localized("up to 5 characters")};
    }
    return std::nullopt;
}

bool MakerKind::isNumeric() const
{
    return case_ == Case::birthday || case_ == Case::anniversary || case_ == Case::year;
}

std::optional<std::string_view> MakerKind::shapeCharacter() const
{
    switch (case_) {
    case Case::christmas: return "\U0001F384";
    case Case::memory: return "\u2665";
    case Case::star: return "\u2605";
    default: return std::nullopt;
    }
}

std::vector<std::string> MakerKind::suggestedWords() const
{
    const auto family = OccasionWords::family(rawValue());
    if (!family)
        return {};
    const std::string language = appLanguageCode().toStdString();
    static const std::vector<std::string> extra{"en", "nl"};
    return OccasionWords::words(*family, std::string_view(language), extra);
}

std::vector<std::string> MakerKind::suggestedNumbers() const
{
    switch (case_) {
    case Case::birthday: return {"1", "18", "21", "30", "40", "50", "60", "65", "70", "80", "90"};
    case Case::anniversary: return {"1", "5", "10", "12", "20", "25", "30", "40", "50", "60"};
    case Case::year: {
        const auto now = currentCalendarYear();
        std::vector<std::string> years;
        for (std::int64_t back = 0; back < 6; ++back)
            years.push_back(text(now - back));
        return years;
    }
    default: return {};
    }
}

std::array<std::string, 3> MakerKind::defaultCaptions(std::string_view name, std::string_view occasion,
                                                      bool collection, std::int64_t people) const
{
    const auto years = wholeNumber(occasion).value_or(0);
    const std::string n = text(years);
    const std::string who(name);
    const std::string what(occasion);
    switch (case_) {
    case Case::birthday:
        return {localizedCount("Celebrating %lld years of %@", years, {n, who}), localized("Happy birthday, %@", {who}),
                localizedCount("%lld years of %@, with love from all of us", years, {n, who})};
    case Case::mother:
    case Case::father:
    case Case::grandparent:
    case Case::star:
    case Case::other:
        return {localized("For %@, with love from all of us", {who}), localized("Thank you for everything, %@", {who}),
                Subject::namesSeveral(name, people)
                    // The caption of a poster for several people.
                    ? localized("You are our stars, %@", {who})
                    : localized("You are our star, %@", {who})};
    case Case::anniversary:
        return {localizedCount("%lld years together", years, {n}), localizedCount("%lld years of us", years, {n}),
                localizedCount("Still the two of us, %lld years on", years, {n})};
    case Case::year:
        return {collection
                    // The caption of an album's year: the album's title, then the year.
                    ? localized("%@, %@", {who, what})
                    // The caption of a year: the name, then the year.
                    : localized("%@’s %@", {who, what}),
                localized("A year of %@", {who}), localized("%@, the year of %@", {what, who})};
    case Case::christmas:
        return {localized("Merry Christmas, %@", {who}), localized("A year of %@", {who}),
                localized("With love, this Christmas")};
    case Case::memory:
        return {localized("In loving memory of %@", {who}), localized("%@, always with us", {who}),
                localized("Forever in our hearts")};
    }
    return {};
}

}  // namespace rirazovar
