// The order in which photos are offered for a tile.
#include <algorithm>

#include "app/session/studio_session.h"

namespace rirazovar {

namespace {

bool isUpload(const JSON& photo)
{
    const JSON* kind = photo.find("source_kind");
    return kind != nullptr && kind->asStringView() == "upload";
}

bool isFavorite(const JSON& photo)
{
    const JSON* favorite = photo.find("favorite");
    return favorite != nullptr && favorite->truthy();
}

// Only a number counts: a score written as text is no score.
double score(const JSON& photo)
{
    const JSON* value = photo.find("score");
    return value != nullptr ? value->asDouble().value_or(0) : 0;
}

}  // namespace

bool StudioSession::candidateOrder(const JSON& a, const JSON& b)
{
    if (const bool upload = isUpload(a); upload != isUpload(b))
        return upload;
    if (const bool favorite = isFavorite(a); favorite != isFavorite(b))
        return favorite;
    return score(a) > score(b);
}

void StudioSession::sortCandidates(std::vector<JSON>& photos)
{
    std::stable_sort(photos.begin(), photos.end(), candidateOrder);
}

}  // namespace rirazovar
