#include "app/design/pool_tile.h"

#include <QApplication>
#include <QCache>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/drawer/favorite_badge.h"
#include "app/studio/drawer/project_image.h"

namespace rirazovar {

namespace {

constexpr const char* separator = " · ";

// The colours of the tile.
constexpr AdaptiveColour squareFill = StudioPalette::faintFill;
constexpr AdaptiveColour dashColour = StudioPalette::strongHairline;
constexpr AdaptiveColour captionPlaceColour = StudioPalette::secondaryInk;
constexpr AdaptiveColour accentColour = StudioPalette::coral;
constexpr AdaptiveColour tickDisc = StudioPalette::blue;
constexpr AdaptiveColour badgeFill = StudioPalette::butter;
constexpr AdaptiveColour badgeText = StudioPalette::darkInk;
constexpr AdaptiveColour actionFace = fixedColour(0x000000).withOpacity(0.62);
constexpr AdaptiveColour actionRim = fixedColour(0xFFFFFF).withOpacity(0.75);
constexpr AdaptiveColour actionGlyphColour = fixedColour(0xFFFFFF);
constexpr AdaptiveColour spinnerColour = StudioPalette::secondaryInk;
constexpr double disabledActionOpacity = 0.45;

QFont badgeFont()
{
    QFont font = PlatformText::sized(QApplication::font(), 9);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

// The present, non-empty texts joined.
QString joined(std::initializer_list<const std::optional<QString>*> parts, const QString& between)
{
    QStringList texts;
    for (const std::optional<QString>* part : parts)
        if (*part && !(*part)->isEmpty())
            texts.push_back(**part);
    return texts.join(between);
}

// The photo scaled once for a size and kept, so that redrawing a grid scales nothing again. The GUI
// thread's only: painting happens there.
QPixmap scaledPhoto(const QImage& image, QSize pixels, double devicePixelRatio)
{
    static QCache<QString, QPixmap> scaled(64 * 1024 * 1024);
    const QString key = QStringLiteral("%1:%2x%3").arg(image.cacheKey()).arg(pixels.width()).arg(pixels.height());
    if (const QPixmap* kept = scaled.object(key))
        return *kept;
    QPixmap pixmap = QPixmap::fromImage(image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    const auto cost = static_cast<qsizetype>(pixels.width()) * pixels.height() * 4;
    scaled.insert(key, new QPixmap(pixmap), cost);
    return pixmap;
}

void paintCaption(QPainter& painter, const PoolTile& tile, const QRectF& area, bool leftToRight)
{
    const QFont font = PlatformText::caption();
    const QFontMetricsF metrics(font);
    const QString place = tile.place ? QString::fromUtf8(separator) + *tile.place : QString();
    const QString elided = metrics.elidedText(tile.date + place, Qt::ElideRight, area.width());
    const QString datePart = elided.left(tile.date.size());
    const QString placePart = elided.mid(tile.date.size());
    painter.save();
    painter.setFont(font);
    const double baseline = area.top() + metrics.ascent();
    const double dateWidth = metrics.horizontalAdvance(datePart);
    const double placeWidth = metrics.horizontalAdvance(placePart);
    // The line starts at the leading edge; in a right-to-left layout the date lies rightmost.
    const double dateX = leftToRight ? area.left() : area.right() - dateWidth;
    const double placeX = leftToRight ? area.left() + dateWidth : dateX - placeWidth;
    painter.setPen(StudioPalette::ink.resolved());
    painter.drawText(QPointF(dateX, baseline), datePart);
    if (!placePart.isEmpty()) {
        painter.setPen(captionPlaceColour.resolved());
        painter.drawText(QPointF(placeX, baseline), placePart);
    }
    painter.restore();
}

void paintPhoto(QPainter& painter, const QRectF& square, const std::optional<QImage>& image)
{
    painter.fillRect(square, squareFill.resolved());
    painter.fillRect(square, ProjectImage::fillColour.resolved());
    if (!image || image->isNull())
        return;
    const QRectF place = ProjectImage::imageRect(QSizeF(image->size()), square, ProjectImage::ContentMode::fill);
    if (place.isEmpty())
        return;
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (place.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    painter.drawPixmap(place.topLeft(), scaledPhoto(*image, pixels, ratio));
}

// A line drawn inside the rounded rectangle: its middle lies half the width in from the edge.
void strokeInside(QPainter& painter, const QRectF& outer, double radius, const QPen& pen)
{
    const double half = pen.widthF() / 2;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer.adjusted(half, half, -half, -half), radius - half, radius - half);
}

void paintTick(QPainter& painter, const QPointF& corner, bool leftToRight, double ratio)
{
    const double side = PoolTile::tickSide;
    const QRectF frame(leftToRight ? corner.x() : corner.x() - side, corner.y(), side, side);
    // A white disc behind the navy one, which has the tick cut out of it: a white tick on navy.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(frame.adjusted(3, 3, -3, -3));
    painter.drawPixmap(frame.topLeft(), SystemImage::pixmap("checkmark.circle.fill", side, tickDisc.resolved(), ratio));
}

void paintFriendsBadge(QPainter& painter, const QPointF& corner, bool leftToRight)
{
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    const QString text = QLocale().toUpper(ui::localized("From friends"));
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * 6, metrics.height() + 2 * 3);
    const QRectF capsule(leftToRight ? corner.x() : corner.x() - size.width(), corner.y(), size.width(), size.height());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeFill.resolved());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(font);
    painter.setPen(badgeText.resolved());
    painter.drawText(capsule, Qt::AlignCenter, text);
    painter.restore();
}

// A small indeterminate progress indicator: twelve spokes, the brightest one turning.
void paintSpinner(QPainter& painter, const QPointF& centre, double turn)
{
    constexpr int spokes = BusySpinner::spokes;
    const int lead = static_cast<int>(std::floor(turn * spokes)) % spokes;
    BusySpinner::paint(painter, centre, 8, lead, spinnerColour.resolved());
}

void paintAction(QPainter& painter, const PoolTile::Action action, const QRectF& circle, bool enabled, double ratio)
{
    painter.save();
    if (!enabled)
        painter.setOpacity(painter.opacity() * disabledActionOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(actionFace.resolved());
    painter.drawEllipse(circle);
    painter.setPen(QPen(actionRim.resolved(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    const double glyph = PoolTile::actionGlyph;
    const QPixmap image = SystemImage::pixmap(action.systemImage(), glyph, actionGlyphColour.resolved(), ratio);
    painter.drawPixmap(circle.center() - QPointF(glyph / 2, glyph / 2), image);
    painter.restore();
}

}  // namespace

// --- Action ---

QString PoolTile::Action::label() const
{
    switch (case_) {
    case Case::remove: return ui::localized("Remove");
    case Case::restore: return ui::localized("Restore");
    case Case::putBack: return ui::localized("Put back");
    }
    return {};
}

QString PoolTile::Action::help() const
{
    switch (case_) {
    case Case::remove:
        return ui::localized(
            "Remove from this poster’s photos (Delete). A tile it filled gets the best unused photo; Undo brings it back.");
    case Case::restore: return ui::localized("Restore: back among the choices for the mosaic");
    case Case::putBack: return ui::localized("Put back among the choices for the mosaic");
    }
    return {};
}

const char* PoolTile::Action::systemImage() const
{
    return case_ == Case::remove ? "trash" : "arrow.uturn.backward";
}

// --- What the tile shows and does ---

PoolTile::Look PoolTile::look(bool hovering) const
{
    Look look;
    look.opacity = pending ? pendingOpacity : dimmed && !hovering && !selected ? dimmedOpacity : 1;
    look.dashedBorder = dimmed && !selected;
    look.accentRing = selected;
    look.keyboardRing = keyboard;
    look.corner = selected ? Look::Corner::tick : item.isUpload() ? Look::Corner::friends : Look::Corner::none;
    look.heart = item.isFavorite();
    look.spinner = pending;
    look.thumbnailEnabled = clickable && !pending;
    look.actionShown = !pending && (hovering || selected || forceAction);
    look.actionEnabled = actionEnabled;
    return look;
}

QString PoolTile::helpText() const
{
    const std::optional<QString> shownDate = date;
    return joined({&shownDate, fullPlace ? &fullPlace : &place}, QString::fromUtf8(separator));
}

QString PoolTile::accessibilityText() const
{
    const std::optional<QString> shownDate = date;
    const std::optional<QString> favorite =
        item.isFavorite() ? std::optional(ui::localized("Favorite")) : std::nullopt;
    const std::optional<QString> upload =
        item.isUpload() ? std::optional(ui::localized("From friends")) : std::nullopt;
    const std::optional<QString> outside = dimmed ? std::optional(ui::localized("not in mosaic")) : std::nullopt;
    return joined({&shownDate, fullPlace ? &fullPlace : &place, &favorite, &upload, &outside}, QStringLiteral(", "));
}

bool PoolTile::click() const
{
    if (!clickable || pending || !open)
        return false;
    open();
    return true;
}

bool PoolTile::perform() const
{
    if (!actionEnabled || !act)
        return false;
    act();
    return true;
}

// --- Drawing ---

double PoolTile::captionHeight() { return std::ceil(QFontMetricsF(PlatformText::caption()).height()); }

QSizeF PoolTile::cellSize(double tileWidth)
{
    return {tileWidth + columnGap, captionHeight() + rowSpacing + tileWidth + rowGap};
}

PoolTile::Geometry PoolTile::geometry(const QRectF& cell, Qt::LayoutDirection direction)
{
    Geometry g;
    g.leftToRight = direction != Qt::RightToLeft;
    const double width = std::max(0.0, cell.width() - columnGap);
    const double caption = captionHeight();
    g.tile = QRectF(cell.left() + columnGap / 2, cell.top(), width, caption + rowSpacing + width);
    g.caption = QRectF(g.tile.left(), g.tile.top(), width, caption);
    g.thumbnail = QRectF(g.tile.left(), g.caption.bottom() + rowSpacing, width, width);
    const double outset = keyboardRingOutset;
    g.keyboardRing = g.thumbnail.adjusted(-outset, -outset, outset, outset);
    const double actionLeft =
        g.leftToRight ? g.thumbnail.right() - actionInset - actionSide : g.thumbnail.left() + actionInset;
    g.action = QRectF(actionLeft, g.thumbnail.top() + actionInset, actionSide, actionSide);
    g.corner = QRectF(g.leftToRight ? g.thumbnail.left() : g.thumbnail.right(), g.thumbnail.top(), 0, 0);
    return g;
}

void PoolTile::paint(QPainter& painter, const Geometry& g, bool hovering, const std::optional<QImage>& image,
                     double spinnerTurn) const
{
    const Look shown = look(hovering);
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    paintCaption(painter, *this, g.caption, g.leftToRight);

    // The square and the photo take the tile's opacity, clipped to the rounded square; the marks over
    // them do not.
    QPainterPath rounded;
    rounded.addRoundedRect(g.thumbnail, cornerRadius, cornerRadius);
    painter.save();
    painter.setClipPath(rounded, Qt::IntersectClip);
    if (shown.opacity >= 1) {
        paintPhoto(painter, g.thumbnail, image);
    } else {
        // Faded as one picture: what lies behind shows through the photo, not through its fills.
        const QRect area = g.thumbnail.toAlignedRect();
        QPixmap layer(area.size() * ratio);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        layerPainter.translate(-QPointF(area.topLeft()));
        paintPhoto(layerPainter, g.thumbnail, image);
        layerPainter.end();
        painter.setOpacity(painter.opacity() * shown.opacity);
        painter.drawPixmap(area.topLeft(), layer);
    }
    painter.restore();

    if (shown.dashedBorder) {
        QPen dashes(dashColour.resolved(), 1);
        dashes.setDashPattern({4, 3});
        strokeInside(painter, g.thumbnail, cornerRadius, dashes);
    }
    if (shown.accentRing)
        strokeInside(painter, g.thumbnail, cornerRadius, QPen(accentColour.resolved(), ringWidth));
    if (shown.keyboardRing)
        strokeInside(painter, g.keyboardRing, keyboardRingRadius, QPen(keyboardFocusColour.resolved(), ringWidth));

    const QPointF corner = g.corner.topLeft();
    const double direction = g.leftToRight ? 1 : -1;
    if (shown.corner == Look::Corner::tick)
        paintTick(painter, corner + QPointF(direction * tickInset, tickInset), g.leftToRight, ratio);
    else if (shown.corner == Look::Corner::friends)
        paintFriendsBadge(painter, corner + QPointF(direction * badgeInset, badgeInset), g.leftToRight);

    if (shown.heart) {
        const double side = FavoriteBadge::side;
        const double left = g.leftToRight ? g.thumbnail.right() - side : g.thumbnail.left();
        FavoriteBadge::paint(painter, QPointF(left, g.thumbnail.bottom() - side), ratio);
    }
    if (shown.spinner)
        paintSpinner(painter, g.thumbnail.center(), spinnerTurn);
    if (shown.actionShown)
        paintAction(painter, action, g.action, shown.actionEnabled, ratio);
    painter.restore();
}

}  // namespace rirazovar
