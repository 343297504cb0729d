#pragma once
// The sharp images of the poster's tiles for close-ups: each photo's own tile file, decoded off the GUI
// thread at the size the zoom needs (the JPEG decoder scales while it reads), its corners rounded once
// as it is made, and kept in memory by size class within a byte budget, the least recently used going
// first. Nothing here reads a file on the GUI thread: a tile not decoded yet is asked for, and its
// arrival announced.
//
// Lives on the GUI thread. Requests wait in a queue for one of a few workers; each is asked again
// whether it is still wanted as it leaves the queue, so tiles that left the view are never decoded.
#include <QImage>
#include <QObject>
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

#include "engine/project/project_store.h"

namespace rirazovar {

class SharpTiles : public QObject {
    Q_OBJECT
public:
    // What the decoded tiles may hold: the tiles of a screen at the largest zoom, several times over.
    static constexpr qsizetype byteBudget = qsizetype{128} * 1024 * 1024;
    // Decodes at once.
    static constexpr int workers = 2;
    // The sizes a tile is decoded at, in device pixels across: powers of two.
    static constexpr int smallestClass = 32;
    static constexpr int largestClass = 2048;

    // One decode: a photo's tile file at a size class, with the shape of the tile that shows it.
    struct Request {
        std::string id;
        int sizeClass = 0;
        double aspect = 1;        // height ÷ width of the tile
        double cornerRadius = 0;  // as a share of the tile's width
    };

    explicit SharpTiles(qsizetype budget = byteBudget, QObject* parent = nullptr);
    ~SharpTiles() override;

    // The size class for a tile drawn `pixels` device pixels wide: the power of two at or above it, from
    // the smallest class to the largest.
    [[nodiscard]] static int sizeClass(double pixels);

    // The project whose tile files are read; another one lets every image and request go.
    void setFolder(std::optional<ProjectStore> folder);

    // An image held for a photo, and its class.
    struct Held {
        const QImage* image = nullptr;
        int sizeClass = 0;
    };
    // The photo's image at that class when it is held, else the one at the nearest class held (the
    // larger one when two are as near); no image when none is. Counts as a use.
    [[nodiscard]] Held image(const std::string& id, int sizeClass);
    // Asks for the photo's image at the request's class unless it is held, waiting or being decoded.
    void request(const Request& request);

    // Asked as a request leaves the queue: whether the photo is still wanted at that class.
    std::function<bool(const std::string& id, int sizeClass)> wanted;

    // The decoded images held, their bytes, the requests waiting and decoding, and the decodes started
    // since this was made.
    [[nodiscard]] qsizetype count() const { return static_cast<qsizetype>(entries_.size()); }
    [[nodiscard]] qsizetype bytes() const { return bytes_; }
    [[nodiscard]] qsizetype budget() const { return budget_; }
    [[nodiscard]] qsizetype waiting() const { return static_cast<qsizetype>(queue_.size()); }
    [[nodiscard]] int decoding() const { return decoding_; }
    [[nodiscard]] std::int64_t decodesStarted() const { return decodesStarted_; }
    // Waits for every decode under way to end and its image to be stored (tests and measurements).
    void waitForDecodes();

    // The tile file decoded at the request's class (never wider than the file), its corners rounded and
    // transparent; none when the id names no file or the file is no image. Any thread.
    [[nodiscard]] static std::optional<QImage> decode(const ProjectStore& folder, const Request& request);
    // The image with its corners cut to a radius in its own pixels, transparent around them.
    [[nodiscard]] static QImage withRoundedCorners(const QImage& image, double radius);

signals:
    // A photo's image at some class was stored.
    void arrived(const QString& id);

private:
    struct Key {
        std::string id;
        int sizeClass;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Entry {
        Key key;
        QImage image;
    };

    void dispatch();
    void finish(std::int64_t generation, const Key& key, std::optional<QImage> image);
    void store(const Key& key, QImage image);

    qsizetype budget_;
    std::optional<ProjectStore> folder_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::unordered_map<std::string, std::vector<int>> classes_;  // the classes held per photo
    qsizetype bytes_ = 0;
    std::deque<Request> queue_;
    std::unordered_set<Key, KeyHash> pending_;  // waiting or decoding
    int decoding_ = 0;
    std::int64_t decodesStarted_ = 0;
    std::int64_t generation_ = 0;  // which folder the decodes under way read
    QThreadPool pool_;
};

}  // namespace rirazovar
