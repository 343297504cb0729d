#include "app/studio/canvas/poster_pictures.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace rirazovar {

PosterPictures::PosterPictures(qsizetype budget, QObject* parent) : QObject(parent), budget_(budget)
{
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

PosterPictures::~PosterPictures()
{
    queue_.clear();
    // The pieces under way end first; what they send back finds nobody (the queued calls die with this
    // object).
    pool_.waitForDone();
}

void PosterPictures::setImage(const QImage& preview)
{
    if (preview.cacheKey() == preview_.cacheKey())
        return;
    preview_ = preview;
    ++generation_;
    entries_.clear();
    bytes_ = 0;
    queue_.clear();
    running_.clear();
}

QSize PosterPictures::posterPixels(const Level& level)
{
    const QSizeF pixels = level.fitted * (level.magnification * level.ratio);
    // A whole pixel for a part of one: the edge pixel the preview only partly covers.
    const auto whole = [](double value) { return static_cast<int>(std::ceil(value - 1e-9)); };
    return {whole(pixels.width()), whole(pixels.height())};
}

std::vector<QRect> PosterPictures::pieces(const Level& level, const QRect& part)
{
    const QRect poster(QPoint(0, 0), posterPixels(level));
    const QRect wanted = part.intersected(poster);
    if (wanted.isEmpty())
        return {};
    if (level.magnification == 1)
        return {poster};
    std::vector<QRect> pieces;
    for (int top = wanted.top() / pieceSize * pieceSize; top <= wanted.bottom(); top += pieceSize)
        for (int left = wanted.left() / pieceSize * pieceSize; left <= wanted.right(); left += pieceSize)
            pieces.push_back(QRect(left, top, pieceSize, pieceSize).intersected(poster));
    return pieces;
}

std::vector<PosterPictures::Laid> PosterPictures::laidOf(const std::vector<Overlay>& overlays)
{
    std::vector<Laid> laid;
    laid.reserve(overlays.size());
    for (const Overlay& overlay : overlays)
        laid.push_back({overlay.image.cacheKey(), overlay.rect});
    std::sort(laid.begin(), laid.end(), [](const Laid& a, const Laid& b) {
        return std::tuple(a.image, a.rect.top(), a.rect.left()) < std::tuple(b.image, b.rect.top(), b.rect.left());
    });
    return laid;
}

PosterPictures::Held PosterPictures::picture(const Level& level, const QRect& piece, const std::vector<Overlay>& overlays,
                                             bool remake)
{
    // A picture the budget could not keep would be made again at every frame.
    if (preview_.isNull() || piece.isEmpty() || qsizetype{4} * piece.width() * piece.height() > budget_ / 2)
        return {};
    if (!(level == shown_)) {
        // Another zoom or screen: what was waiting for the one before is of no use any more.
        shown_ = level;
        queue_.clear();
    }
    Held held;
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
        if (entry->level == level && entry->piece == piece) {
            entries_.splice(entries_.begin(), entries_, entry);
            held = {&entry->picture, entry->laid == laidOf(overlays)};
            break;
        }
    if (!held.complete && (held.picture == nullptr || remake) && !pending(level, piece)) {
        queue_.push_back({level, piece, overlays});
        scheduleDispatch();
    }
    return held;
}

std::vector<PosterPictures::StandIn> PosterPictures::standIns(const Level& level, const QRect& piece)
{
    const auto other = std::find_if(entries_.begin(), entries_.end(), [&level](const Entry& entry) {
        return entry.level.fitted == level.fitted && entry.level.ratio == level.ratio &&
               entry.level.magnification != level.magnification;
    });
    if (other == entries_.end())
        return {};
    const Level before = other->level;
    const double scale = level.magnification / before.magnification;
    // A step of a zoom, not a jump: scaled further, the pictures would show coarser than the preview
    // itself drawn there.
    if (scale > maximumStandInScale || scale < 1 / maximumStandInScale)
        return {};
    // The piece in the pixels of that zoom, and the pictures of it that cover it (a grid: they never overlap).
    const QRect wanted = QRectF(QPointF(piece.topLeft()) / scale, QSizeF(piece.size()) / scale)
                             .toAlignedRect()
                             .intersected(QRect(QPoint(0, 0), posterPixels(before)));
    std::vector<std::list<Entry>::iterator> covering;
    qint64 covered = 0;
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
        if (entry->level == before && entry->piece.intersects(wanted)) {
            covering.push_back(entry);
            const QRect common = entry->piece.intersected(wanted);
            covered += qint64{common.width()} * common.height();
        }
    if (covered < qint64{wanted.width()} * wanted.height())
        return {};
    std::vector<StandIn> standIns;
    for (const auto& entry : covering) {
        entries_.splice(entries_.begin(), entries_, entry);
        standIns.push_back({QRectF(QPointF(entry->piece.topLeft()) * scale, QSizeF(entry->piece.size()) * scale),
                            &entry->picture, !entry->laid.empty()});
    }
    return standIns;
}

bool PosterPictures::pending(const Level& level, const QRect& piece) const
{
    const auto same = [&](const Job& job) { return job.level == level && job.piece == piece; };
    return std::any_of(queue_.begin(), queue_.end(), same) || std::any_of(running_.begin(), running_.end(), same);
}

void PosterPictures::scheduleDispatch()
{
    // The jobs start once the frame that asked for them is painted, not during it.
    if (dispatchScheduled_)
        return;
    dispatchScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { dispatch(); }, Qt::QueuedConnection);
}

void PosterPictures::dispatch()
{
    dispatchScheduled_ = false;
    while (static_cast<int>(running_.size()) < pool_.maxThreadCount() && !queue_.empty()) {
        const Job job = queue_.front();
        queue_.pop_front();
        running_.push_back(job);
        QPointer<PosterPictures> self(this);
        static_cast<void>(QtConcurrent::run(&pool_, [self, preview = preview_, job, generation = generation_]() {
            QImage picture = make(preview, job.level, job.piece, job.overlays);
            // This object is the call's context: once it is gone, the call is dropped.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, job, picture = std::move(picture)]() mutable {
                    if (self)
                        self->finish(generation, job, std::move(picture));
                },
                Qt::QueuedConnection);
        }));
    }
}

void PosterPictures::finish(std::int64_t generation, const Job& job, QImage picture)
{
    if (generation == generation_) {
        const auto same = [&](const Job& other) { return other.level == job.level && other.piece == job.piece; };
        running_.erase(std::find_if(running_.begin(), running_.end(), same));
        ++made_;
        // The piece made again takes the place of the one before.
        const auto before = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return entry.level == job.level && entry.piece == job.piece;
        });
        if (before != entries_.end()) {
            bytes_ -= before->picture.sizeInBytes();
            entries_.erase(before);
        }
        const qsizetype size = picture.sizeInBytes();
        if (size <= budget_) {
            entries_.push_front(Entry{job.level, job.piece, std::move(picture), laidOf(job.overlays)});
            bytes_ += size;
            keepWithinBudget();
            emit arrived(job.level, job.piece);
        }
    }
    dispatch();
}

void PosterPictures::setBudget(qsizetype budget)
{
    budget_ = budget;
    keepWithinBudget();
}

void PosterPictures::keepWithinBudget()
{
    while (bytes_ > budget_ && !entries_.empty()) {
        bytes_ -= entries_.back().picture.sizeInBytes();
        entries_.pop_back();
    }
}

void PosterPictures::waitForPictures()
{
    while (!running_.empty() || !queue_.empty()) {
        pool_.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

QImage PosterPictures::make(const QImage& preview, const Level& level, const QRect& piece,
                            const std::vector<Overlay>& overlays)
{
    QImage picture;
    if (level.magnification == 1) {
        // The whole poster, reduced with the smooth filter that suits a picture shrunk to fit.
        picture = preview.scaled(piece.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    } else {
        // The preview as the canvas paints it at this zoom: scaled by the width's factor on both axes,
        // with smooth interpolation, in the device pixels of this piece.
        picture = QImage(piece.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(-piece.left(), -piece.top());
        const double scale = level.magnification * level.ratio;
        painter.scale(scale, scale);
        const double unitsPerPixel = level.fitted.width() / preview.width();
        painter.drawImage(QRectF(0, 0, preview.width() * unitsPerPixel, preview.height() * unitsPerPixel), preview);
    }
    if (!overlays.empty()) {
        // An image of its rectangle's size is copied as the canvas copies it, pixel for pixel (with the
        // smooth hint, the painter would take its slow path even for a copy).
        QPainter painter(&picture);
        for (const Overlay& overlay : overlays) {
            const bool copied = overlay.image.size() == overlay.rect.size();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !copied);
            if (copied)
                painter.drawImage(overlay.rect.topLeft() - piece.topLeft(), overlay.image);
            else
                painter.drawImage(QRectF(overlay.rect.translated(-piece.topLeft())), overlay.image);
        }
    }
    return picture;
}

}  // namespace rirazovar
