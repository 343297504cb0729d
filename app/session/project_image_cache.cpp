#include "app/session/project_image_cache.h"

#include <QImageReader>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

namespace rirazovar {

namespace {

QString keyOf(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

ProjectImageCache::ProjectImageCache(qsizetype budget) { images_.setMaxCost(budget); }

std::optional<QImage> ProjectImageCache::image(const std::filesystem::path& path) const
{
    const QMutexLocker locker(&lock_);
    // A look-up counts as a use: the entry moves to the end of the eviction order.
    if (const QImage* image = images_.object(keyOf(path)))
        return *image;
    return std::nullopt;
}

QFuture<std::optional<QImage>> ProjectImageCache::load(const std::filesystem::path& path)
{
    if (auto image = this->image(path))
        return QtFuture::makeReadyFuture(std::move(image));
    return QtConcurrent::run([this, key = keyOf(path)]() -> std::optional<QImage> {
        QImageReader reader(key);
        QImage image;
        if (!reader.read(&image) || image.isNull())
            return std::nullopt;
        store(key, image);
        return image;
    });
}

void ProjectImageCache::store(const QString& key, const QImage& image)
{
    const QMutexLocker locker(&lock_);
    // An image larger than the whole budget is not kept; QCache lets it go at once.
    images_.insert(key, new QImage(image), image.sizeInBytes());
}

qsizetype ProjectImageCache::count() const
{
    const QMutexLocker locker(&lock_);
    return images_.count();
}

qsizetype ProjectImageCache::totalCost() const
{
    const QMutexLocker locker(&lock_);
    return images_.totalCost();
}

}  // namespace rirazovar
