// Replacement suggestions: which mosaic tile an incoming photo should replace, ranked from the
// feature vectors of the tiles' photos.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>

#include <Eigen/Core>

#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/rounding.h"
#include "engine/selection/photo_orderings.h"
#include "engine/selection/suggestion_index.h"

namespace rirazovar {
namespace {

constexpr std::int64_t pageSize = 6;
constexpr double closeness = 0.65;
constexpr std::int64_t closeTilesCounted = 6;
constexpr double closeTileWeight = 0.04;
constexpr double keptWeight = 0.15;

using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

bool truthyFavourite(const JSON& record)
{
    const JSON* member = record.find("favorite");
    return member != nullptr && member->truthy();
}

std::string similarReason(std::int64_t count)
{
    return localizedCount("Looks similar to %lld other mosaic photos", static_cast<double>(count),
                          {std::to_string(count)});
}

}  // namespace

std::vector<JSON> SuggestionIndex::rank(std::span<const JSON> photos, std::span<const JSON> tiles,
                                        std::span<const Vector> vectors, std::span<const float> incoming,
                                        std::span<const std::string> pinnedIDs, std::string_view mode)
{
    const auto n = static_cast<Eigen::Index>(std::min(tiles.size(), vectors.size()));
    if (n == 0)
        return {};
    // Vectors of uneven length are compared over the common length, so nothing is read past an end.
    std::size_t width = incoming.size();
    for (Eigen::Index i = 0; i < n; ++i)
        width = std::min(width, vectors[static_cast<std::size_t>(i)].size());
    const auto columns = static_cast<Eigen::Index>(width);

    Matrix x(n, columns);
    for (Eigen::Index i = 0; i < n; ++i)
        x.row(i) = Eigen::Map<const Eigen::RowVectorXf>(vectors[static_cast<std::size_t>(i)].data(), columns);
    // Squared distances from one product: |a − b|² = |a|² + |b|² − 2 a·b.
    const Matrix gram = x * x.transpose();
    const Eigen::VectorXf squares = x.rowwise().squaredNorm();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    Matrix distances(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            distances(i, j) = i == j ? infinity
                                     : std::sqrt(std::max(0.0F, squares(i) + squares(j) - 2.0F * gram(i, j)));
    const Eigen::Map<const Eigen::RowVectorXf> target(incoming.data(), columns);
    const Eigen::VectorXf toIncoming = (x.rowwise() - target).rowwise().norm();

    std::map<std::string, JSON, std::less<>> photoByID;
    for (const JSON& photo : photos)
        photoByID[photoID(photo)] = photo;
    const std::set<std::string, std::less<>> pinned(pinnedIDs.begin(), pinnedIDs.end());
    const JSON noPhoto = JSON::object();
    auto photoOf = [&](const std::string& id) -> const JSON* {
        const auto found = photoByID.find(id);
        return found != photoByID.end() ? &found->second : nullptr;
    };

    struct Ranked {
        JSON item;
        double primary, secondary;
        std::string id;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(static_cast<std::size_t>(n));
    for (Eigen::Index i = 0; i < n; ++i) {
        const JSON& tile = tiles[static_cast<std::size_t>(i)];
        const std::string id = photoID(tile);
        const JSON* found = photoOf(id);
        const JSON& photo = found != nullptr ? *found : noPhoto;

        float nearestDistance = infinity;
        std::optional<Eigen::Index> nearest;
        if (n > 1) {
            Eigen::Index at = 0;
            nearestDistance = distances.row(i).minCoeff(&at);
            nearest = at;
        }
        std::vector<Eigen::Index> close;
        for (Eigen::Index j = 0; j < n; ++j)
            if (static_cast<double>(distances(i, j)) < closeness)
                close.push_back(j);
        std::stable_sort(close.begin(), close.end(),
                         [&](Eigen::Index a, Eigen::Index b) { return distances(i, a) < distances(i, b); });
        JSON::Array closeEntries;
        for (const Eigen::Index j : close) {
            const JSON& other = tiles[static_cast<std::size_t>(j)];
            const std::string otherID = photoID(other);
            const JSON* otherPhoto = photoOf(otherID);
            closeEntries.push_back(JSON::object({
                {"id", otherPhoto != nullptr ? memberOrNull(*otherPhoto, "id") : JSON()},
                {"slot", memberOrNull(other, "slot")},
                {"favorite", otherPhoto != nullptr && truthyFavourite(*otherPhoto)},
                {"kept", pinned.contains(otherID)},
            }));
        }
        const auto closeCount = static_cast<std::int64_t>(close.size());
        const bool favourite = truthyFavourite(photo);
        const bool kept = pinned.contains(id);

        double score = std::max(0.0, 1.0 - static_cast<double>(nearestDistance)) +
                       closeTileWeight * static_cast<double>(std::min(closeCount, closeTilesCounted));
        if (favourite || kept)
            score -= keptWeight;

        std::string reason;
        if (mode == "repeated")
            reason = closeCount == 0 ? localized("No close visual repeat found") : similarReason(closeCount);
        else
            reason = localized("Visually closest to your incoming photo");

        const double incomingDistance = toIncoming(i);
        JSON item = JSON::object({
            {"id", id},
            {"slot", memberOrNull(tile, "slot")},
            {"similar_id", nearest ? memberOrNull(tiles[static_cast<std::size_t>(*nearest)], "id") : JSON()},
            {"similar_photos", JSON(std::move(closeEntries))},
            {"similar_count", JSON::fromInt(closeCount)},
            {"reason", std::move(reason)},
            {"favorite", favourite},
            {"kept", kept},
            {"distance", JSON::fromDouble(PhotoMath::rounded(incomingDistance, 4))},
        });
        ranked.push_back({std::move(item), mode == "repeated" ? -score : incomingDistance,
                          found != nullptr ? PhotoMath::score(photo) : 0.0, id});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.primary != b.primary)
            return a.primary < b.primary;
        if (a.secondary != b.secondary)
            return a.secondary < b.secondary;
        return a.id < b.id;
    });
    std::vector<JSON> items;
    items.reserve(ranked.size());
    for (Ranked& entry : ranked)
        items.push_back(std::move(entry.item));
    return items;
}

JSON SuggestionIndex::suggestions(const JSON& manifest, const JSON& layout, const std::string& incomingID,
                                  const std::string& mode, std::int64_t offset)
{
    if (mode != "repeated" && mode != "similar")
        throw EngineError(localized("Choose repeated moments or similar photos."));
    std::vector<JSON> photos;
    if (const JSON* list = manifest.find("photos"))
        if (const auto elements = list->asArray())
            photos.assign(elements->begin(), elements->end());
    std::vector<JSON> tiles;
    if (const JSON* list = layout.find("tiles"))
        if (const auto elements = list->asArray())
            tiles.assign(elements->begin(), elements->end());
    std::set<std::string, std::less<>> photoIDs;
    for (const JSON& photo : photos)
        photoIDs.insert(photoID(photo));
    std::set<std::string, std::less<>> tileIDs;
    for (const JSON& tile : tiles)
        if (const JSON* id = tile.find("id"))
            if (const auto text = id->asString())
                tileIDs.insert(*text);
    if (!photoIDs.contains(incomingID) || tileIDs.contains(incomingID))
        throw EngineError(localized("Choose an unused incoming photograph."));

    std::vector<JSON> wanted;
    for (const JSON& photo : photos) {
        const std::string id = photoID(photo);
        const JSON* status = photo.find("upload_status");
        const bool staged = status != nullptr && status->asStringView() == std::string_view("staged");
        if (tileIDs.contains(id) || id == incomingID || staged)
            wanted.push_back(photo);
    }
    const JSON status = ensureIndex(wanted);

    JSON answer = JSON::object({
        {"layout_id", memberOrNull(layout, "id")},
        {"incoming_id", incomingID},
        {"mode", mode},
        {"index", status},
        {"items", JSON::array()},
        {"total", JSON::fromInt(0)},
        {"offset", JSON::fromInt(offset)},
    });
    if (const JSON* busy = status.find("busy"); busy != nullptr && busy->asBool() == true)
        return answer;

    std::vector<JSON> analysed;
    std::vector<Vector> tileVectors;
    for (std::size_t slot = 0; slot < tiles.size(); ++slot) {
        if (auto found = vector(photoID(tiles[slot]))) {
            tileVectors.push_back(std::move(*found));
            analysed.push_back(tiles[slot].merging(JSON::object({{"slot", JSON::fromInt(static_cast<std::int64_t>(slot))}})));
        }
    }
    const auto incoming = vector(incomingID);
    if (!incoming) {
        answer.set("error", localized("This photo could not be analysed. Choose a mosaic tile manually."));
        answer.set("index", this->status());
        return answer;
    }
    std::vector<std::string> pinned;
    if (const JSON* list = layout.find("pinned_ids"))
        if (const auto elements = list->asArray())
            for (const JSON& element : *elements)
                if (const auto text = element.asString())
                    pinned.push_back(*text);

    const auto ranked = rank(photos, analysed, tileVectors, *incoming, pinned, mode);
    // A negative offset is read as 0: the first page.
    const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(ranked.size())));
    const auto end = std::min(ranked.size(), skip + static_cast<std::size_t>(pageSize));
    answer.set("items", JSON(JSON::Array(ranked.begin() + static_cast<std::ptrdiff_t>(skip),
                                         ranked.begin() + static_cast<std::ptrdiff_t>(end))));
    answer.set("total", JSON::fromInt(static_cast<std::int64_t>(ranked.size())));
    answer.set("analysed", JSON::fromInt(static_cast<std::int64_t>(analysed.size())));
    return answer;
}

}  // namespace rirazovar
