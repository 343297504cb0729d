#pragma once
// A friend's photo as a card of the uploads tab: its thumbnail (data/thumbs/<id>.jpg) in a square as
// wide as the card with rounded corners, the accent's ring inside it while the photo is in focus, an
// optional badge in its top-left corner, and one line of caption under it. The whole card is one
// button, disabled while the project cannot be edited. A card is a value: the grid that shows it
// paints it (PhotoCardGrid), so that thousands of photos cost only the cards in view.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rirazovar {

class StudioSession;

class PhotoCard {
public:
    // A small label over the thumbnail's top-left corner.
    enum class Badge { notInMosaic, fromFriends };
    // The badge's label in the user's language: "Not in mosaic", "From friends".
    [[nodiscard]] static QString label(Badge badge);

    static constexpr double cornerRadius = 6;   // of the thumbnail
    static constexpr double captionGap = 5;     // between the thumbnail and the caption
    static constexpr double ringWidth = 3;      // the selection ring, inside the thumbnail's edge
    static constexpr double dimmedOpacity = 0.45;
    // A disabled card, as the desktop draws a disabled button's content.
    static constexpr double disabledOpacity = 0.5;

    // Where the parts of a card lie within its bounds.
    struct Geometry {
        QRectF thumbnail;
        QRectF caption;
        std::optional<QRectF> badge;  // the capsule
    };

    PhotoCard(StudioSession& session, std::string id, bool selected, std::optional<Badge> badge, bool dimmed,
              QString caption, std::function<void()> open);

    [[nodiscard]] StudioSession& session() const { return *session_; }
    [[nodiscard]] const std::string& id() const { return id_; }
    [[nodiscard]] bool selected() const { return selected_; }
    [[nodiscard]] const std::optional<Badge>& badge() const { return badge_; }
    [[nodiscard]] bool dimmed() const { return dimmed_; }
    [[nodiscard]] const QString& caption() const { return caption_; }

    // The thumbnail file; none for an id that is not one safe file name (the fill shows).
    [[nodiscard]] std::optional<std::filesystem::path> thumbnailFile() const;
    // Clickable only while the project can be edited.
    [[nodiscard]] bool isEnabled() const;
    // What assistive technology reads: the caption, the badge's label in lower case and "not in mosaic"
    // when dimmed, those that are there and not empty, joined with ", ".
    [[nodiscard]] QString accessibilityLabel() const;
    // A click: runs `open` while the card is enabled.
    void click() const;

    // A card of that width is this tall: the square and one line of caption under it.
    [[nodiscard]] static double height(double width);
    [[nodiscard]] Geometry geometry(const QRectF& bounds) const;
    // Paints the card over its bounds, the thumbnail from the image when there is one (else the fill).
    void paint(QPainter& painter, const QRectF& bounds, const std::optional<QImage>& thumbnail) const;

private:
    StudioSession* session_;
    std::string id_;
    bool selected_;
    std::optional<Badge> badge_;
    bool dimmed_;
    QString caption_;
    std::function<void()> open_;
};

}  // namespace rirazovar
