#include "app/design/pool_scope.h"

#include "app/base/localized.h"

namespace rirazovar {

const std::array<PoolScope, 5>& PoolScope::cases()
{
    static constexpr std::array<PoolScope, 5> scopes{all, used, unused, removed, leftOut};
    return scopes;
}

std::optional<PoolScope> PoolScope::fromRawValue(std::string_view raw)
{
    for (const PoolScope scope : cases())
        if (scope.rawValue() == raw)
            return scope;
    return std::nullopt;
}

std::string_view PoolScope::rawValue() const
{
    switch (case_) {
    case Case::all: return "all";
    case Case::used: return "used";
    case Case::unused: return "unused";
    case Case::removed: return "removed";
    case Case::leftOut: return "left_out";
    }
    return "all";
}

QString PoolScope::label() const
{
    switch (case_) {
    case Case::all: return ui::localized("All");
    case Case::used: return ui::localized("In the mosaic");
    case Case::unused: return ui::localized("Not in the mosaic");
    case Case::removed: return ui::localized("Removed");
    case Case::leftOut: return ui::localized("Left out");
    }
    return {};
}

const std::array<PoolSort, 5>& PoolSort::cases()
{
    static constexpr std::array<PoolSort, 5> sorts{oldest, newest, best, weakest, mosaicFirst};
    return sorts;
}

std::optional<PoolSort> PoolSort::fromRawValue(std::string_view raw)
{
    for (const PoolSort sort : cases())
        if (sort.rawValue() == raw)
            return sort;
    return std::nullopt;
}

std::string_view PoolSort::rawValue() const
{
    switch (case_) {
    case Case::oldest: return "oldest";
    case Case::newest: return "newest";
    case Case::best: return "best";
    case Case::weakest: return "weakest";
    case Case::mosaicFirst: return "mosaic_first";
    }
    return "oldest";
}

QString PoolSort::label() const
{
    switch (case_) {
    case Case::oldest: return ui::localized("Oldest first");
    case Case::newest: return ui::localized("Newest first");
    case Case::best: return ui::localized("Best quality first");
    case Case::weakest: return ui::localized("Lowest quality first");
    case Case::mosaicFirst: return ui::localized("In the mosaic first");
    }
    return {};
}

}  // namespace rirazovar
