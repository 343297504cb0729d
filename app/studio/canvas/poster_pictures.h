#pragma once
// The poster at the density a screen shows it, made off the GUI thread, so that a frame copies pixels
// instead of scaling the preview and drawing each tile. At magnification 1 one picture of the whole
// fitted poster, the preview reduced smoothly; closer, square pieces of the poster at that zoom, each the
// preview drawn as a painter draws it there, with the tiles' own images laid over it that are at hand.
// Kept within a byte budget, the least recently used first, so that a zoom or a screen seen a moment
// ago finds its pictures still.
//
// Lives on the GUI thread. Pieces wait in a queue for the workers, one per core; a piece of a zoom that
// is no longer shown is dropped as it leaves the queue. A piece whose tiles' images changed is made
// again, and shows as it was until then.
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QThreadPool>
#include <cstdint>
#include <deque>
#include <list>
#include <vector>

namespace rirazovar {

class PosterPictures : public QObject {
    Q_OBJECT
public:
    // The pictures of a screen or two at ratio 2, and a few fitted posters.
    static constexpr qsizetype byteBudget = qsizetype{48} * 1024 * 1024;
    // The side of a piece, in device pixels.
    static constexpr int pieceSize = 512;
    // How far the pictures of one zoom are scaled to stand in for another's.
    static constexpr double maximumStandInScale = 1.25;

    // How the poster is shown: its fitted size in view units, the magnification and the device's pixels
    // per view unit at magnification 1.
    struct Level {
        QSizeF fitted;
        double magnification = 1;
        double ratio = 1;
        friend bool operator==(const Level&, const Level&) = default;
    };
    // An image laid over the preview (source over), at a rectangle of the poster's device pixels from its
    // top-left corner: copied when it has the rectangle's size, scaled smoothly when not.
    struct Overlay {
        QRect rect;
        QImage image;
    };
    // A piece's picture, and whether it has exactly the overlays it was last asked with.
    struct Held {
        const QImage* picture = nullptr;
        bool complete = false;
    };

    explicit PosterPictures(qsizetype budget = byteBudget, QObject* parent = nullptr);
    ~PosterPictures() override;

    // A new preview lets every picture of the one before go.
    void setImage(const QImage& preview);

    // The poster's size in device pixels at a level.
    [[nodiscard]] static QSize posterPixels(const Level& level);
    // The pieces of a level that cover a part of the poster (device pixels from its top-left corner): at
    // magnification 1 the one picture of the whole poster, closer the squares of a grid of pieceSize.
    [[nodiscard]] static std::vector<QRect> pieces(const Level& level, const QRect& part);
    // The picture of one of those pieces when it is made, and asks for it to be made when there is none,
    // or again when it has other overlays than these and `remake` says so. The level asked for last is
    // the one shown: pieces of any other still waiting are dropped. Counts as a use.
    [[nodiscard]] Held picture(const Level& level, const QRect& piece, const std::vector<Overlay>& overlays = {},
                               bool remake = true);
    // A picture of another zoom that stands in for part of a piece not made yet, and where it goes in
    // this level's device pixels (it is scaled there).
    struct StandIn {
        QRectF rect;
        const QImage* picture = nullptr;
        bool tilesLaid = false;  // made with tiles' images laid over it
    };
    // What stands in for a piece not made yet: the pictures of the zoom used last with the same fitted
    // size and ratio, when they cover all of it and that zoom is near; none otherwise. Counts as a use.
    [[nodiscard]] std::vector<StandIn> standIns(const Level& level, const QRect& piece);

    [[nodiscard]] qsizetype count() const { return static_cast<qsizetype>(entries_.size()); }
    [[nodiscard]] qsizetype bytes() const { return bytes_; }
    [[nodiscard]] qsizetype budget() const { return budget_; }
    // A larger screen needs more: the least recently used go at once when it shrinks.
    void setBudget(qsizetype budget);
    // Whether pieces are waiting or being made, and how many were made since this was.
    [[nodiscard]] bool busy() const { return !queue_.empty() || !running_.empty(); }
    [[nodiscard]] std::int64_t made() const { return made_; }
    // Waits for every piece under way and waiting to be made and stored (tests and measurements).
    void waitForPictures();

    // The picture of a piece of a preview at a level, with the overlays laid over it, as the canvas
    // shows them. Any thread.
    [[nodiscard]] static QImage make(const QImage& preview, const Level& level, const QRect& piece,
                                     const std::vector<Overlay>& overlays = {});

signals:
    // A picture was stored.
    void arrived(const rirazovar::PosterPictures::Level& level, const QRect& piece);

private:
    // What identifies an overlay: its image and where it lies.
    struct Laid {
        qint64 image;
        QRect rect;
        friend bool operator==(const Laid&, const Laid&) = default;
    };
    struct Entry {
        Level level;
        QRect piece;
        QImage picture;
        std::vector<Laid> laid;  // sorted
    };
    struct Job {
        Level level;
        QRect piece;
        std::vector<Overlay> overlays;
    };

    [[nodiscard]] static std::vector<Laid> laidOf(const std::vector<Overlay>& overlays);
    [[nodiscard]] bool pending(const Level& level, const QRect& piece) const;
    void scheduleDispatch();
    void dispatch();
    void finish(std::int64_t generation, const Job& job, QImage picture);
    void keepWithinBudget();

    qsizetype budget_;
    QImage preview_;
    std::int64_t generation_ = 0;  // which preview the jobs under way draw
    std::list<Entry> entries_;     // most recently used first; few enough to search
    qsizetype bytes_ = 0;
    std::int64_t made_ = 0;
    Level shown_;
    std::deque<Job> queue_;
    std::vector<Job> running_;
    bool dispatchScheduled_ = false;
    QThreadPool pool_;
};

}  // namespace rirazovar
