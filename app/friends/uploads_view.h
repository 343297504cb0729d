#pragma once
// The studio window's uploads tab: everything friends and the user add from outside the Photos library.
// From top to bottom: the upload zone, the card of the project's upload links, and, once anything has
// arrived, a heading with the choice of one of four buckets ("To review", "Later", "In mosaic",
// "Videos", each with its count) over a divider; then the chosen bucket's grid of photo or video cards,
// a message when it is empty, or, while nothing at all has arrived, an introduction beside a drawing of
// the friends' upload page on a phone. Only the bucket's content scrolls.
//
// The tab lists and opens; it changes nothing in the project. A photo card puts its photo in focus (its
// tile, or the review drawer); a video card saves a copy of its file. The bucket last chosen is kept in
// the studio preference "studio.stageFilter". The tab reads the session again after each change of it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string_view>

class QStackedWidget;
class QLabel;

namespace rirazovar {

class PhonePreview;
class PhotoCardGrid;
class Placeholder;
class ScopeSegments;
class StudioLabel;
class StudioSession;
class UploadZone;
class VideoCardGrid;

class UploadsView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* bucketPreference = "studio.stageFilter";
    // The buckets in the order of the picker's segments.
    static constexpr std::array<std::string_view, 4> buckets{"staged", "later", "used", "videos"};

    // Makes the card of the session's upload links, placed under the upload zone: FriendLinksView over
    // the session's links model unless replaced; no card (no maker, or no links model) leaves the place
    // empty.
    using LinksCard = std::function<QWidget*(StudioSession& session)>;
    [[nodiscard]] static LinksCard& linksCard();

    // The bucket the tab opens on: the stored one when it still has something ("videos" while there are
    // videos, a photo bucket while it has photos), "staged" when it is stored or for anything else.
    [[nodiscard]] static QString initialBucket(const StudioSession& session);
    // Nothing has come from outside: no uploads in any bucket and no videos.
    [[nodiscard]] static bool nothingYet(const StudioSession& session);

    explicit UploadsView(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] const QString& bucket() const { return bucket_; }
    // The user picks a bucket: it is stored as the preference and the selection is cleared, so the
    // review drawer closes.
    void chooseBucket(const QString& bucket);
    // Reads the session again; the tab does so by itself after every change of it, from the event loop.
    void sync();

    [[nodiscard]] UploadZone& zone() const { return *zone_; }
    [[nodiscard]] QWidget* links() const { return links_; }
    // The heading and the divider under it.
    [[nodiscard]] QWidget& heading() const { return *heading_; }
    [[nodiscard]] StudioLabel& headingTitle() const { return *headingTitle_; }
    [[nodiscard]] ScopeSegments& segments() const { return *segments_; }
    [[nodiscard]] QStackedWidget& content() const { return *content_; }
    [[nodiscard]] QWidget& introduction() const { return *introduction_; }
    [[nodiscard]] PhonePreview& phone() const { return *phone_; }
    [[nodiscard]] PhotoCardGrid& photoGrid() const { return *photoGrid_; }
    [[nodiscard]] Placeholder& photoPlaceholder() const { return *photoPlaceholder_; }
    [[nodiscard]] VideoCardGrid& videoGrid() const { return *videoGrid_; }
    [[nodiscard]] Placeholder& videoPlaceholder() const { return *videoPlaceholder_; }

private:
    void buildHeading();
    void buildContent();
    void scheduleSync();
    void showPhotos(bool nothing);
    void showVideos();

    QPointer<StudioSession> session_;
    QString bucket_;
    bool syncScheduled_ = false;
    UploadZone* zone_ = nullptr;
    QWidget* links_ = nullptr;
    QWidget* heading_ = nullptr;
    StudioLabel* headingTitle_ = nullptr;
    ScopeSegments* segments_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* introduction_ = nullptr;
    PhonePreview* phone_ = nullptr;
    PhotoCardGrid* photoGrid_ = nullptr;
    Placeholder* photoPlaceholder_ = nullptr;
    VideoCardGrid* videoGrid_ = nullptr;
    Placeholder* videoPlaceholder_ = nullptr;
};

}  // namespace rirazovar
