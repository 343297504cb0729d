#include "app/studio/drawer/project_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <algorithm>

#include "app/look/appearance.h"
#include "app/session/studio_session.h"

namespace rirazovar {

QRectF ProjectImage::imageRect(QSizeF image, const QRectF& frame, ContentMode mode)
{
    if (image.isEmpty() || frame.isEmpty())
        return {};
    const double widthScale = frame.width() / image.width();
    const double heightScale = frame.height() / image.height();
    const double scale = mode == ContentMode::fit ? std::min(widthScale, heightScale) : std::max(widthScale, heightScale);
    const QSizeF size = image * scale;
    return {frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(), size.height()};
}

ProjectImage::ProjectImage(std::optional<std::filesystem::path> file, ContentMode mode, QWidget* parent)
    : QWidget(parent), file_(std::move(file)), mode_(mode)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The result arrives on the GUI thread through the watcher, which the view owns: a view that is
    // gone hears nothing, and a newer file's future replaces the older one's.
    connect(&watcher_, &QFutureWatcher<std::optional<QImage>>::finished, this, &ProjectImage::finishLoad);
    repaintOnAppearance(this);
    if (file_)
        image_ = StudioSession::imageCache().image(*file_);
}

void ProjectImage::setFile(std::optional<std::filesystem::path> file)
{
    if (file == file_)
        return;
    file_ = std::move(file);
    watcher_.setFuture(QFuture<std::optional<QImage>>());
    loading_ = false;
    if (!file_) {
        image_.reset();
    } else if (auto cached = StudioSession::imageCache().image(*file_)) {
        image_ = std::move(cached);
    } else if (isVisible()) {
        load();
    }
    update();
}

void ProjectImage::setContentMode(ContentMode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    update();
}

void ProjectImage::setCornerRadius(double radius)
{
    if (cornerRadius_ == radius)
        return;
    cornerRadius_ = radius;
    update();
}

std::optional<QImage> ProjectImage::shownImage() const
{
    if (image_)
        return image_;
    return file_ ? StudioSession::imageCache().image(*file_) : std::nullopt;
}

void ProjectImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown anew (not merely uncovered): the file is asked for again, from the cache when it holds it.
    if (!event->spontaneous())
        load();
}

void ProjectImage::load()
{
    if (!file_) {
        image_.reset();
        return;
    }
    loading_ = true;
    watcher_.setFuture(StudioSession::cachedImage(*file_));
}

void ProjectImage::finishLoad()
{
    const QFuture<std::optional<QImage>> future = watcher_.future();
    if (!loading_ || future.isCanceled() || future.resultCount() == 0)
        return;
    loading_ = false;
    image_ = future.result();
    update();
    emit loaded();
}

void ProjectImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF frame(rect());
    QPainterPath rounded;
    if (cornerRadius_ > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        rounded.addRoundedRect(frame, cornerRadius_, cornerRadius_);
        painter.fillPath(rounded, fillColour.resolved());
    } else {
        painter.fillRect(frame, fillColour.resolved());
    }
    const auto image = shownImage();
    if (!image || image->isNull())
        return;
    const QRectF place = imageRect(QSizeF(image->size()), frame, mode_);
    if (place.isEmpty())
        return;
    // Scaled once per image and size (smoothly, at the screen's pixels), then only copied.
    const double ratio = devicePixelRatioF();
    const QSize pixels = (place.size() * ratio).toSize();
    if (scaledKey_ != image->cacheKey() || scaled_.size() != pixels) {
        scaled_ = QPixmap::fromImage(image->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled_.setDevicePixelRatio(ratio);
        scaledKey_ = image->cacheKey();
    }
    if (cornerRadius_ <= 0) {
        painter.setClipRect(frame);
        painter.drawPixmap(place.topLeft(), scaled_);
        return;
    }
    // Rounded: the image fills the part of the rounded frame it covers, so that its corners are drawn
    // smoothly (a clip would cut them without anti-aliasing). The brush takes the pixels one to one.
    QPixmap texture = scaled_;
    texture.setDevicePixelRatio(1);
    QBrush brush(texture);
    brush.setTransform(QTransform::fromTranslate(place.x(), place.y()).scale(1 / ratio, 1 / ratio));
    QPainterPath covered;
    covered.addRect(place);
    painter.fillPath(rounded.intersected(covered), brush);
}

}  // namespace rirazovar
