#include "app/studio/drawer/favorite_badge.h"

#include <QTest>

#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class FavoriteBadgeTest : public QObject {
    Q_OBJECT
private slots:
    void sitsInTheThumbnailsTopTrailingCorner();
    void drawsAWhiteHeartOnADarkDisc();
};

void FavoriteBadgeTest::sitsInTheThumbnailsTopTrailingCorner()
{
    QWidget thumbnail;
    thumbnail.resize(80, 80);
    auto* badge = new FavoriteBadge(&thumbnail);
    thumbnail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thumbnail));
    // 9 points of heart, 4 round it on the disc, 3 round the disc.
    QCOMPARE(badge->size(), QSize(23, 23));
    QCOMPARE(badge->geometry(), QRect(57, 0, 23, 23));
    thumbnail.resize(120, 120);
    QCOMPARE(badge->geometry(), QRect(97, 0, 23, 23));
    thumbnail.setLayoutDirection(Qt::RightToLeft);
    QCOMPARE(badge->geometry(), QRect(0, 0, 23, 23));
    QCOMPARE(badge->accessibleName(), QString("Favorite"));
    QVERIFY(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void FavoriteBadgeTest::drawsAWhiteHeartOnADarkDisc()
{
    QWidget thumbnail;
    thumbnail.setAutoFillBackground(true);
    QPalette palette = thumbnail.palette();
    palette.setColor(QPalette::Window, Qt::white);
    thumbnail.setPalette(palette);
    thumbnail.resize(60, 60);
    auto* badge = new FavoriteBadge(&thumbnail);
    thumbnail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thumbnail));
    const QImage image = testing::picture(*badge);
    // The heart fills the middle; the disc round it is black at 45 % over the thumbnail; outside the
    // disc the thumbnail shows.
    QVERIFY(testing::near(image.pixelColor(11, 12), Qt::white, 30));
    QVERIFY2(testing::near(image.pixelColor(5, 11), testing::over(QColor(0, 0, 0, 115), Qt::white), 6),
             qPrintable(image.pixelColor(5, 11).name()));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
}

RIRAZOVAR_QT_TEST(FavoriteBadgeTest)

}  // namespace rirazovar

#include "favorite_badge_test.moc"
