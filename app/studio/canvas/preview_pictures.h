#pragma once
// The poster's preview at the density a screen shows it, made off the GUI thread, so that a frame copies
// its pixels instead of scaling the preview. At magnification 1 one picture of the whole fitted poster,
// reduced smoothly; closer, square pieces of the poster at that zoom, each drawn as a painter draws the
// preview there. Kept within a byte budget, the least recently used first, so that a zoom or a screen
// seen a moment ago finds its pictures still.
//
// Lives on the GUI thread. Pieces wait in a queue for the workers, one per core; a piece of a zoom that
// is no longer shown is dropped as it leaves the queue.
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

class PreviewPictures : public QObject {
    Q_OBJECT
public:
    // The pictures of a screen or two at ratio 2, and a few fitted posters.
    static constexpr qsizetype byteBudget = qsizetype{48} * 1024 * 1024;
    // The side of a piece, in device pixels.
    static constexpr int pieceSize = 512;

    // How the poster is shown: its fitted size in view units, the magnification and the device's pixels
    // per view unit at magnification 1.
    struct Level {
        QSizeF fitted;
        double magnification = 1;
        double ratio = 1;
        friend bool operator==(const Level&, const Level&) = default;
    };

    explicit PreviewPictures(qsizetype budget = byteBudget, QObject* parent = nullptr);
    ~PreviewPictures() override;

    // A new preview lets every picture of the one before go.
    void setImage(const QImage& preview);

    // The poster's size in device pixels at a level.
    [[nodiscard]] static QSize posterPixels(const Level& level);
    // The pieces of a level that cover a part of the poster (device pixels from its top-left corner): at
    // magnification 1 the one picture of the whole poster, closer the squares of a grid of pieceSize.
    [[nodiscard]] static std::vector<QRect> pieces(const Level& level, const QRect& part);
    // The picture of one of those pieces when it is made, asked for when not. The level asked for last
    // is the one shown: pieces of any other still waiting are dropped. Counts as a use.
    [[nodiscard]] const QImage* picture(const Level& level, const QRect& piece);

    [[nodiscard]] qsizetype count() const { return static_cast<qsizetype>(entries_.size()); }
    [[nodiscard]] qsizetype bytes() const { return bytes_; }
    [[nodiscard]] qsizetype budget() const { return budget_; }
    // A larger screen needs more: the least recently used go at once when it shrinks.
    void setBudget(qsizetype budget);
    // Whether pieces are waiting or being made.
    [[nodiscard]] bool busy() const { return !queue_.empty() || !running_.empty(); }
    // Waits for every piece under way and waiting to be made and stored (tests and measurements).
    void waitForPictures();

    // The picture of a piece of a preview at a level, as the canvas shows it. Any thread.
    [[nodiscard]] static QImage make(const QImage& preview, const Level& level, const QRect& piece);

signals:
    // A picture was stored.
    void arrived(const rirazovar::PreviewPictures::Level& level, const QRect& piece);

private:
    struct Entry {
        Level level;
        QRect piece;
        QImage picture;
    };
    struct Job {
        Level level;
        QRect piece;
    };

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
    Level shown_;
    std::deque<Job> queue_;
    std::vector<Job> running_;
    bool dispatchScheduled_ = false;
    QThreadPool pool_;
};

}  // namespace rirazovar
