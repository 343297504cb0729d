#pragma once
// The words a poster for a mother, a father or a grandparent spells instead of a number, in the
// languages the application speaks, and the suggestions offered for a family member.
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rirazovar::OccasionWords {

enum class Family { mother, father, grandparent };

inline constexpr std::array<Family, 3> allFamilies{Family::mother, Family::father, Family::grandparent};

[[nodiscard]] std::string_view rawValue(Family family);
// Exactly "mother", "father" or "grandparent"; none otherwise.
[[nodiscard]] std::optional<Family> family(std::string_view rawValue);

// The language codes of the table, in order.
[[nodiscard]] std::span<const std::string_view> languages();
// Language code → family member → upper-case words in the order they are suggested. Built once.
[[nodiscard]] const std::map<std::string, std::map<Family, std::vector<std::string>>, std::less<>>& table();

// The table language of a localization identifier: its leading letters in lower case when the table
// has them, else "en" (also without an identifier).
[[nodiscard]] std::string language(const std::optional<std::string_view>& localization);
// The family member's words in the localization's language.
[[nodiscard]] std::vector<std::string> words(Family family, const std::optional<std::string_view>& localization);
// The words of the localization's language, then of each further language (codes taken exactly as
// given), leaving out any word already offered in another letter case.
[[nodiscard]] std::vector<std::string> words(Family family, const std::optional<std::string_view>& localization,
                                             std::span<const std::string> languages);
// The word when the list holds it exactly, else the list's first word, else the word itself.
[[nodiscard]] std::string keep(std::string_view word, std::span<const std::string> words);

}  // namespace rirazovar::OccasionWords
