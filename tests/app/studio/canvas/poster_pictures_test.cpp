#include <QTest>
#include <algorithm>
#include <vector>

#include "app/studio/canvas/poster_pictures.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using Level = PosterPictures::Level;

QImage preview(QColor colour = Qt::gray)
{
    QImage image(2400, 1697, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

class PosterPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void piecesCoverThePartAsked()
    {
        // A poster fitted to 800 × 566 points is 4000 × 2830 device pixels at 2.5× on a screen of ratio 2.
        const Level close{QSizeF(800, 566), 2.5, 2};
        QCOMPARE(PosterPictures::posterPixels(close), QSize(4000, 2830));
        const struct {
            const char* name;
            Level level;
            QRect part;
            std::vector<QRect> pieces;
        } cases[] = {
            {"fitted: the whole poster", {QSizeF(800, 566), 1, 2}, QRect(10, 10, 20, 20), {QRect(0, 0, 1600, 1132)}},
            {"inside one piece", close, QRect(0, 0, 100, 100), {QRect(0, 0, 512, 512)}},
            {"across four", close, QRect(500, 500, 30, 30),
             {QRect(0, 0, 512, 512), QRect(512, 0, 512, 512), QRect(0, 512, 512, 512), QRect(512, 512, 512, 512)}},
            {"at the far corner, cut to the poster", close, QRect(3990, 2820, 100, 100), {QRect(3584, 2560, 416, 270)}},
            {"beside the poster", close, QRect(4000, 0, 100, 100), {}},
        };
        for (const auto& test : cases)
            QVERIFY2(PosterPictures::pieces(test.level, test.part) == test.pieces, test.name);
    }

    void piecesAreMadeOffTheGuiThreadAndKept()
    {
        PosterPictures pictures;
        pictures.setImage(preview(Qt::darkCyan));
        const Level level{QSizeF(800, 566), 3, 1};
        const QRect piece(512, 0, 512, 512);
        QVERIFY(pictures.picture(level, piece).picture == nullptr);
        QVERIFY(pictures.busy());
        pictures.waitForPictures();
        const QImage* picture = pictures.picture(level, piece).picture;
        QVERIFY(picture != nullptr);
        QCOMPARE(picture->size(), piece.size());
        QCOMPARE(picture->pixelColor(100, 100), QColor(Qt::darkCyan));
        QCOMPARE(pictures.bytes(), picture->sizeInBytes());

        // A new preview lets them go.
        pictures.setImage(preview());
        QCOMPARE(pictures.count(), qsizetype{0});
        QCOMPARE(pictures.bytes(), qsizetype{0});
    }

    void theTilesImagesAreLaidIntoThePieces()
    {
        PosterPictures pictures;
        pictures.setImage(preview(Qt::gray));
        const Level level{QSizeF(800, 566), 3, 1};
        const QRect piece(0, 0, 512, 512);
        QImage red(40, 30, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        QImage blue = red.copy();
        blue.fill(Qt::blue);
        // Bare first, then with a tile laid over it: the picture before stands in while the next is made.
        QVERIFY(pictures.picture(level, piece).picture == nullptr);
        pictures.waitForPictures();
        QVERIFY(pictures.picture(level, piece).complete);
        const std::vector<PosterPictures::Overlay> one{{QRect(500, 100, 40, 30), red}};
        const PosterPictures::Held before = pictures.picture(level, piece, one);
        QVERIFY(before.picture != nullptr && !before.complete);
        QCOMPARE(before.picture->pixelColor(505, 105), QColor(Qt::gray));
        pictures.waitForPictures();
        PosterPictures::Held held = pictures.picture(level, piece, one);
        QVERIFY(held.complete);
        QCOMPARE(held.picture->pixelColor(505, 105), QColor(Qt::red));  // the part of the tile inside the piece
        QCOMPARE(held.picture->pixelColor(505, 95), QColor(Qt::gray));
        QCOMPARE(pictures.made(), std::int64_t{2});

        // Another image there, or the same one elsewhere, or none, is another picture.
        const struct {
            const char* name;
            std::vector<PosterPictures::Overlay> overlays;
        } others[] = {
            {"another image", {{QRect(500, 100, 40, 30), blue}}},
            {"moved", {{QRect(400, 100, 40, 30), red}}},
            {"none", {}},
        };
        for (const auto& other : others) {
            QVERIFY2(!pictures.picture(level, piece, other.overlays).complete, other.name);
            pictures.waitForPictures();
            QVERIFY2(pictures.picture(level, piece, other.overlays).complete, other.name);
        }
        QCOMPARE(pictures.count(), qsizetype{1});
    }

    void theZoomBeforeStandsInUntilItsOwnPiecesAreMade()
    {
        PosterPictures pictures;
        pictures.setImage(preview());
        const Level before{QSizeF(800, 566), 2, 1};  // 1600 × 1132 pixels
        const Level after{QSizeF(800, 566), 2.5, 1};
        QVERIFY(pictures.standIns(after, QRect(0, 0, 512, 512)).empty());
        // Only the left half of the poster made at 2×.
        for (const QRect& piece : PosterPictures::pieces(before, QRect(0, 0, 800, 1132)))
            static_cast<void>(pictures.picture(before, piece));
        pictures.waitForPictures();
        const struct {
            const char* name;
            QRect piece;  // at 2.5×
            std::vector<QRectF> standIns;
        } cases[] = {
            {"inside one picture", QRect(0, 0, 512, 512), {QRectF(0, 0, 640, 640)}},
            {"across two", QRect(512, 0, 512, 512), {QRectF(0, 0, 640, 640), QRectF(640, 0, 640, 640)}},
            {"beyond what was made", QRect(1024, 0, 512, 512), {}},
        };
        for (const auto& test : cases) {
            std::vector<QRectF> rects;
            for (const PosterPictures::StandIn& standIn : pictures.standIns(after, test.piece)) {
                QVERIFY2(standIn.picture != nullptr && !standIn.tilesLaid, test.name);
                rects.push_back(standIn.rect);
            }
            std::sort(rects.begin(), rects.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
            QVERIFY2(rects == test.standIns, test.name);
        }
        // Another ratio is another screen, and a jump is no step of a zoom: nothing stands in.
        QVERIFY(pictures.standIns(Level{QSizeF(800, 566), 2.5, 2}, QRect(0, 0, 512, 512)).empty());
        QVERIFY(pictures.standIns(Level{QSizeF(800, 566), 4, 1}, QRect(0, 0, 512, 512)).empty());
        QVERIFY(!pictures.standIns(Level{QSizeF(800, 566), 1.7, 1}, QRect(0, 0, 512, 512)).empty());
    }

    void aNewZoomDropsThePiecesWaitingForTheOneBefore()
    {
        PosterPictures pictures;
        pictures.setImage(preview());
        const Level before{QSizeF(800, 566), 2, 1};
        const Level after{QSizeF(800, 566), 2.2, 1};
        for (const QRect& piece : PosterPictures::pieces(before, QRect(0, 0, 1600, 1132)))
            QVERIFY(pictures.picture(before, piece).picture == nullptr);
        QVERIFY(pictures.picture(after, QRect(0, 0, 512, 512)).picture == nullptr);
        pictures.waitForPictures();
        QCOMPARE(pictures.count(), qsizetype{1});
        QVERIFY(pictures.picture(after, QRect(0, 0, 512, 512)).picture != nullptr);
    }

    void aPictureTheBudgetCouldNotKeepIsNeverAsked()
    {
        // A fitted poster of 1600 × 1132 device pixels is 7 MB: more than half of a budget of 8 MB.
        PosterPictures pictures(qsizetype{8} * 1024 * 1024);
        pictures.setImage(preview());
        const Level fitted{QSizeF(800, 566), 1, 2};
        QVERIFY(pictures.picture(fitted, QRect(0, 0, 1600, 1132)).picture == nullptr);
        QVERIFY(!pictures.busy());
        // Its pieces closer in are kept.
        const Level close{QSizeF(800, 566), 2, 2};
        QVERIFY(pictures.picture(close, QRect(0, 0, 512, 512)).picture == nullptr);
        pictures.waitForPictures();
        QVERIFY(pictures.picture(close, QRect(0, 0, 512, 512)).picture != nullptr);
    }
};

RIRAZOVAR_QT_TEST(PosterPicturesTest)

}  // namespace rirazovar

#include "poster_pictures_test.moc"
