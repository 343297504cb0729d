#include "app/design/framed_poster.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/base/print_order_sheet.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/studio/drawer/project_image.h"

namespace rirazovar {

namespace {

QColor grey(double level, double opacity = 1)
{
    QColor colour = QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level), static_cast<float>(level));
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QColor rgb(double red, double green, double blue, double opacity = 1)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity));
}

// The faces of a poster without a preview.
constexpr double placeholderGrey = 0.9;

}  // namespace

// --- The wall ---

PosterWall::PosterWall(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnAppearance(this);
}

void PosterWall::paint(QPainter& painter, const QRectF& area)
{
    painter.fillRect(area, StudioPalette::wall.resolved());
    QLinearGradient floor(area.topLeft(), area.bottomLeft());
    floor.setColorAt(0, QColor(0, 0, 0, 0));
    floor.setColorAt(1, grey(0, 0.07));
    painter.fillRect(area, floor);
}

void PosterWall::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paint(painter, rect());
}

// --- The framed poster ---

// The moulding, the poster's small shadow on it, and the grey of a poster without a preview.
class FramedPoster::Body : public QWidget {
public:
    explicit Body(FramedPoster& owner) : QWidget(&owner), owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        shadow_ = new QGraphicsDropShadowEffect(this);
        shadow_->setColor(grey(0, 0.28));
        setGraphicsEffect(shadow_);
    }

    void follow(const Geometry& geometry)
    {
        geometry_ = geometry;
        // Qt blurs over the whole radius where the shadow's radius is about its spread on one side.
        shadow_->setBlurRadius(2 * geometry.shadowRadius);
        shadow_->setOffset(geometry.shadowOffset);
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF outer = geometry_.outer.size();
        const QRectF whole(QPointF(0, 0), outer);
        const QRectF poster = geometry_.poster.translated(-geometry_.outer.topLeft());
        const Moulding look = moulding(owner_.fields_.frame);
        if (look.gradient) {
            QLinearGradient fill(whole.topLeft(), whole.bottomRight());
            fill.setColorAt(0, look.gradient->first);
            fill.setColorAt(1, look.gradient->second);
            painter.fillRect(whole, fill);
        }
        if (look.border) {
            painter.setPen(QPen(grey(0, 0.08), 0.5));
            painter.drawRect(whole.adjusted(0.25, 0.25, -0.25, -0.25));
        }
        if (look.grain) {
            painter.setPen(QPen(rgb(0.45, 0.32, 0.18, 0.10), 0.6));
            for (const QLineF& line : oakGrain(outer))
                painter.drawLine(line);
        }
        if (geometry_.innerShadowOpacity > 0) {
            // Radius 1.5, half a point down.
            painter.setPen(Qt::NoPen);
            for (double spread = 1.5; spread > 0; spread -= 0.5) {
                painter.setBrush(grey(0, geometry_.innerShadowOpacity * 0.35 * (1.75 - spread) / 1.5));
                painter.drawRect(poster.translated(0, 0.5).adjusted(-spread, -spread, spread, spread));
            }
        }
        if (!owner_.fields_.preview)
            painter.fillRect(poster, grey(placeholderGrey));
    }

private:
    FramedPoster& owner_;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
    Geometry geometry_;
};

// The glass over the poster: a faint light from the top-leading corner.
class FramedPoster::Glass : public QWidget {
public:
    explicit Glass(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        QLinearGradient sheen(QPointF(0, 0), QPointF(width(), height()));
        sheen.setColorAt(0, grey(1, 0.10));
        sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
        sheen.setColorAt(1, grey(1, 0.05));
        painter.fillRect(rect(), sheen);
    }
};

FramedPoster::Geometry FramedPoster::geometry(QSizeF space, const Fields& fields)
{
    Geometry geometry;
    const double share = fields.wall ? fields.share : 1;
    const double width = std::min(space.width() * share, space.height() * share * fields.aspect);
    const double height = width / fields.aspect;
    geometry.outer = QRectF((space.width() - width) / 2, (space.height() - height) / 2, width, height);
    const bool framed = fields.frame != QLatin1String("none");
    geometry.moulding = framed ? std::max(width * fields.mouldingShare, smallestMoulding) : 0;
    const double inset = geometry.moulding;
    geometry.poster = geometry.outer.adjusted(inset, inset, -inset, -inset);
    if (fields.wall) {
        geometry.shadowRadius = 0.025 * width;
        geometry.shadowOffset = {0, 0.018 * width};
    } else {
        geometry.shadowRadius = 3;
        geometry.shadowOffset = {0, 1.5};
    }
    geometry.innerShadowOpacity = framed ? 0.25 : 0;
    geometry.sheen = framed;
    return geometry;
}

FramedPoster::Moulding FramedPoster::moulding(const QString& frame)
{
    Moulding look;
    if (frame == QLatin1String("black")) {
        look.gradient = {grey(0.16), grey(0.07)};
    } else if (frame == QLatin1String("white")) {
        look.gradient = {grey(0.99), grey(0.90)};
        look.border = true;
    } else if (frame == QLatin1String("oak")) {
        look.gradient = {rgb(0.80, 0.66, 0.46), rgb(0.70, 0.55, 0.36)};
        look.grain = true;
    }
    return look;
}

std::vector<QLineF> FramedPoster::oakGrain(QSizeF outer)
{
    std::vector<QLineF> lines;
    const auto count = static_cast<int>(std::floor(outer.height() / grainSpacing));
    for (int line = 0; line < count; ++line) {
        const double y = grainSpacing * line + (7 * line) % 3;
        lines.emplace_back(0, y, outer.width(), y + (13 * line) % 5 - 2);
    }
    return lines;
}

FramedPoster::FramedPoster(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields))
{
    body_ = new Body(*this);
    face_ = new ProjectImage(fields_.preview, ProjectImage::ContentMode::fill, body_);
    glass_ = new Glass(body_);
    repaintOnAppearance(this);
    setFields(fields_);
}

void FramedPoster::setFields(Fields fields)
{
    fields_ = std::move(fields);
    face_->setFile(fields_.preview);
    face_->setVisible(fields_.preview.has_value());
    // One element for assistive technology: the frame's name.
    setAccessibleName(PrintOrderSheet::frameName(fields_.frame));
    place();
    update();
}

FramedPoster::Geometry FramedPoster::geometry() const { return geometry(QSizeF(size()), fields_); }

void FramedPoster::place()
{
    const Geometry placed = geometry();
    body_->setGeometry(placed.outer.toAlignedRect());
    const QRect poster = placed.poster.translated(-QPointF(body_->pos())).toAlignedRect();
    face_->setGeometry(poster);
    glass_->setGeometry(poster);
    glass_->setVisible(placed.sheen);
    body_->follow(placed);
}

void FramedPoster::paintEvent(QPaintEvent* /*event*/)
{
    if (!fields_.wall)
        return;
    QPainter painter(this);
    PosterWall::paint(painter, rect());
}

void FramedPoster::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

}  // namespace rirazovar
