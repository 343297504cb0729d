#include "app/studio/canvas/sharp_tiles.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "app/session/project_image_cache.h"
#include "app/studio/photo_file.h"

namespace rirazovar {

std::size_t SharpTiles::KeyHash::operator()(const Key& key) const noexcept
{
    return std::hash<std::string>{}(key.id) ^ (static_cast<std::size_t>(key.sizeClass) * 0x9E3779B97F4A7C15ULL);
}

SharpTiles::SharpTiles(qsizetype budget, QObject* parent) : QObject(parent), budget_(budget)
{
    pool_.setMaxThreadCount(workers);
}

SharpTiles::~SharpTiles()
{
    queue_.clear();
    // The decodes under way end first; what they send back finds nobody (the queued calls die with this
    // object).
    pool_.waitForDone();
}

int SharpTiles::sizeClass(double pixels)
{
    int size = smallestClass;
    while (size < largestClass && size < pixels)
        size *= 2;
    return size;
}

void SharpTiles::setFolder(std::optional<ProjectStore> folder)
{
    const auto rootOf = [](const std::optional<ProjectStore>& store) {
        return store ? std::optional(store->root()) : std::nullopt;
    };
    if (rootOf(folder) == rootOf(folder_))
        return;
    folder_ = std::move(folder);
    ++generation_;
    entries_.clear();
    index_.clear();
    classes_.clear();
    bytes_ = 0;
    queue_.clear();
    pending_.clear();
}

SharpTiles::Held SharpTiles::image(const std::string& id, int sizeClass)
{
    const auto held = classes_.find(id);
    if (held == classes_.end() || held->second.empty())
        return {};
    int best = held->second.front();
    for (const int size : held->second) {
        const auto distance = [sizeClass](int value) { return std::abs(std::log2(double(value) / sizeClass)); };
        if (distance(size) < distance(best) || (distance(size) == distance(best) && size > best))
            best = size;
    }
    const auto found = index_.find(Key{id, best});
    if (found == index_.end())
        return {};
    entries_.splice(entries_.begin(), entries_, found->second);
    return {&found->second->image, best};
}

void SharpTiles::request(const Request& request)
{
    if (!folder_)
        return;
    Key key{request.id, request.sizeClass};
    if (index_.contains(key) || pending_.contains(key))
        return;
    pending_.insert(std::move(key));
    queue_.push_back(request);
    dispatch();
}

void SharpTiles::dispatch()
{
    while (decoding_ < workers && !queue_.empty()) {
        Request next = std::move(queue_.front());
        queue_.pop_front();
        Key key{next.id, next.sizeClass};
        if (wanted && !wanted(next.id, next.sizeClass)) {
            pending_.erase(key);
            continue;
        }
        ++decoding_;
        ++decodesStarted_;
        QPointer<SharpTiles> self(this);
        static_cast<void>(QtConcurrent::run(&pool_, [self, folder = *folder_, next, key, generation = generation_]() {
            auto image = decode(folder, next);
            // This object is the call's context: once it is gone, the call is dropped.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, key, image = std::move(image)]() mutable {
                    if (self)
                        self->finish(generation, key, std::move(image));
                },
                Qt::QueuedConnection);
        }));
    }
}

void SharpTiles::finish(std::int64_t generation, const Key& key, std::optional<QImage> image)
{
    --decoding_;
    if (generation == generation_) {
        pending_.erase(key);
        if (image) {
            store(key, std::move(*image));
            emit arrived(QString::fromStdString(key.id));
        }
    }
    dispatch();
}

void SharpTiles::store(const Key& key, QImage image)
{
    const qsizetype size = image.sizeInBytes();
    if (size > budget_)
        return;
    entries_.push_front(Entry{key, std::move(image)});
    index_[key] = entries_.begin();
    classes_[key.id].push_back(key.sizeClass);
    bytes_ += size;
    while (bytes_ > budget_ && !entries_.empty()) {
        const Entry& last = entries_.back();
        bytes_ -= last.image.sizeInBytes();
        auto& sizes = classes_[last.key.id];
        sizes.erase(std::remove(sizes.begin(), sizes.end(), last.key.sizeClass), sizes.end());
        if (sizes.empty())
            classes_.erase(last.key.id);
        index_.erase(last.key);
        entries_.pop_back();
    }
}

void SharpTiles::waitForDecodes()
{
    while (decoding_ > 0 || !queue_.empty()) {
        pool_.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

std::optional<QImage> SharpTiles::decode(const ProjectStore& folder, const Request& request)
{
    const auto file = photoFile(folder, PhotoFile::tile, request.id);
    if (!file)
        return std::nullopt;
    auto read = readProjectImageFile(*file, [&request](QSize natural) {
        const int width = std::min(request.sizeClass, natural.width());
        const int height = std::max(1, static_cast<int>(std::lround(width * request.aspect)));
        return QSize(width, height);
    });
    if (!read)
        return std::nullopt;
    // The corners cut once here, so that drawing the tile never clips to a path.
    return withRoundedCorners(*read, request.cornerRadius * read->width());
}

QImage SharpTiles::withRoundedCorners(const QImage& image, double radius)
{
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(image));
    painter.drawRoundedRect(QRectF(rounded.rect()), radius, radius);
    return rounded;
}

}  // namespace rirazovar
