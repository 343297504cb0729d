#pragma once
// The Photos tab's two choices of what it lists: the scope (which of the project's photos: all of them,
// those in the mosaic, those not in it, the removed ones, the ones the import left out) and the sort
// (the order they are shown in). Each case has a raw value, the text the studio preferences keep, and
// a label for the pickers.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rirazovar {

class PoolScope {
public:
    enum class Case : std::uint8_t { all, used, unused, removed, leftOut };

    static const PoolScope all;
    static const PoolScope used;
    static const PoolScope unused;
    static const PoolScope removed;
    static const PoolScope leftOut;

    constexpr PoolScope(Case c) : case_(c) {}

    // Every scope, in the pickers' order.
    [[nodiscard]] static const std::array<PoolScope, 5>& cases();
    // The scope whose raw value is exactly the text; none for any other.
    [[nodiscard]] static std::optional<PoolScope> fromRawValue(std::string_view raw);

    [[nodiscard]] constexpr Case kind() const { return case_; }
    // "all", "used", "unused", "removed", "left_out".
    [[nodiscard]] std::string_view rawValue() const;
    // "All", "In the mosaic", "Not in the mosaic", "Removed", "Left out", localised.
    [[nodiscard]] QString label() const;

    friend constexpr bool operator==(PoolScope, PoolScope) = default;
    friend constexpr auto operator<=>(PoolScope, PoolScope) = default;

private:
    Case case_;
};

inline constexpr PoolScope PoolScope::all{PoolScope::Case::all};
inline constexpr PoolScope PoolScope::used{PoolScope::Case::used};
inline constexpr PoolScope PoolScope::unused{PoolScope::Case::unused};
inline constexpr PoolScope PoolScope::removed{PoolScope::Case::removed};
inline constexpr PoolScope PoolScope::leftOut{PoolScope::Case::leftOut};

class PoolSort {
public:
    enum class Case : std::uint8_t { oldest, newest, best, weakest, mosaicFirst };

    static const PoolSort oldest;
    static const PoolSort newest;
    static const PoolSort best;
    static const PoolSort weakest;
    static const PoolSort mosaicFirst;

    constexpr PoolSort(Case c) : case_(c) {}

    // Every sort, in the picker's order.
    [[nodiscard]] static const std::array<PoolSort, 5>& cases();
    // The sort whose raw value is exactly the text; none for any other.
    [[nodiscard]] static std::optional<PoolSort> fromRawValue(std::string_view raw);

    [[nodiscard]] constexpr Case kind() const { return case_; }
    // "oldest", "newest", "best", "weakest", "mosaic_first".
    [[nodiscard]] std::string_view rawValue() const;
    // "Oldest first", "Newest first", "Best quality first", "Lowest quality first", "In the mosaic
    // first", localised.
    [[nodiscard]] QString label() const;

    friend constexpr bool operator==(PoolSort, PoolSort) = default;
    friend constexpr auto operator<=>(PoolSort, PoolSort) = default;

private:
    Case case_;
};

inline constexpr PoolSort PoolSort::oldest{PoolSort::Case::oldest};
inline constexpr PoolSort PoolSort::newest{PoolSort::Case::newest};
inline constexpr PoolSort PoolSort::best{PoolSort::Case::best};
inline constexpr PoolSort PoolSort::weakest{PoolSort::Case::weakest};
inline constexpr PoolSort PoolSort::mosaicFirst{PoolSort::Case::mosaicFirst};

}  // namespace rirazovar
