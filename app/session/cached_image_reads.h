#pragma once
// The reads of a view that draws many images of the project folder as they come on screen: an image the
// project image cache holds is answered at once, any other is read off the GUI thread through the cache,
// one read per file at a time. Files that held no image are not asked again until forgotten.
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace rirazovar {

class CachedImageReads : public QObject {
    Q_OBJECT
public:
    explicit CachedImageReads(QObject* parent = nullptr);
    ~CachedImageReads() override;

    // The image of the file now: none until it has been read, and for a file that could not be. Asking
    // starts the read.
    [[nodiscard]] std::optional<QImage> image(const std::filesystem::path& file);
    // Files that held no image are read again when next asked.
    void forgetUnreadable() { unreadable_.clear(); }

signals:
    // A file was read, with or without an image.
    void read();

private:
    void finishRead(const std::filesystem::path& file);

    std::map<std::filesystem::path, std::unique_ptr<QFutureWatcher<std::optional<QImage>>>> reading_;
    std::set<std::filesystem::path> unreadable_;
};

}  // namespace rirazovar
