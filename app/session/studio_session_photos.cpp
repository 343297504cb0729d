// Which photos make up the poster: adding to the mosaic, another photo for a tile, removing one or a
// set, restoring removed photos and putting photos back among the choices. Each checks what it can
// here, sends one engine action through run(), and on success moves the focus and says what happened.
#include <QPointer>
#include <algorithm>
#include <unordered_set>

#include "app/base/localized.h"
#include "app/session/photo_documents.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"

namespace rirazovar {

using session::layoutIDAsFound;
using session::manifestPhoto;
using session::sortedIDs;
using session::tileIDs;

namespace {

QString count(std::int64_t number) { return QString::number(number); }

}  // namespace

std::vector<JSON> StudioSession::allPhotos() const
{
    const auto listed = arrayMember(manifest_, "photos");
    std::vector<JSON> photos(listed.begin(), listed.end());
    for (const JSON& entry : removed_)
        if (const JSON* photo = entry.find("photo"))
            photos.push_back(*photo);
    return photos;
}

std::vector<JSON> StudioSession::replacementCandidates() const
{
    const auto shown = tileIDs(layout_);
    std::unordered_set<std::string> excluded;
    for (const JSON& id : arrayMember(layout_, "excluded"))
        if (auto text = id.asString())
            excluded.insert(std::move(*text));
    std::vector<JSON> candidates;
    for (const JSON& photo : arrayMember(manifest_, "photos")) {
        const std::string id = stringMember(photo, "id").value_or(std::string());
        if (shown.contains(id) || excluded.contains(id))
            continue;
        // An upload is offered once it is approved.
        if (stringMember(photo, "source_kind") == "upload" && stringMember(photo, "upload_status") != "approved")
            continue;
        candidates.push_back(photo);
    }
    sortCandidates(candidates);
    return candidates;
}

void StudioSession::addPhotos(const PhotoIDs& ids)
{
    const auto shown = tileIDs(layout_);
    JSON::Array added;
    for (const JSON& photo : arrayMember(manifest_, "photos")) {
        auto id = stringMember(photo, "id");
        if (id && ids.contains(*id) && !shown.contains(*id))
            added.emplace_back(std::move(*id));
    }
    if (!canEdit() || added.empty())
        return;
    const auto sent = static_cast<std::int64_t>(added.size());
    QPointer<StudioSession> self(this);
    run(QStringLiteral("add-photos"), JSON::object({{"ids", JSON(std::move(added))}, {"layout_id", layoutIDAsFound(layout_)}}),
        [self, sent](bool succeeded) {
            if (!self || !succeeded)
                return;
            self->clearSelection();
            self->setNotice(Notice{ui::localizedCount("Added %lld photos to the mosaic.", sent, {count(sent)}) + ' ' +
                                       ui::localized("Undo takes them out again."),
                                   false});
        });
}

void StudioSession::replaceSelectedTile(const std::optional<std::string>& photoID)
{
    if (!selectedSlot_)
        return;
    JSON payload = JSON::object({{"slot", JSON(*selectedSlot_)}, {"layout_id", layoutIDAsFound(layout_)}});
    // Without a photo the engine chooses one.
    if (photoID)
        payload.set("replacement", JSON(*photoID));
    QPointer<StudioSession> self(this);
    run(QStringLiteral("replace"), payload, [self](bool succeeded) {
        if (self && succeeded)
            self->showUndoableNotice(ui::localized("Replaced"));
    });
}

bool StudioSession::replaceTile(const JSON& tile, const std::string& photoID, const std::string& layoutID)
{
    // The caller's view of the tile must still be the poster's.
    const JSON* slotMember = tile.find("slot");
    const auto slot = slotMember != nullptr ? slotMember->asInt() : std::nullopt;
    if (!slot || stringMember(layout_, "id") != layoutID)
        return false;
    const auto tiles = arrayMember(layout_, "tiles");
    if (*slot < 0 || *slot >= static_cast<std::int64_t>(tiles.size()))
        return false;
    const JSON* seen = tile.find("id");
    const JSON* current = tiles[static_cast<std::size_t>(*slot)].find("id");
    if ((seen == nullptr) != (current == nullptr) || (seen != nullptr && !(*seen == *current)))
        return false;
    swapPhoto(photoID, *slot, layoutID);
    return true;
}

void StudioSession::removePhoto(const std::string& photoID)
{
    if (!canEdit())
        return;
    // Taken before the edit: afterwards no tile shows the photo.
    const std::int64_t tiles = slot(photoID) ? 1 : 0;
    QPointer<StudioSession> self(this);
    run(QStringLiteral("remove-photo"), JSON::object({{"id", JSON(photoID)}, {"layout_id", layoutIDAsFound(layout_)}}),
        [self, tiles](bool succeeded) {
            if (!self || !succeeded)
                return;
            if (const auto focused = self->focusedPhotoID(); focused && manifestPhoto(self->manifest_, *focused) == nullptr)
                self->clearSelection();
            self->showUndoableNotice(removalNotice(1, tiles));
        });
}

void StudioSession::removePhotos(const PhotoIDs& ids)
{
    PhotoIDs removing;
    for (const std::string& id : ids)
        if (manifestPhoto(manifest_, id) != nullptr && !removingNow_.contains(id))
            removing.insert(id);
    if (removing.empty())
        return;
    PhotoIDs pending = pendingRemoval_;
    pending.insert(removing.begin(), removing.end());
    setPendingRemoval(std::move(pending));
    PhotoIDs selection = selection_;
    for (const std::string& id : removing)
        selection.erase(id);
    setSelection(std::move(selection));
    if (const auto focused = focusedPhotoID(); focused && removing.contains(*focused)) {
        setSelectedSlot(std::nullopt);
        setReviewingID(std::nullopt);
    }
    flushPendingRemovals();
}

void StudioSession::flushPendingRemovals()
{
    // While a job runs the removals wait: the end of every action calls again.
    if (pendingRemoval_.empty() || job_.busy)
        return;
    PhotoIDs ids;
    for (const std::string& id : pendingRemoval_)
        if (manifestPhoto(manifest_, id) != nullptr)
            ids.insert(id);
    setPendingRemoval({});
    if (ids.empty())
        return;
    std::int64_t tiles = 0;
    for (const std::string& id : ids)
        if (slot(id))
            ++tiles;
    const auto sent = static_cast<std::int64_t>(ids.size());
    const JSON payload = JSON::object({{"ids", sortedIDs(ids)}, {"layout_id", layoutIDAsFound(layout_)}});
    setRemovingNow(std::move(ids));
    QPointer<StudioSession> self(this);
    run(QStringLiteral("remove-photos"), payload, [self, sent, tiles](bool succeeded) {
        if (!self)
            return;
        // Also after a failure: the photos stay in the project, and may be removed again.
        self->setRemovingNow({});
        if (succeeded)
            self->showUndoableNotice(removalNotice(sent, tiles));
    });
}

void StudioSession::restorePhotos(const PhotoIDs& ids)
{
    PhotoIDs removed;
    for (const JSON& entry : removed_) {
        const JSON* photo = entry.find("photo");
        if (auto id = photo != nullptr ? stringMember(*photo, "id") : std::nullopt; id && ids.contains(*id))
            removed.insert(std::move(*id));
    }
    if (!canEdit() || removed.empty())
        return;
    QPointer<StudioSession> self(this);
    run(QStringLiteral("restore-photos"), JSON::object({{"ids", sortedIDs(removed)}}), [self, removed](bool succeeded) {
        if (!self || !succeeded)
            return;
        PhotoIDs selection = self->selection_;
        for (const std::string& id : removed)
            selection.erase(id);
        self->setSelection(std::move(selection));
        self->setNotice(Notice{ui::localizedCount("Restored %lld photos.", static_cast<double>(removed.size()), {count(static_cast<std::int64_t>(removed.size()))}), false});
    });
}

void StudioSession::putBack(const PhotoIDs& ids)
{
    if (!canEdit() || ids.empty())
        return;
    QPointer<StudioSession> self(this);
    run(QStringLiteral("put-back"), JSON::object({{"ids", sortedIDs(ids)}}), [self, ids](bool succeeded) {
        if (!self || !succeeded)
            return;
        PhotoIDs selection = self->selection_;
        for (const std::string& id : ids)
            selection.erase(id);
        self->setSelection(std::move(selection));
        self->setNotice(Notice{ui::localizedCount("Put %lld photos back among the choices.", static_cast<double>(ids.size()), {count(static_cast<std::int64_t>(ids.size()))}),
                               false});
    });
}

QString StudioSession::removalNotice(std::int64_t count, std::int64_t tiles)
{
    QString text = ui::localizedCount("Removed %lld photos.", count, {QString::number(count)});
    if (tiles >= 1)
        text += ' ' + ui::localizedCount("%lld tiles in the mosaic now show other photos.", tiles, {QString::number(tiles)});
    return text;
}

}  // namespace rirazovar
