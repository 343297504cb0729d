#pragma once
// The kinds of occasion a poster can celebrate: a birthday, a family member, an anniversary, a year, one
// of three shapes, or the user's own word. A kind decides what the user types (a number, a word or
// nothing), the words and numbers offered, and the three captions suggested. Its raw value is the
// case's name: the key of the design profiles and the value a built project keeps as its kind.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rirazovar {

class MakerKind {
public:
    enum class Case : std::uint8_t {
        birthday, mother, father, grandparent, anniversary, year, christmas, memory, star, other
    };

    // The label above the occasion's text field and its placeholder.
    struct EntryPrompt {
        std::string label;
        std::string placeholder;
        friend bool operator==(const EntryPrompt&, const EntryPrompt&) = default;
    };

    static const MakerKind birthday;
    static const MakerKind mother;
    static const MakerKind father;
    static const MakerKind grandparent;
    static const MakerKind anniversary;
    static const MakerKind year;
    static const MakerKind christmas;
    static const MakerKind memory;
    static const MakerKind star;
    static const MakerKind other;

    constexpr MakerKind(Case c) : case_(c) {}

    // Every kind in order.
    [[nodiscard]] static const std::array<MakerKind, 10>& all();
    // The kind whose raw value is exactly the text; none for any other.
    [[nodiscard]] static std::optional<MakerKind> fromRawValue(std::string_view raw);

    [[nodiscard]] constexpr Case kind() const { return case_; }
    // "birthday", "mother" … "other".
    [[nodiscard]] std::string_view rawValue() const;

    // "Birthday", "For Mum" …, localised.
    [[nodiscard]] std::string title() const;
    // None for the three shape kinds, which need no typing.
    [[nodiscard]] std::optional<EntryPrompt> entryPrompt() const;
    // Birthdays, anniversaries and years: the occasion is a whole number.
    [[nodiscard]] bool isNumeric() const;
    // The symbol of a shape kind: a Christmas tree, a black heart suit, a black star; none otherwise.
    [[nodiscard]] std::optional<std::string_view> shapeCharacter() const;
    // The family words of the running interface language, then the English and Dutch ones not yet
    // offered; empty for the kinds that are no family member.
    [[nodiscard]] std::vector<std::string> suggestedWords() const;
    // The numbers offered: ages, years married, the current year and the five before it; else empty.
    [[nodiscard]] std::vector<std::string> suggestedNumbers() const;
    // The three captions suggested for a poster of this kind. `collection`: the subject is an album, a
    // trip or day, or a search; `people`: how many persons were chosen.
    [[nodiscard]] std::array<std::string, 3> defaultCaptions(std::string_view name, std::string_view occasion,
                                                             bool collection, std::int64_t people) const;

    friend constexpr bool operator==(MakerKind, MakerKind) = default;

private:
    Case case_;
};

inline constexpr MakerKind MakerKind::birthday{MakerKind::Case::birthday};
inline constexpr MakerKind MakerKind::mother{MakerKind::Case::mother};
inline constexpr MakerKind MakerKind::father{MakerKind::Case::father};
inline constexpr MakerKind MakerKind::grandparent{MakerKind::Case::grandparent};
inline constexpr MakerKind MakerKind::anniversary{MakerKind::Case::anniversary};
inline constexpr MakerKind MakerKind::year{MakerKind::Case::year};
inline constexpr MakerKind MakerKind::christmas{MakerKind::Case::christmas};
inline constexpr MakerKind MakerKind::memory{MakerKind::Case::memory};
inline constexpr MakerKind MakerKind::star{MakerKind::Case::star};
inline constexpr MakerKind MakerKind::other{MakerKind::Case::other};

// The current year of the user's calendar.
[[nodiscard]] std::int64_t currentCalendarYear();

// A whole decimal number: an optional "+" or "-", then ASCII digits only, within 64 bits; none else.
[[nodiscard]] std::optional<std::int64_t> wholeNumber(std::string_view text);

}  // namespace rirazovar
