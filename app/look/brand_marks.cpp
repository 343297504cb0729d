#include "app/look/brand_marks.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <array>

#include "app/base/shape_noun.h"
#include "app/look/appearance.h"
#include "app/look/painter_paths.h"
#include "app/look/studio_fonts.h"

namespace rirazovar {

namespace {

// The mark's tiles in a 120 × 120 design square: top-left corners.
struct DesignTile {
    double x;
    double y;
    BrandMark::Tile tile;
};
using T = BrandMark::Tile;
constexpr std::array<DesignTile, 13> designTiles{{
    {7, 7, T::night},    {7, 29, T::coral},  {7, 51, T::butter},  {7, 73, T::night},   {7, 95, T::deep},
    {95, 7, T::night},   {95, 29, T::butter}, {95, 51, T::coral}, {95, 73, T::night},  {95, 95, T::deep},
    {29, 29, T::coral},  {73, 29, T::butter},
    {51, 51, T::deep},  // the small form's thirteenth tile
}};
constexpr double designSide = 120;

QPainterPath designHeart()
{
    QPainterPath heart;
    heart.setFillRule(Qt::WindingFill);
    heart.moveTo(60, 68.2);
    heart.cubicTo(60, 68.2, 51.8, 62.6, 51.8, 57.6);
    heart.cubicTo(51.8, 54.4, 54.3, 52.2, 56.6, 52.2);
    heart.cubicTo(58.4, 52.2, 59.5, 53.3, 60, 54.4);
    heart.cubicTo(60.5, 53.3, 61.6, 52.2, 63.4, 52.2);
    heart.cubicTo(65.7, 52.2, 68.2, 54.4, 68.2, 57.6);
    heart.cubicTo(68.2, 62.6, 60, 68.2, 60, 68.2);
    heart.closeSubpath();
    return heart;
}

QColor tileColour(BrandMark::Tile tile, const QColor& night)
{
    switch (tile) {
    case BrandMark::Tile::night: return night;
    case BrandMark::Tile::coral: return BrandMark::coralTile.resolved(false);
    case BrandMark::Tile::butter: return BrandMark::butterTile.resolved(false);
    case BrandMark::Tile::deep: return BrandMark::deepTile.resolved(false);
    }
    return night;
}

}  // namespace

// ---- BrandMark ----

BrandMark::Drawing BrandMark::drawing(const QRectF& space, double deviceScale)
{
    Drawing result;
    const double side = std::min(space.width(), space.height());
    result.square = QRectF(space.x() + (space.width() - side) / 2, space.y() + (space.height() - side) / 2, side, side);
    const double unit = side / designSide;
    result.fullDetail = side * deviceScale >= 32;
    // The small form draws larger tiles, so that the mark still reads at a few pixels.
    const std::size_t count = result.fullDetail ? 12 : 13;
    const double grow = result.fullDetail ? 0 : 2;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& tile = designTiles[i];
        const QRectF rect(result.square.x() + (tile.x - grow) * unit, result.square.y() + (tile.y - grow) * unit,
                          (18 + 2 * grow) * unit, (18 + 2 * grow) * unit);
        result.tiles.push_back({rect, 3 * unit, tile.tile});
    }
    if (result.fullDetail) {
        QTransform transform;
        transform.translate(result.square.x(), result.square.y());
        transform.scale(unit, unit);
        result.heart = transform.map(designHeart());
    }
    return result;
}

void BrandMark::paint(QPainter& painter, const QRectF& space, const QColor& night, double deviceScale)
{
    const auto mark = drawing(space, deviceScale);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto& tile : mark.tiles) {
        painter.setBrush(tileColour(tile.tile, night));
        painter.drawRoundedRect(tile.rect, tile.radius, tile.radius);
    }
    if (mark.fullDetail)
        painter.fillPath(mark.heart, deepTile.resolved(false));
    painter.restore();
}

BrandMark::BrandMark(AdaptiveColour night, QWidget* parent) : QWidget(parent), night_(night)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnAppearance(this);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), night_.resolved(), devicePixelRatioF());
}

// ---- AppIconMark ----

AppIconMark::AppIconMark(double size, QWidget* parent) : QWidget(parent), size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppIconMark::paint(QPainter& painter, const QRectF& square)
{
    const double s = square.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(cream));
    painter.drawRoundedRect(square, 0.225 * s, 0.225 * s);
    // A faint edge, drawn inside the square.
    QColor edge(Qt::black);
    edge.setAlphaF(0.12f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edge, 0.5));
    const QRectF inner = square.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.drawRoundedRect(inner, 0.225 * s - 0.25, 0.225 * s - 0.25);
    painter.restore();
    const double padding = 0.125 * s;
    BrandMark::paint(painter, square.adjusted(padding, padding, -padding, -padding), QColor::fromRgb(night),
                     painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
}

QPixmap AppIconMark::pixmap(int size, double deviceScale)
{
    QPixmap pixmap(QSize(size, size) * deviceScale);
    pixmap.setDevicePixelRatio(deviceScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon AppIconMark::icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512})
        icon.addPixmap(pixmap(size));
    return icon;
}

QSize AppIconMark::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void AppIconMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double side = std::min(width(), height());
    paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

// ---- BrandLockup ----

BrandLockup::BrandLockup(double size, QWidget* parent) : QWidget(parent), size_(size)
{
    // The product's word is the same in every language.
    setAccessibleName(QStringLiteral("rirazovar"));
    const double t = 1.12 * size_;
    const auto font = StudioFont::fraunces(t, 600, false);
    const auto word = font.outline(u"rirazovar", -0.01 * t);
    word_ = word.path;
    wordWidth_ = word.advance;
    wordAscent_ = font.ascent();
    wordDescent_ = font.descent();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnAppearance(this);
}

QSize BrandLockup::sizeHint() const
{
    const double t = 1.12 * size_;
    const double width = 1.38 * t + 0.33 * t + wordWidth_;
    const double height = std::max(1.38 * t, wordAscent_ + wordDescent_);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void BrandLockup::paintEvent(QPaintEvent*)
{
    const double t = 1.12 * size_;
    const double markSide = 1.38 * t;
    QPainter painter(this);
    BrandMark::paint(painter, QRectF(0, (height() - markSide) / 2, markSide, markSide),
                     StudioPalette::night.resolved(), devicePixelRatioF());
    // The word centred on the mark's middle by its line box.
    const double baseline = (height() - (wordAscent_ + wordDescent_)) / 2 + wordAscent_;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(markSide + 0.33 * t, baseline);
    painter.fillPath(word_, StudioPalette::headlineInk.resolved());
}

// ---- OccasionMark ----

OccasionMark::OccasionMark(QString occasion, double size, QWidget* parent)
    : QWidget(parent), occasion_(std::move(occasion)), size_(size)
{
    const QByteArray utf8 = occasion_.toUtf8();
    shape_ = Shapes::shape(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    setAccessibleName(shape_ ? localizedNoun(*shape_) : occasion_);
    setSizePolicy(shape_ ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnAppearance(this);
}

OccasionMark::TextFit OccasionMark::textFit(double width) const
{
    const double natural = QFontMetricsF(archivoBlackFont(size_)).horizontalAdvance(occasion_);
    if (natural <= width || natural <= 0)
        return {size_, occasion_};
    const double scale = width / natural;
    if (scale >= 0.5)
        return {size_ * scale, occasion_};
    const double half = size_ / 2;
    return {half, QFontMetricsF(archivoBlackFont(half)).elidedText(occasion_, Qt::ElideRight, width)};
}

QSize OccasionMark::sizeHint() const
{
    if (shape_)
        return {static_cast<int>(std::ceil(1.05 * size_ * shape_->aspect)), static_cast<int>(std::ceil(1.05 * size_))};
    const QFontMetricsF metrics(archivoBlackFont(size_));
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(occasion_))), static_cast<int>(std::ceil(metrics.height()))};
}

QSize OccasionMark::minimumSizeHint() const
{
    if (shape_)
        return sizeHint();
    return {0, sizeHint().height()};
}

void OccasionMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor flame = StudioPalette::flame.resolved();
    if (shape_) {
        const double h = height();
        const double w = h * shape_->aspect;
        QPainterPath outline = painterPath(Shapes::path(*shape_, w, h));
        painter.translate((width() - w) / 2, 0);
        painter.fillPath(outline, flame);
        return;
    }
    const auto fit = textFit(width());
    painter.setFont(archivoBlackFont(fit.size));
    painter.setPen(flame);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fit.text);
}

}  // namespace rirazovar
