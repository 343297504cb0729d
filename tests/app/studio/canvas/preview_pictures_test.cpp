#include <QTest>
#include <vector>

#include "app/studio/canvas/preview_pictures.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

using Level = PreviewPictures::Level;

QImage preview(QColor colour = Qt::gray)
{
    QImage image(2400, 1697, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

class PreviewPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void piecesCoverThePartAsked()
    {
        // A poster fitted to 800 × 566 points is 4000 × 2830 device pixels at 2.5× on a screen of ratio 2.
        const Level close{QSizeF(800, 566), 2.5, 2};
        QCOMPARE(PreviewPictures::posterPixels(close), QSize(4000, 2830));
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
            QVERIFY2(PreviewPictures::pieces(test.level, test.part) == test.pieces, test.name);
    }

    void piecesAreMadeOffTheGuiThreadAndKept()
    {
        PreviewPictures pictures;
        pictures.setImage(preview(Qt::darkCyan));
        const Level level{QSizeF(800, 566), 3, 1};
        const QRect piece(512, 0, 512, 512);
        QVERIFY(pictures.picture(level, piece) == nullptr);
        QVERIFY(pictures.busy());
        pictures.waitForPictures();
        const QImage* picture = pictures.picture(level, piece);
        QVERIFY(picture != nullptr);
        QCOMPARE(picture->size(), piece.size());
        QCOMPARE(picture->pixelColor(100, 100), QColor(Qt::darkCyan));
        QCOMPARE(pictures.bytes(), picture->sizeInBytes());

        // A new preview lets them go.
        pictures.setImage(preview());
        QCOMPARE(pictures.count(), qsizetype{0});
        QCOMPARE(pictures.bytes(), qsizetype{0});
    }

    void aNewZoomDropsThePiecesWaitingForTheOneBefore()
    {
        PreviewPictures pictures;
        pictures.setImage(preview());
        const Level before{QSizeF(800, 566), 2, 1};
        const Level after{QSizeF(800, 566), 2.2, 1};
        for (const QRect& piece : PreviewPictures::pieces(before, QRect(0, 0, 1600, 1132)))
            QVERIFY(pictures.picture(before, piece) == nullptr);
        QVERIFY(pictures.picture(after, QRect(0, 0, 512, 512)) == nullptr);
        pictures.waitForPictures();
        QCOMPARE(pictures.count(), qsizetype{1});
        QVERIFY(pictures.picture(after, QRect(0, 0, 512, 512)) != nullptr);
    }

    void aPictureTheBudgetCouldNotKeepIsNeverAsked()
    {
        // A fitted poster of 1600 × 1132 device pixels is 7 MB: more than half of a budget of 8 MB.
        PreviewPictures pictures(qsizetype{8} * 1024 * 1024);
        pictures.setImage(preview());
        const Level fitted{QSizeF(800, 566), 1, 2};
        QVERIFY(pictures.picture(fitted, QRect(0, 0, 1600, 1132)) == nullptr);
        QVERIFY(!pictures.busy());
        // Its pieces closer in are kept.
        const Level close{QSizeF(800, 566), 2, 2};
        QVERIFY(pictures.picture(close, QRect(0, 0, 512, 512)) == nullptr);
        pictures.waitForPictures();
        QVERIFY(pictures.picture(close, QRect(0, 0, 512, 512)) != nullptr);
    }
};

RIRAZOVAR_QT_TEST(PreviewPicturesTest)

}  // namespace rirazovar

#include "preview_pictures_test.moc"
