#include "app/session/project_image_cache.h"

#include <QFile>
#include <QImageReader>
#include <QMutexLocker>
#include <QSize>
#include <QtConcurrent/QtConcurrentRun>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rirazovar {

namespace {

QString keyOf(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

// The file is opened without waiting, so a FIFO or a device is refused at once instead of holding the
// reading thread; the reader keeps Qt's allocation limit.
std::optional<QImage> readProjectImageFile(const std::filesystem::path& path,
                                           const std::function<QSize(QSize)>& scaledSize)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    QImageReader reader(&file);
    if (scaledSize) {
        const QSize natural = reader.size();
        if (!natural.isValid())
            return std::nullopt;
        const QSize wanted = scaledSize(natural);
        if (wanted.isEmpty())
            return std::nullopt;
        if (wanted != natural)
            reader.setScaledSize(wanted);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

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
    return QtConcurrent::run([this, path, key = keyOf(path)]() -> std::optional<QImage> {
        auto image = readProjectImageFile(path);
        if (image)
            store(key, *image);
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
