#pragma once
// The list behind the studio's Photos tab: from the open project's documents, the photos of one scope
// (all, in the mosaic, not in it, removed, left out by the import), narrowed by a filter and put in the
// order of a sort, with the counts of every scope and the year and place choices of the filter menu.
// It keeps no copy of the documents: every list is made anew from the session's published documents
// when asked, so a change of the layout, manifest, removed list or places shows at the next call.
//
// What the pool does keep is the collection's own choice (scope, sort, filter, and the anchor a range
// selection starts from); the scope and the sort start from the studio preferences and are stored there
// again when they change. Lives on the GUI thread, owned by the collection view.
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/design/pool_item.h"
#include "app/design/pool_scope.h"
#include "app/session/photo_places.h"

namespace rirazovar {

class StudioSession;

class PhotoPool : public QObject {
    Q_OBJECT
public:
    // Looks texts up without copying them into strings first.
    struct TextHash {
        using is_transparent = void;
        [[nodiscard]] std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // The photo ids the mosaic's tiles show.
    using MosaicIDs = std::unordered_set<std::string, TextHash, std::equal_to<>>;

    // A year or place the filter menu offers, with the number of the scope's photos that have it.
    struct Choice {
        QString text;
        std::int64_t count = 0;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    // How many of the scope's photos each flag of the filter menu keeps.
    struct FlagCounts {
        std::int64_t favorites = 0;
        std::int64_t friends = 0;
        std::int64_t crops = 0;
        friend bool operator==(const FlagCounts&, const FlagCounts&) = default;
    };

    // The most places the filter menu offers.
    static constexpr std::size_t placeChoiceLimit = 20;
    // The studio preferences of the scope and the sort.
    static constexpr const char* scopePreference = "studio.collectionFilter";
    static constexpr const char* sortPreference = "studio.collectionSort";

    // Lists the session's photos with the places of `places` (the session's own, or another finder's);
    // scope, filter and sort start from the preferences. Both must outlive the pool.
    PhotoPool(StudioSession& session, const PhotoPlaces& places, QObject* parent = nullptr);
    explicit PhotoPool(StudioSession& session, QObject* parent = nullptr);

    // --- The collection's choices ---

    [[nodiscard]] PoolScope scope() const { return scope_; }
    // A new scope is stored and clears the selection (scopeChanged); the same one changes nothing.
    void setScope(PoolScope scope);
    [[nodiscard]] PoolSort sort() const { return sort_; }
    // A new sort is stored (sortChanged).
    void setSort(PoolSort sort);
    [[nodiscard]] const PoolFilter& filter() const { return filter_; }
    // The filter is never stored.
    void setFilter(PoolFilter filter);
    // Back to the filter that lets every photo through.
    void clearFilters();
    // The photo a range selection starts from; none after a change of scope.
    [[nodiscard]] const std::optional<std::string>& anchor() const { return anchor_; }
    void setAnchor(std::optional<std::string> anchor);

    // --- Lists and counts, made from the documents at each call ---

    // The "id" texts of the layout's tiles.
    [[nodiscard]] MosaicIDs mosaicIDs() const;
    // The photos of a scope in the documents' order.
    [[nodiscard]] std::vector<PoolItem> items(PoolScope scope, const MosaicIDs& mosaicIDs) const;
    // The items that pass the filter; all of them while the filter is not active.
    [[nodiscard]] std::vector<PoolItem> filtered(std::vector<PoolItem> items) const;
    [[nodiscard]] bool passesFilter(const PoolItem& item) const;
    // The order of the sort: true when a goes before b. Equal dates go by id, so the order is strict.
    [[nodiscard]] bool inOrder(const PoolItem& a, const PoolItem& b) const;
    // What the grid shows: the items that pass the filter, sorted by inOrder, equal items as they came.
    [[nodiscard]] std::vector<PoolItem> shown(std::vector<PoolItem> items) const;
    // The number of photos of a scope, for the scope picker.
    [[nodiscard]] std::int64_t count(PoolScope scope, const MosaicIDs& mosaicIDs) const;
    // The scopes the picker offers: Left out only when the import left photos out or it is the scope.
    [[nodiscard]] std::vector<PoolScope> offeredScopes() const;

    // --- The filter menu, from a scope's whole list ---

    // Every year of the items, newest first, with its count.
    [[nodiscard]] static std::vector<Choice> yearChoices(std::span<const PoolItem> items);
    // The short names of the items' places, the most frequent first (equal counts by name), at most
    // placeChoiceLimit.
    [[nodiscard]] std::vector<Choice> placeChoices(std::span<const PoolItem> items) const;
    [[nodiscard]] static FlagCounts flagCounts(std::span<const PoolItem> items);

    // --- Start values and changes ---

    // The scope and filter the tab opens with, from the scope preference: the older values "review" and
    // "uploads" open All with crops or friends' uploads filtered; anything unknown opens All.
    [[nodiscard]] static std::pair<PoolScope, PoolFilter> initialScopeAndFilter();
    // The sort preference, Oldest first when missing or unknown.
    [[nodiscard]] static PoolSort initialSort();
    // After the scope changed: stores it, clears the session's selection and the anchor.
    void scopeChanged(PoolScope to);
    // After the sort changed: stores it.
    void sortChanged(PoolSort to);

signals:
    // The scope, sort, filter or anchor changed.
    void changed();

private:
    [[nodiscard]] const PhotoPlaces::Place* placeOf(const std::string& id) const;

    StudioSession& session_;
    const PhotoPlaces& places_;
    PoolScope scope_ = PoolScope::all;
    PoolSort sort_ = PoolSort::oldest;
    PoolFilter filter_;
    std::optional<std::string> anchor_;
};

}  // namespace rirazovar
