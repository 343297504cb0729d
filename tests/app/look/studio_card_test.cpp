#include "app/look/studio_card.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::near;
using testing::over;

class StudioCardTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Appearance::shared().setOverride(false); }

    // The surface inside, the hairline along the edge and never outside it, nothing past the rounded
    // corners; in both appearances.
    void paintsTheSurfaceAndItsEdgeInside()
    {
        const QColor paper = QColor(Qt::magenta);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(paper);
            {
                QPainter painter(&image);
                paintStudioCard(painter, QRectF(0, 0, 60, 40), 10);
            }
            const QColor card = StudioPalette::card.resolved(dark);
            const QColor edge = over(StudioPalette::hairline.resolved(dark), card);
            const struct {
                const char* where;
                QPoint point;
                QColor colour;
            } pixels[] = {
                {"the middle", {30, 20}, card},
                {"just inside the edge", {30, 1}, card},
                {"the top edge", {30, 0}, edge},
                {"the left edge", {0, 20}, edge},
                {"the bottom edge", {30, 39}, edge},
                {"the rounded corner", {0, 0}, paper},
            };
            for (const auto& pixel : pixels)
                QVERIFY2(near(image.pixelColor(pixel.point), pixel.colour),
                         qPrintable(QStringLiteral("%1 %2: %3").arg(pixel.where, dark ? "dark" : "light",
                                                                    image.pixelColor(pixel.point).name())));
        }
    }

    // The container draws the card under its children, at its own radius.
    void theContainerIsACard()
    {
        StudioCard card(14);
        card.resize(120, 60);
        QCOMPARE(card.cornerRadius(), 14.0);
        const QImage picture = card.grab().toImage();
        QVERIFY(near(picture.pixelColor(60, 30), StudioPalette::card.resolved(false)));
        Appearance::shared().setOverride(true);
        QVERIFY(near(card.grab().toImage().pixelColor(60, 30), StudioPalette::card.resolved(true)));
    }
};

RIRAZOVAR_QT_TEST(StudioCardTest)

}  // namespace rirazovar

#include "studio_card_test.moc"
