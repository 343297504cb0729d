#include "app/look/system_images.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <set>

#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace {

// The icon's pixel at a point of Lucide's 24-unit drawing.
QColor pixelAt(const QImage& image, double x, double y)
{
    return image.pixelColor(static_cast<int>(x * image.width() / 24), static_cast<int>(y * image.height() / 24));
}

int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    }
    return count;
}

}  // namespace

class SystemImagesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void everyNameHasItsIconInTheAssets();
    void drawsInTheColourAsked();
    void filledImagesFillTheirBody();
    void iconsFollowTheAppearanceAndTheTextColour();
    void showsEveryIcon();
};

void SystemImagesTest::everyNameHasItsIconInTheAssets()
{
    const auto table = SystemImage::table();
    QVERIFY(table.size() > 50);
    std::set<std::string> names;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const auto& entry = table[index];
        if (index > 0)
            QVERIFY2(std::string_view(table[index - 1].name) < entry.name, entry.name);
        names.insert(entry.name);
        QCOMPARE(SystemImage::find(entry.name), &entry);
        QVERIFY2(std::filesystem::is_regular_file(SystemImage::folder() / (std::string(entry.file) + ".svg")), entry.file);
        const QImage image = SystemImage::render(entry.name, Qt::black, QSize(24, 24));
        QVERIFY2(!image.isNull() && opaquePixels(image) > 10, entry.name);
    }
    // The names the studio's views and sheets ask for.
    for (const char* name : {"xmark", "trash", "heart.fill", "chevron.right", "chevron.backward", "checkmark",
                             "exclamationmark.triangle", "arrow.uturn.backward", "square.grid.3x2", "rectangle",
                             "rectangle.portrait", "square.grid.3x3.fill", "globe", "printer", "gift"})
        QVERIFY2(names.contains(name), name);
    QVERIFY(std::filesystem::is_regular_file(SystemImage::folder() / "LICENSE"));

    QCOMPARE(SystemImage::find("no.such.image"), nullptr);
    QVERIFY(SystemImage::render("no.such.image", Qt::black, QSize(24, 24)).isNull());
    QVERIFY(SystemImage::icon("no.such.image").isNull());
    QVERIFY(SystemImage::render("xmark", Qt::black, QSize(0, 0)).isNull());
}

void SystemImagesTest::drawsInTheColourAsked()
{
    const QColor coral = StudioPalette::coral.resolved(false);
    const QImage image = SystemImage::render("xmark", coral, QSize(48, 48));
    QCOMPARE(image.size(), QSize(48, 48));
    // The cross runs through the middle; the corners stay empty.
    const QColor middle = pixelAt(image, 12, 12);
    QCOMPARE(middle.alpha(), 255);
    QCOMPARE(middle.rgb(), coral.rgb());
    QCOMPARE(pixelAt(image, 1, 1).alpha(), 0);
    QCOMPARE(pixelAt(image, 12, 2).alpha(), 0);

    // A colour with an opacity draws the icon at that opacity.
    QColor faint = coral;
    faint.setAlphaF(0.5);
    const QImage faded = SystemImage::render("xmark", faint, QSize(48, 48));
    QVERIFY(std::abs(pixelAt(faded, 12, 12).alphaF() - 0.5) < 0.02);

    const QPixmap sharp = SystemImage::pixmap("xmark", 9, coral, 2);
    QCOMPARE(sharp.size(), QSize(18, 18));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);

    // A drawing asked again (the next paint) is the one made before; another colour or size is not.
    QCOMPARE(SystemImage::render("xmark", coral, QSize(48, 48)).cacheKey(), image.cacheKey());
    QVERIFY(SystemImage::render("xmark", faint, QSize(48, 48)).cacheKey() != image.cacheKey());
    QVERIFY(SystemImage::render("xmark", coral, QSize(47, 47)).cacheKey() != image.cacheKey());
}

void SystemImagesTest::filledImagesFillTheirBody()
{
    const QSize size(96, 96);
    const struct {
        const char* name;
        double x, y;
        bool opaque;
    } cases[] = {
        // Inside the circle, away from the check mark: filled only in the filled image.
        {"checkmark.circle", 12, 6, false},
        {"checkmark.circle.fill", 12, 6, true},
        // On the check mark: a line of the outline, cut out of the filled disc.
        {"checkmark.circle", 10.5, 14.5, true},
        {"checkmark.circle.fill", 10.5, 14.5, false},
        // The heart is one shape, filled whole.
        {"heart.fill", 12, 12, true},
        // The lock's body is filled; its shackle stays a line over it, the space inside it empty.
        {"lock.fill", 12, 16, true},
        {"lock.fill", 12, 7, false},
        {"lock.fill", 7, 9, true},
        // The open grid's cells are empty, the filled grid's cells solid with the lines cut out.
        {"square.grid.3x3", 6, 6, false},
        {"square.grid.3x3.fill", 6, 6, true},
        {"square.grid.3x3.fill", 9, 6, false},
    };
    for (const auto& c : cases) {
        const QImage image = SystemImage::render(c.name, Qt::black, size);
        const int alpha = pixelAt(image, c.x, c.y).alpha();
        QVERIFY2(c.opaque ? alpha > 200 : alpha < 40,
                 qPrintable(QString("%1 at %2, %3: alpha %4").arg(c.name).arg(c.x).arg(c.y).arg(alpha)));
    }
}

void SystemImagesTest::iconsFollowTheAppearanceAndTheTextColour()
{
    const auto middleOf = [](const QIcon& icon, QIcon::Mode mode) {
        const QImage image = icon.pixmap(QSize(48, 48), mode).toImage();
        return pixelAt(image, 12, 12).rgb();
    };
    const QIcon coral = SystemImage::icon("xmark", StudioPalette::coral);
    QVERIFY(!coral.isNull());
    QCOMPARE(coral.name(), QString("xmark"));
    QCOMPARE(middleOf(coral, QIcon::Normal), StudioPalette::coral.resolved(false).rgb());
    QCOMPARE(middleOf(coral, QIcon::Disabled), StudioPalette::disabledInk.resolved(false).rgb());
    Appearance::shared().setOverride(true);
    QCOMPARE(middleOf(coral, QIcon::Normal), StudioPalette::coral.resolved(true).rgb());

    // Without a colour: the text colour of the application's palette when it is drawn.
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(palette);
    const QIcon plain = SystemImage::icon("xmark");
    QCOMPARE(middleOf(plain, QIcon::Normal), QColor(0x12, 0x34, 0x56).rgb());
    QApplication::setPalette(before);

    // At a device pixel ratio of 2 the pixmap has twice the pixels.
    const QPixmap sharp = coral.pixmap(QSize(16, 16), 2.0);
    QCOMPARE(sharp.size(), QSize(32, 32));
}

void SystemImagesTest::showsEveryIcon()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, StudioPalette::paper.resolved(dark));
        palette.setColor(QPalette::WindowText, StudioPalette::secondaryInk.resolved(dark));
        page.setPalette(palette);
        auto* grid = new QGridLayout(&page);
        grid->setContentsMargins(20, 20, 20, 20);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(6);
        int index = 0;
        for (const auto& entry : SystemImage::table()) {
            auto* icon = new QLabel(&page);
            icon->setPixmap(SystemImage::pixmap(entry.name, 20, StudioPalette::headlineInk.resolved(dark), 1));
            auto* name = new QLabel(QString::fromUtf8(entry.name), &page);
            name->setFont(PlatformText::caption());
            grid->addWidget(icon, index / 4, (index % 4) * 2);
            grid->addWidget(name, index / 4, (index % 4) * 2 + 1);
            ++index;
        }
        page.resize(page.sizeHint());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        testing::saveScreenshot(page, dark ? "system-images-dark" : "system-images-light");
    }
}

RIRAZOVAR_QT_TEST(SystemImagesTest)

}  // namespace rirazovar

#include "system_images_test.moc"
