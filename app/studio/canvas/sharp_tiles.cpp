#include "app/studio/canvas/sharp_tiles.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "app/session/project_image_cache.h"
#include "app/studio/photo_file.h"

namespace rirazovar {

std::size_t SharpTiles::KeyHash::operator()(const Key& key) const noexcept
{
    const auto shape = (static_cast<std::size_t>(key.sizeClass) << 40) ^
                       (static_cast<std::size_t>(key.drawn.width()) << 20) ^ static_cast<std::size_t>(key.drawn.height());
    return std::hash<std::string>{}(key.id) ^ (shape * 0x9E3779B97F4A7C15ULL);
}

SharpTiles::SharpTiles(qsizetype budget, QObject* parent) : QObject(parent), budget_(budget)
{
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

SharpTiles::~SharpTiles()
{
    queue_.clear();
    waiting_.clear();
    // The jobs under way end first; what they send back finds nobody (the queued calls die with this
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
    drawnSizes_.clear();
    bytes_ = 0;
    queue_.clear();
    waiting_.clear();
    busy_.clear();
    storedSinceIdle_ = false;
}

void SharpTiles::setBudget(qsizetype budget)
{
    budget_ = budget;
    while (bytes_ > budget_ && !entries_.empty())
        forget(std::prev(entries_.end()));
}

qsizetype SharpTiles::count() const { return static_cast<qsizetype>(entries_.size()) - drawnCount(); }

const QImage* SharpTiles::use(const Key& key)
{
    const auto found = index_.find(key);
    if (found == index_.end())
        return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->image;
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
    const QImage* image = use(Key{id, best, {}});
    return image != nullptr ? Held{image, best} : Held{};
}

const QImage* SharpTiles::drawn(const std::string& id, QSize pixels)
{
    return use(Key{id, 0, pixels});
}

const QImage* SharpTiles::standIn(const std::string& id, QSize pixels)
{
    const auto distance = [&pixels](int width) { return std::abs(std::log2(double(width) / pixels.width())); };
    const Held level = image(id, sizeClass(pixels.width()));
    std::optional<QSize> nearest;
    if (const auto held = drawnSizes_.find(id); held != drawnSizes_.end())
        for (const QSize size : held->second)
            if (!nearest || distance(size.width()) < distance(nearest->width()))
                nearest = size;
    if (!nearest || (level.image != nullptr && distance(level.image->width()) < distance(nearest->width())))
        return level.image;
    return use(Key{id, 0, *nearest});
}

qsizetype SharpTiles::drawnCount() const
{
    qsizetype count = 0;
    for (const auto& [id, sizes] : drawnSizes_)
        count += static_cast<qsizetype>(sizes.size());
    return count;
}

bool SharpTiles::holds(const Request& request) const
{
    return index_.contains(request.drawn.isEmpty() ? Key{request.id, request.sizeClass, {}} : Key{request.id, 0, request.drawn});
}

void SharpTiles::request(const Request& request)
{
    if (!folder_ || holds(request))
        return;
    const bool queued = waiting_.contains(request.id) || busy_.contains(request.id);
    waiting_.insert_or_assign(request.id, request);
    if (!queued)
        queue_.push_back(request.id);
    scheduleDispatch();
}

void SharpTiles::scheduleDispatch()
{
    // The jobs start once the frame that asked for them is painted, not during it.
    if (dispatchScheduled_)
        return;
    dispatchScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { dispatch(); }, Qt::QueuedConnection);
}

void SharpTiles::dispatch()
{
    dispatchScheduled_ = false;
    while (running_ < workers() && !queue_.empty()) {
        const std::string id = std::move(queue_.front());
        queue_.pop_front();
        const auto found = waiting_.find(id);
        if (found == waiting_.end())
            continue;
        Request next = std::move(found->second);
        waiting_.erase(found);
        if (holds(next) || (wanted && !wanted(next.id, next.sizeClass)))
            continue;
        // The level to draw from, when it is held with the pixels the tile needs: then no file is read.
        QImage level;
        if (!next.drawn.isEmpty())
            if (const auto held = index_.find(Key{next.id, next.sizeClass, {}}); held != index_.end()) {
                const QSize detail = held->second->detail;
                if (detail.isEmpty() || (next.drawn.width() <= detail.width() && next.drawn.height() <= detail.height()))
                    level = held->second->image;
            }
        busy_.insert(next.id);
        ++running_;
        if (level.isNull())
            ++decodesStarted_;
        QPointer<SharpTiles> self(this);
        static_cast<void>(QtConcurrent::run(&pool_, [self, folder = *folder_, next, level, generation = generation_]() {
            Made made;
            if (level.isNull())
                made.level = decodeLevel(folder, next);
            const QImage& from = made.level ? made.level->level : level;
            if (!next.drawn.isEmpty() && !from.isNull())
                made.drawn = drawnFrom(from, next.drawn);
            // This object is the call's context: once it is gone, the call is dropped.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, next, made = std::move(made)]() mutable {
                    if (self)
                        self->finish(generation, next, std::move(made));
                },
                Qt::QueuedConnection);
        }));
    }
}

void SharpTiles::finish(std::int64_t generation, const Request& request, Made made)
{
    --running_;
    if (generation == generation_) {
        busy_.erase(request.id);
        if (made.level)
            store(Key{request.id, request.sizeClass, {}}, std::move(made.level->level), made.level->detail);
        if (made.drawn) {
            // It takes the place of the photo's images of other sizes no longer shown (a zoom moved on);
            // a photo in tiles of several sizes keeps one for each.
            if (const auto held = drawnSizes_.find(request.id); held != drawnSizes_.end()) {
                const std::vector<QSize> sizes = held->second;
                for (const QSize size : sizes)
                    if (size != request.drawn && (!shown || !shown(request.id, size)))
                        forget(index_.at(Key{request.id, 0, size}));
            }
            store(Key{request.id, 0, request.drawn}, std::move(*made.drawn));
        }
        if (made.level || made.drawn) {
            storedSinceIdle_ = true;
            emit arrived(QString::fromStdString(request.id));
        }
        // Asked for again while its job ran.
        if (waiting_.contains(request.id))
            queue_.push_back(request.id);
    }
    dispatch();
    // Only after work that stored something: a file that cannot be read is tried again at every frame,
    // and must not make one more.
    if (running_ == 0 && queue_.empty() && storedSinceIdle_) {
        storedSinceIdle_ = false;
        emit idle();
    }
}

void SharpTiles::store(const Key& key, QImage image, QSize detail)
{
    // A level read again with more of the file's pixels takes the place of the one before.
    if (const auto before = index_.find(key); before != index_.end())
        forget(before->second);
    const qsizetype size = image.sizeInBytes();
    if (size > budget_)
        return;
    entries_.push_front(Entry{key, std::move(image), detail});
    index_[key] = entries_.begin();
    if (key.drawn.isEmpty())
        classes_[key.id].push_back(key.sizeClass);
    else
        drawnSizes_[key.id].push_back(key.drawn);
    bytes_ += size;
    while (bytes_ > budget_ && !entries_.empty())
        forget(std::prev(entries_.end()));
}

void SharpTiles::forget(std::list<Entry>::iterator entry)
{
    const Key& key = entry->key;
    bytes_ -= entry->image.sizeInBytes();
    if (key.drawn.isEmpty()) {
        auto& sizes = classes_[key.id];
        sizes.erase(std::remove(sizes.begin(), sizes.end(), key.sizeClass), sizes.end());
        if (sizes.empty())
            classes_.erase(key.id);
    } else {
        auto& sizes = drawnSizes_[key.id];
        sizes.erase(std::remove(sizes.begin(), sizes.end(), key.drawn), sizes.end());
        if (sizes.empty())
            drawnSizes_.erase(key.id);
    }
    index_.erase(key);
    entries_.erase(entry);
}

void SharpTiles::waitForDecodes()
{
    while (running_ > 0 || !queue_.empty()) {
        pool_.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

std::optional<QImage> SharpTiles::decode(const ProjectStore& folder, const Request& request)
{
    auto decoded = decodeLevel(folder, request);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded->level);
}

std::optional<SharpTiles::Decoded> SharpTiles::decodeLevel(const ProjectStore& folder, const Request& request)
{
    const auto file = photoFile(folder, PhotoFile::tile, request.id);
    if (!file)
        return std::nullopt;
    QSize level;  // the class's size, once the file's is known
    QSize detail;
    auto read = readProjectImageFile(*file, [&](QSize natural) {
        const int width = std::min(request.sizeClass, natural.width());
        level = QSize(width, std::max(1, static_cast<int>(std::lround(width * request.aspect))));
        if (request.drawn.isEmpty())
            return level;
        for (int shift = 3; shift > 0; --shift) {
            const QSize reduced(natural.width() >> shift, natural.height() >> shift);
            if (reduced.width() < request.drawn.width() || reduced.height() < request.drawn.height())
                continue;
            if (reduced.width() < level.width() || reduced.height() < level.height())
                detail = reduced;
            return reduced;
        }
        return level;
    });
    if (!read)
        return std::nullopt;
    if (read->size() != level)
        *read = read->scaled(level, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The corners cut once here, so that drawing the tile never clips to a path.
    return Decoded{withRoundedCorners(*read, request.cornerRadius * read->width()), detail};
}

QImage SharpTiles::drawnFrom(const QImage& level, QSize pixels)
{
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(drawn.rect()), level);
    return drawn;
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
