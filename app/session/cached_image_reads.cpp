#include "app/session/cached_image_reads.h"

#include "app/session/studio_session.h"

namespace rirazovar {

CachedImageReads::CachedImageReads(QObject* parent) : QObject(parent) {}

CachedImageReads::~CachedImageReads()
{
    for (auto& [file, watcher] : reading_)
        watcher->disconnect(this);
}

std::optional<QImage> CachedImageReads::image(const std::filesystem::path& file)
{
    if (auto cached = StudioSession::imageCache().image(file))
        return cached;
    if (reading_.contains(file) || unreadable_.contains(file))
        return std::nullopt;
    auto watcher = std::make_unique<QFutureWatcher<std::optional<QImage>>>();
    connect(watcher.get(), &QFutureWatcher<std::optional<QImage>>::finished, this,
            [this, file] { finishRead(file); });
    watcher->setFuture(StudioSession::cachedImage(file));
    reading_.emplace(file, std::move(watcher));
    return std::nullopt;
}

void CachedImageReads::finishRead(const std::filesystem::path& file)
{
    const auto found = reading_.find(file);
    if (found == reading_.end())
        return;
    const QFuture<std::optional<QImage>> future = found->second->future();
    const bool held = future.resultCount() > 0 && future.result().has_value();
    // The watcher is the sender of the signal being handled: it goes once the handling is over.
    found->second.release()->deleteLater();
    reading_.erase(found);
    if (!held)
        unreadable_.insert(file);
    emit read();
}

}  // namespace rirazovar
