#pragma once
// The studio's one cache of images read from a project folder (photo thumbnails, previews), shared by
// every session of the process: an image read once is served from memory while the cache holds it, and
// no file is read on the GUI thread.
//
// Keys are paths as given (two spellings of one file are two entries); an entry's cost is its decoded
// bytes, and the least recently used entries go once the byte budget is spent. Only images that were
// read are kept: a missing or unreadable file is tried again at the next call. Only regular files are
// read (anything else counts as unreadable), within Qt's image allocation limit. Safe from any thread.
#include <QCache>
#include <QFuture>
#include <QImage>
#include <QMutex>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

class QSize;

namespace rirazovar {

// The image of a regular file (a link to one included); none for anything else or anything unreadable.
// A FIFO or a device named where a picture should be is refused at once, and a header that claims an
// enormous picture is refused before anything is allocated. Given `scaledSize`, which answers the size
// to read at from the image's own size, the decoder scales while it reads (JPEG scales in its DCT). Any
// thread; never the GUI thread for a file of any size.
[[nodiscard]] std::optional<QImage> readProjectImageFile(const std::filesystem::path& path,
                                                         const std::function<QSize(QSize)>& scaledSize = {});

class ProjectImageCache {
public:
    // What the process-wide cache may hold: some thousand thumbnails and a few previews.
    static constexpr qsizetype byteBudget = qsizetype{384} * 1024 * 1024;

    explicit ProjectImageCache(qsizetype budget = byteBudget);
    ProjectImageCache(const ProjectImageCache&) = delete;
    ProjectImageCache& operator=(const ProjectImageCache&) = delete;

    // The image stored under the path, none when there is none. Never reads the file.
    [[nodiscard]] std::optional<QImage> image(const std::filesystem::path& path) const;
    // The stored image when there is one, at once and without a task; otherwise the file read in a pool
    // task and stored, or none when it is missing or no image. The future may be waited for on any
    // thread. Two calls that miss together both read the file; the later store wins.
    [[nodiscard]] QFuture<std::optional<QImage>> load(const std::filesystem::path& path);

    // The number of images held and their decoded bytes.
    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] qsizetype totalCost() const;

private:
    void store(const QString& key, const QImage& image);

    mutable QMutex lock_;
    mutable QCache<QString, QImage> images_;
};

}  // namespace rirazovar
