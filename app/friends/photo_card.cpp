#include "app/friends/photo_card.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainterPath>
#include <QStringList>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/photo_file.h"

namespace rirazovar {

namespace {

constexpr double badgeInset = 5;           // from the thumbnail's corner to the capsule
constexpr double badgeHorizontalPadding = 6;
constexpr double badgeVerticalPadding = 3;

struct BadgeLook {
    AdaptiveColour text;
    AdaptiveColour fill;
};

BadgeLook badgeLook(PhotoCard::Badge badge)
{
    switch (badge) {
    case PhotoCard::Badge::notInMosaic: return {fixedColour(0xFFFFFF), fixedColour(0x000000).withOpacity(0.45)};
    case PhotoCard::Badge::fromFriends: return {StudioPalette::darkInk, StudioPalette::butter};
    }
    return {};
}

QFont badgeFont()
{
    QFont font = PlatformText::sized(QApplication::font(), 9);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QString badgeText(PhotoCard::Badge badge) { return QLocale().toUpper(PhotoCard::label(badge)); }

}  // namespace

QString PhotoCard::label(Badge badge)
{
    switch (badge) {
    case Badge::notInMosaic: return ui::localized("Not in mosaic");
    case Badge::fromFriends: return ui::localized("From friends");
    }
    return {};
}

PhotoCard::PhotoCard(StudioSession& session, std::string id, bool selected, std::optional<Badge> badge, bool dimmed,
                     QString caption, std::function<void()> open)
    : session_(&session),
      id_(std::move(id)),
      selected_(selected),
      badge_(badge),
      dimmed_(dimmed),
      caption_(std::move(caption)),
      open_(std::move(open))
{
}

std::optional<std::filesystem::path> PhotoCard::thumbnailFile() const
{
    return photoFile(session_->store(), PhotoFile::thumb, id_);
}

bool PhotoCard::isEnabled() const { return session_->canEdit(); }

QString PhotoCard::accessibilityLabel() const
{
    QStringList parts;
    if (!caption_.isEmpty())
        parts.push_back(caption_);
    if (badge_)
        parts.push_back(QLocale().toLower(label(*badge_)));
    if (dimmed_)
        parts.push_back(ui::localized("not in mosaic"));
    return parts.join(QStringLiteral(", "));
}

void PhotoCard::click() const
{
    if (isEnabled() && open_)
        open_();
}

double PhotoCard::height(double width) { return width + captionGap + QFontMetricsF(PlatformText::caption()).height(); }

PhotoCard::Geometry PhotoCard::geometry(const QRectF& bounds) const
{
    Geometry geometry;
    geometry.thumbnail = QRectF(bounds.topLeft(), QSizeF(bounds.width(), bounds.width()));
    const double captionTop = geometry.thumbnail.bottom() + captionGap;
    geometry.caption = QRectF(bounds.left(), captionTop, bounds.width(), QFontMetricsF(PlatformText::caption()).height());
    if (badge_) {
        const QFontMetricsF metrics(badgeFont());
        const QSizeF size(metrics.horizontalAdvance(badgeText(*badge_)) + 2 * badgeHorizontalPadding,
                          metrics.height() + 2 * badgeVerticalPadding);
        geometry.badge = QRectF(geometry.thumbnail.topLeft() + QPointF(badgeInset, badgeInset), size);
    }
    return geometry;
}

void PhotoCard::paint(QPainter& painter, const QRectF& bounds, const std::optional<QImage>& thumbnail) const
{
    const Geometry parts = geometry(bounds);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * disabledOpacity);

    QPainterPath square;
    square.addRoundedRect(parts.thumbnail, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(square);
    if (dimmed_)
        painter.setOpacity(painter.opacity() * dimmedOpacity);
    painter.fillRect(parts.thumbnail, ProjectImage::fillColour.resolved());
    if (thumbnail && !thumbnail->isNull()) {
        const auto fill = ProjectImage::ContentMode::fill;
        painter.drawImage(ProjectImage::imageRect(QSizeF(thumbnail->size()), parts.thumbnail, fill), *thumbnail);
    }
    painter.restore();

    // The ring lies inside the square's edge, so the card keeps its size whether it shows or not.
    if (selected_) {
        const double half = ringWidth / 2;
        painter.setPen(QPen(StudioPalette::coral.resolved(), ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(parts.thumbnail.adjusted(half, half, -half, -half), cornerRadius - half,
                                cornerRadius - half);
    }

    if (badge_ && parts.badge) {
        const BadgeLook look = badgeLook(*badge_);
        const QRectF& capsule = *parts.badge;
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.fill.resolved());
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(badgeFont());
        painter.setPen(look.text.resolved());
        painter.drawText(capsule, Qt::AlignCenter, badgeText(*badge_));
    }

    const QFont font = PlatformText::caption();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(StudioPalette::secondaryInk.resolved());
    // A file name keeps its start and its end ("IMG_20…0415.jpg"): shortened in the middle.
    painter.drawText(QPointF(parts.caption.left(), parts.caption.top() + metrics.ascent()),
                     metrics.elidedText(caption_, Qt::ElideMiddle, parts.caption.width()));
    painter.restore();
}

}  // namespace rirazovar
