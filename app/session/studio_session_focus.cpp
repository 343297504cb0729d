// The studio's focus: the selected tile, the photo under review, the photos selected together, the
// photo waiting for a tile, and the review of uploads bucket by bucket.
#include <QPointer>

#include "app/base/localized.h"
#include "app/session/photo_documents.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"

namespace rirazovar {

using session::layoutIDText;
using session::manifestPhoto;
using session::tileIDs;

namespace {

// The bucket of an upload record, given the photos on the tiles.
std::string bucketOf(const JSON& record, const std::unordered_set<std::string>& shown)
{
    if (shown.contains(photoID(record)))
        return "used";
    if (stringMember(record, "upload_status") == "staged")
        return "staged";
    return "later";
}

}  // namespace

std::optional<std::int64_t> StudioSession::slot(std::string_view photoID) const
{
    std::int64_t index = 0;
    for (const JSON& tile : arrayMember(layout_, "tiles")) {
        const JSON* id = tile.find("id");
        if (id != nullptr && id->asStringView() == photoID)
            return index;
        ++index;
    }
    return std::nullopt;
}

std::optional<std::string> StudioSession::photoID(std::int64_t slot) const
{
    const auto tiles = arrayMember(layout_, "tiles");
    if (slot < 0 || slot >= static_cast<std::int64_t>(tiles.size()))
        return std::nullopt;
    return stringMember(tiles[static_cast<std::size_t>(slot)], "id");
}

std::optional<std::string> StudioSession::focusedPhotoID() const
{
    if (selectedSlot_)
        if (auto id = photoID(*selectedSlot_))
            return id;
    return reviewingID_;
}

void StudioSession::clearSelection()
{
    setSelectedSlot(std::nullopt);
    setReviewingID(std::nullopt);
    setSelection({});
}

void StudioSession::focus(const std::string& photoID)
{
    if (!canEdit())
        return;
    setSwapIncoming(std::nullopt);
    if (const auto shown = slot(photoID)) {
        setReviewingID(std::nullopt);
        setSelectedSlot(shown);
    } else {
        setSelectedSlot(std::nullopt);
        setReviewingID(photoID);
    }
}

void StudioSession::selectTile(std::optional<std::int64_t> slot)
{
    if (job_.busy)
        return;
    const auto tiles = static_cast<std::int64_t>(arrayMember(layout_, "tiles").size());
    if (slot && (*slot < 0 || *slot >= tiles))
        slot.reset();
    if (!swapIncoming_) {
        setReviewingID(std::nullopt);
        setSelection({});
        setSelectedSlot(slot);
        return;
    }
    // A waiting photo goes into the tile clicked; a click beside the tiles leaves it waiting.
    if (slot)
        swapPhoto(*swapIncoming_, *slot, layoutIDText(layout_));
}

bool StudioSession::drawerOpen() const { return selectedSlot_ || reviewingID_ || showsSelectionPanel(); }

bool StudioSession::showsSelectionPanel() const
{
    if (selection_.size() > 1)
        return true;
    return selection_.size() == 1 && manifestPhoto(manifest_, *selection_.begin()) == nullptr;
}

void StudioSession::beginSwap(const std::string& photoID)
{
    clearSelection();
    setSwapIncoming(photoID);
    setRequestedTab(QStringLiteral("mosaic"));
    setNotice(Notice{ui::localized("Click the photograph in the mosaic you want to replace."), false});
}

void StudioSession::swapPhoto(const std::string& photoID, std::int64_t slot, const std::string& layoutID)
{
    const JSON payload = JSON::object({{"slot", JSON(slot)}, {"replacement", JSON(photoID)}, {"layout_id", JSON(layoutID)}});
    QPointer<StudioSession> self(this);
    run(QStringLiteral("replace"), payload, [self](bool succeeded) {
        if (!self || !succeeded)
            return;
        self->setSwapIncoming(std::nullopt);
        self->setSelectedSlot(std::nullopt);
        // The review goes on with the next upload waiting in To review.
        const auto staged = self->uploads("staged");
        QString text;
        if (const auto next = staged.empty() ? std::nullopt : stringMember(staged.front(), "id")) {
            self->setRequestedTab(QStringLiteral("uploads"));
            self->focus(*next);
            text = ui::localized("Replaced");
        } else {
            text = ui::localized("Replaced.") + ' ' + ui::localized("All new uploads have been reviewed.");
        }
        self->showUndoableNotice(text);
    });
}

std::vector<JSON> StudioSession::uploads(std::string_view bucket) const
{
    // The tiles are read once, not once for every upload.
    const auto shown = tileIDs(layout_);
    std::vector<JSON> found;
    for (const JSON& photo : arrayMember(manifest_, "photos"))
        if (stringMember(photo, "source_kind") == "upload" && bucketOf(photo, shown) == bucket)
            found.push_back(photo);
    return found;
}

std::string StudioSession::bucket(const JSON& record) const { return bucketOf(record, tileIDs(layout_)); }

void StudioSession::stepReview(std::int64_t step)
{
    if (!reviewingID_)
        return;
    const JSON* reviewed = manifestPhoto(manifest_, *reviewingID_);
    if (reviewed == nullptr)
        return;
    const auto list = uploads(bucket(*reviewed));
    if (list.empty()) {
        clearSelection();
        return;
    }
    const JSON* reviewedID = reviewed->find("id");
    std::int64_t index = 0;
    for (std::size_t at = 0; at < list.size(); ++at) {
        const JSON* id = list[at].find("id");
        if (id != nullptr && reviewedID != nullptr && *id == *reviewedID) {
            index = static_cast<std::int64_t>(at);
            break;
        }
    }
    const auto length = static_cast<std::int64_t>(list.size());
    const std::int64_t next = ((index + step) % length + length) % length;
    focus(stringMember(list[static_cast<std::size_t>(next)], "id").value_or(std::string()));
}

void StudioSession::stageReviewedPhoto(const std::string& status)
{
    if (!reviewingID_)
        return;
    const JSON* reviewed = manifestPhoto(manifest_, *reviewingID_);
    if (reviewed == nullptr)
        return;
    // Where the photo came from, read before the edit: the review stays in that bucket.
    const std::string from = bucket(*reviewed);
    std::int64_t index = 0;
    const auto list = uploads(from);
    for (std::size_t at = 0; at < list.size(); ++at) {
        if (stringMember(list[at], "id") == *reviewingID_) {
            index = static_cast<std::int64_t>(at);
            break;
        }
    }
    const JSON payload = JSON::object({{"id", JSON(*reviewingID_)}, {"status", JSON(status)}});
    QPointer<StudioSession> self(this);
    run(QStringLiteral("stage-photo"), payload, [self, from, index](bool succeeded) {
        if (!self || !succeeded)
            return;
        const auto list = self->uploads(from);
        if (list.empty()) {
            self->clearSelection();
            return;
        }
        const auto at = static_cast<std::size_t>(std::min(index, static_cast<std::int64_t>(list.size()) - 1));
        self->focus(stringMember(list[at], "id").value_or(std::string()));
    });
}

void StudioSession::showUndoableNotice(const QString& text)
{
    setNotice(Notice{text, false});
    setNoticeUndoable(true);
}

}  // namespace rirazovar
