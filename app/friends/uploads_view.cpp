#include "app/friends/uploads_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <vector>

#include "app/base/localized.h"
#include "app/base/studio_prefs.h"
#include "app/design/collection_controls.h"
#include "app/friends/friend_links_view.h"
#include "app/friends/phone_preview.h"
#include "app/friends/photo_card_grid.h"
#include "app/friends/upload_zone.h"
#include "app/friends/video_card_grid.h"
#include "app/look/plain_label.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/placeholder.h"
#include "app/studio/studio_divider.h"
#include "engine/core/json_members.h"

namespace rirazovar {

namespace {

constexpr int sideMargin = 20;
constexpr int textColumnWidth = 420;

// Where a widget sits in the tab's column: inside margins of its own.
QWidget* inset(QWidget* view, int top, int bottom, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(sideMargin, top, sideMargin, bottom);
    layout->addWidget(view);
    return box;
}

QString photosFor(const StudioSession& session) { return ui::localized("Photos for %@", {session.displayName()}); }

struct EmptyBucket {
    QString title;
    QString detail;
};

EmptyBucket emptyBucket(const QString& bucket)
{
    if (bucket == QLatin1String("staged"))
        return {ui::localized("All caught up"),
                ui::localized("Photos from friends wait here until you place them in the mosaic or set them aside. The "
                              "originals are always kept.")};
    if (bucket == QLatin1String("later"))
        return {ui::localized("Nothing set aside"),
                ui::localized("Photos you set aside stay here, at full resolution, and are left out when the mosaic is "
                              "recalculated.")};
    return {ui::localized("No friends’ photos in the mosaic"),
            ui::localized("Friends’ photos you placed in the mosaic appear here.")};
}

std::optional<int> segmentOf(const QString& bucket)
{
    for (std::size_t i = 0; i < UploadsView::buckets.size(); ++i)
        if (bucket == QLatin1String(UploadsView::buckets[i].data(), static_cast<qsizetype>(UploadsView::buckets[i].size())))
            return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

UploadsView::LinksCard& UploadsView::linksCard()
{
    static LinksCard maker = [](StudioSession& session) { return FriendLinksView::forSession(session); };
    return maker;
}

bool UploadsView::nothingYet(const StudioSession& session)
{
    for (const char* bucket : {"staged", "later", "used"})
        if (!session.uploads(bucket).empty())
            return false;
    return session.videos().empty();
}

QString UploadsView::initialBucket(const StudioSession& session)
{
    const QString stored = studioPref(QString::fromLatin1(bucketPreference)).value_or(QStringLiteral("staged"));
    if (stored == QLatin1String("videos"))
        return session.videos().empty() ? QStringLiteral("staged") : stored;
    // A text that names no bucket has no photos either; "staged" stays even when empty.
    return session.uploads(stored.toStdString()).empty() ? QStringLiteral("staged") : stored;
}

UploadsView::UploadsView(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(&session), bucket_(initialBucket(session))
{
    setObjectName(QStringLiteral("uploadsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    zone_ = new UploadZone(session, this);
    column->addWidget(inset(zone_, 16, 0, this));
    if (const LinksCard& card = linksCard(); card) {
        links_ = card(session);
        if (links_)
            column->addWidget(inset(links_, 12, 0, this));
    }
    buildHeading();
    column->addWidget(heading_);
    buildContent();
    column->addWidget(content_, 1);

    for (const auto changed : {&StudioSession::manifestChanged, &StudioSession::layoutChanged,
                               &StudioSession::videosChanged, &StudioSession::jobChanged, &StudioSession::printJobChanged,
                               &StudioSession::selectedSlotChanged, &StudioSession::reviewingIDChanged,
                               &StudioSession::settingsChanged})
        connect(&session, changed, this, &UploadsView::scheduleSync);
    sync();
}

void UploadsView::buildHeading()
{
    heading_ = new QWidget(this);
    heading_->setObjectName(QStringLiteral("bucketHeading"));
    auto* outer = new QVBoxLayout(heading_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* box = new QWidget(heading_);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(sideMargin, 14, sideMargin, 14);
    stack->setSpacing(10);
    headingTitle_ = new StudioLabel(StyledText{{ui::localized("Photos & videos from friends"),
                                                StudioFont::studioSmallTitle(), StudioPalette::headlineInk}},
                                    box);
    headingTitle_->setHeading(true);
    stack->addWidget(headingTitle_);
    segments_ = new ScopeSegments(box);
    segments_->setObjectName(QStringLiteral("bucketPicker"));
    segments_->setAccessibleName(ui::localized("Bucket"));
    stack->addWidget(segments_, 0, Qt::AlignLeft);
    connect(segments_, &ScopeSegments::segmentChosen, this, [this](int index) {
        const std::string_view chosen = buckets.at(static_cast<std::size_t>(index));
        chooseBucket(QString::fromLatin1(chosen.data(), static_cast<qsizetype>(chosen.size())));
    });
    outer->addWidget(box);
    outer->addWidget(new StudioDivider(heading_));
}

void UploadsView::buildContent()
{
    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("bucketContent"));

    // The introduction: the phone beside what upload links do, at the top of a scrolling page.
    auto* scroll = new QScrollArea(content_);
    scroll->setObjectName(QStringLiteral("introduction"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(40, 40, 40, 40);
    auto* row = new QHBoxLayout;
    row->setSpacing(36);
    row->addStretch(1);
    phone_ = new PhonePreview(photosFor(*session_), page);
    row->addWidget(phone_, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(page);
    texts->setMaximumWidth(textColumnWidth);
    texts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(10);
    QLabel* explanation = plainLabel(
        ui::localized("Friends open a link on their phone, pick photos and videos, and they arrive here, encrypted on "
                      "the way. Nobody sees the project or what others sent."),
        PlatformText::body(), texts);
    QLabel* ownFiles = plainLabel(ui::localized("Or drop files here yourself; a friend’s iCloud link works too."),
                                  PlatformText::callout(), texts);
    for (QLabel* label : {explanation, ownFiles}) {
        keepTextColour(*label, StudioPalette::secondaryInk);
        textColumn->addWidget(label);
    }
    row->addWidget(texts, 10, Qt::AlignVCenter);
    row->addStretch(1);
    pageColumn->addLayout(row);
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    introduction_ = scroll;
    content_->addWidget(introduction_);

    photoGrid_ = new PhotoCardGrid(content_);
    photoGrid_->setObjectName(QStringLiteral("photoCards"));
    content_->addWidget(photoGrid_);
    photoPlaceholder_ = new Placeholder(QString(), QString(), content_);
    photoPlaceholder_->setObjectName(QStringLiteral("emptyBucket"));
    content_->addWidget(photoPlaceholder_);
    videoGrid_ = new VideoCardGrid(content_);
    videoGrid_->setObjectName(QStringLiteral("videoCards"));
    content_->addWidget(videoGrid_);
    videoPlaceholder_ = new Placeholder(
        ui::localized("No videos yet"),
        ui::localized("Drop videos here or use Choose files. They’ll stay saved for your future presentation.\nMP4, MOV "
                      "and M4V · up to 2 GB per file."),
        content_);
    videoPlaceholder_->setObjectName(QStringLiteral("noVideos"));
    content_->addWidget(videoPlaceholder_);
}

void UploadsView::scheduleSync()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncScheduled_ = false;
            sync();
        },
        Qt::QueuedConnection);
}

void UploadsView::chooseBucket(const QString& bucket)
{
    if (bucket == bucket_)
        return;
    bucket_ = bucket;
    setStudioPref(QString::fromLatin1(bucketPreference), bucket_);
    if (session_)
        session_->clearSelection();
    sync();
}

void UploadsView::sync()
{
    if (!session_)
        return;
    const StudioSession& session = *session_;
    const auto staged = session.uploads("staged");
    const auto later = session.uploads("later");
    const auto used = session.uploads("used");
    const bool nothing = staged.empty() && later.empty() && used.empty() && session.videos().empty();

    heading_->setVisible(!nothing);
    const auto count = [](std::size_t n) { return QString::number(n); };
    segments_->setSegments({
        ui::localizedCount("To review (%lld)", static_cast<double>(staged.size()), {count(staged.size())}),
        ui::localizedCount("Later (%lld)", static_cast<double>(later.size()), {count(later.size())}),
        ui::localizedCount("In mosaic (%lld)", static_cast<double>(used.size()), {count(used.size())}),
        ui::localizedCount("Videos (%lld)", static_cast<double>(session.videos().size()), {count(session.videos().size())}),
    });
    segments_->setChosen(segmentOf(bucket_).value_or(-1));
    phone_->setTitle(photosFor(session));

    if (bucket_ == QLatin1String("videos"))
        showVideos();
    else
        showPhotos(nothing);
}

void UploadsView::showPhotos(bool nothing)
{
    StudioSession& session = *session_;
    if (nothing) {
        content_->setCurrentWidget(introduction_);
        photoGrid_->cards().setCards({});
        return;
    }
    const auto photos = session.uploads(bucket_.toStdString());
    if (photos.empty()) {
        const EmptyBucket texts = emptyBucket(bucket_);
        photoPlaceholder_->titleLabel().setText(texts.title);
        photoPlaceholder_->detailLabel().setText(texts.detail);
        content_->setCurrentWidget(photoPlaceholder_);
        photoGrid_->cards().setCards({});
        return;
    }
    const auto focused = session.focusedPhotoID();
    std::vector<PhotoCard> cards;
    cards.reserve(photos.size());
    for (const JSON& photo : photos) {
        std::string id = stringMember(photo, "id").value_or(std::string());
        const QString caption = QString::fromStdString(stringMember(photo, "filename").value_or(std::string()));
        const bool selected = focused == id;
        QPointer<StudioSession> owner(&session);
        auto open = [owner, id] {
            // A record without an id names no photo to put in focus.
            if (owner && !id.empty())
                owner->focus(id);
        };
        cards.emplace_back(session, std::move(id), selected, std::nullopt, false, caption, std::move(open));
    }
    photoGrid_->cards().setCards(std::move(cards));
    photoGrid_->setAccessibleName(segments_->segment(segmentOf(bucket_).value_or(0)).text());
    content_->setCurrentWidget(photoGrid_);
}

void UploadsView::showVideos()
{
    StudioSession& session = *session_;
    if (session.videos().empty()) {
        content_->setCurrentWidget(videoPlaceholder_);
        videoGrid_->cards().setCards({});
        return;
    }
    std::vector<VideoCard> cards;
    cards.reserve(session.videos().size());
    for (const JSON& video : session.videos())
        cards.emplace_back(session, video);
    videoGrid_->cards().setCards(std::move(cards));
    videoGrid_->setAccessibleName(segments_->segment(segmentOf(bucket_).value_or(0)).text());
    content_->setCurrentWidget(videoGrid_);
}

}  // namespace rirazovar
