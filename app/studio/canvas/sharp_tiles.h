#pragma once
// The sharp images of the poster's tiles for close-ups. Two kinds, made off the GUI thread and kept in
// memory within one byte budget, the least recently used going first:
// - a photo's level: its own tile file decoded at a size class near what the zoom needs (the JPEG
//   decoder scales while it reads), its corners rounded once as it is made;
// - a tile's drawn image: made from the level at the exact size in device pixels that the tile has on
//   screen now, so that painting copies its pixels instead of scaling them. The zoom that asks for
//   another size replaces it (a photo shown in tiles of several sizes has one for each).
// Nothing here reads a file on the GUI thread: an image not made yet is asked for, whatever is held
// stands in for it meanwhile, and its arrival is announced.
//
// Lives on the GUI thread. Requests wait in a queue for the workers, one per core. A photo has at most
// one job under way and one request waiting, the latest: a zoom that moves on replaces what it asked for
// before. Each request is asked again whether it is still wanted as it leaves the queue, so tiles that
// left the view are never decoded.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/project/project_store.h"

namespace rirazovar {

class SharpTiles : public QObject {
    Q_OBJECT
public:
    // What the images may hold: the tiles of a screen at the largest zoom, several times over.
    static constexpr qsizetype byteBudget = qsizetype{128} * 1024 * 1024;
    // The sizes a tile is decoded at, in device pixels across: powers of two.
    static constexpr int smallestClass = 32;
    static constexpr int largestClass = 2048;

    // One job: a photo's tile file at a size class, with the shape of the tile that shows it, and the
    // size that tile is drawn at.
    struct Request {
        Request() = default;
        Request(std::string id, int sizeClass, double aspect, double cornerRadius, QSize drawn = {})
            : id(std::move(id)), sizeClass(sizeClass), aspect(aspect), cornerRadius(cornerRadius), drawn(drawn)
        {
        }

        std::string id;
        int sizeClass = 0;
        double aspect = 1;        // height ÷ width of the tile
        double cornerRadius = 0;  // as a share of the tile's width
        // When not empty: the tile's size on screen in device pixels, at which its drawn image is made
        // (from the level at the class, decoded first unless it is held).
        QSize drawn;
    };

    explicit SharpTiles(qsizetype budget = byteBudget, QObject* parent = nullptr);
    ~SharpTiles() override;

    // The size class for a tile drawn `pixels` device pixels wide: the power of two at or above it, from
    // the smallest class to the largest.
    [[nodiscard]] static int sizeClass(double pixels);

    // The project whose tile files are read; another one lets every image and request go.
    void setFolder(std::optional<ProjectStore> folder);

    // A level held for a photo, and its class.
    struct Held {
        const QImage* image = nullptr;
        int sizeClass = 0;
    };
    // The photo's level at that class when it is held, else the one at the nearest class held (the
    // larger one when two are as near); no image when none is. Counts as a use.
    [[nodiscard]] Held image(const std::string& id, int sizeClass);
    // The photo's drawn image when it is held at exactly that size; none otherwise. Counts as a use.
    [[nodiscard]] const QImage* drawn(const std::string& id, QSize pixels);
    // What stands in for the drawn image of that size until it comes: of the photo's drawn image at
    // another size and its levels, the one nearest in width; none when nothing is held. Counts as a use.
    [[nodiscard]] const QImage* standIn(const std::string& id, QSize pixels);
    // Asks for what the request names unless it is held; replaces the photo's request still waiting.
    void request(const Request& request);

    // Asked as a request leaves the queue: whether the photo is still wanted at that class.
    std::function<bool(const std::string& id, int sizeClass)> wanted;
    // Asked as a photo's drawn image of another size arrives: whether this one is still shown (kept)
    // or not (let go). Without it, the one that arrives replaces the others.
    std::function<bool(const std::string& id, QSize pixels)> shown;

    // The levels and the drawn images held, the bytes of both, the photos waiting, the jobs under way,
    // and the decodes started since this was made.
    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] qsizetype drawnCount() const;
    [[nodiscard]] qsizetype bytes() const { return bytes_; }
    [[nodiscard]] qsizetype budget() const { return budget_; }
    // A larger screen needs more: the least recently used go at once when it shrinks.
    void setBudget(qsizetype budget);
    [[nodiscard]] qsizetype waiting() const { return static_cast<qsizetype>(queue_.size()); }
    [[nodiscard]] int decoding() const { return running_; }
    // The jobs that run at once: one per core.
    [[nodiscard]] int workers() const { return pool_.maxThreadCount(); }
    [[nodiscard]] std::int64_t decodesStarted() const { return decodesStarted_; }
    // Waits for every job under way and waiting to end and its images to be stored (tests and
    // measurements).
    void waitForDecodes();

    // The tile file decoded at the request's class (never wider than the file), its corners rounded and
    // transparent; none when the id names no file or the file is no image. Any thread.
    [[nodiscard]] static std::optional<QImage> decode(const ProjectStore& folder, const Request& request);
    // A level, and the largest tile it can be drawn for without enlarging what was read of the file:
    // empty when it holds all the file has for its size.
    struct Decoded {
        QImage level;
        QSize detail;
    };
    // As decode; for a request with a drawn size, the file is read at the smallest of a half, a quarter
    // or an eighth of its size that still has the pixels of the tile as drawn (the JPEG decoder reduces
    // while it reads for little more than the cost of reading), and that is scaled to the class.
    [[nodiscard]] static std::optional<Decoded> decodeLevel(const ProjectStore& folder, const Request& request);
    // A level scaled to a tile's size on screen, as painting it into that rectangle would (smoothly).
    // Any thread.
    [[nodiscard]] static QImage drawnFrom(const QImage& level, QSize pixels);
    // The image with its corners cut to a radius in its own pixels, transparent around them.
    [[nodiscard]] static QImage withRoundedCorners(const QImage& image, double radius);

signals:
    // A photo's level or drawn image was stored.
    void arrived(const QString& id);
    // The last job under way ended, none waits, and some stored an image.
    void idle();

private:
    // A level has its class and no drawn size; a drawn image has a drawn size and class 0.
    struct Key {
        std::string id;
        int sizeClass = 0;
        QSize drawn;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Entry {
        Key key;
        QImage image;
        QSize detail;  // of a level, as Decoded::detail
    };
    // What one job made.
    struct Made {
        std::optional<Decoded> level;
        std::optional<QImage> drawn;
    };

    [[nodiscard]] bool holds(const Request& request) const;
    [[nodiscard]] const QImage* use(const Key& key);
    void scheduleDispatch();
    void dispatch();
    void finish(std::int64_t generation, const Request& request, Made made);
    void store(const Key& key, QImage image, QSize detail = {});
    void forget(std::list<Entry>::iterator entry);

    qsizetype budget_;
    std::optional<ProjectStore> folder_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::unordered_map<std::string, std::vector<int>> classes_;  // the levels held per photo
    std::unordered_map<std::string, std::vector<QSize>> drawnSizes_;  // the drawn images held per photo
    qsizetype bytes_ = 0;
    // A photo is queued while it has a request waiting and no job under way.
    std::deque<std::string> queue_;
    std::unordered_map<std::string, Request> waiting_;
    std::unordered_set<std::string> busy_;  // photos with a job under way
    int running_ = 0;
    bool storedSinceIdle_ = false;
    std::int64_t decodesStarted_ = 0;
    std::int64_t generation_ = 0;  // which folder the jobs under way read
    bool dispatchScheduled_ = false;
    QThreadPool pool_;
};

}  // namespace rirazovar
