// Every part of the studio look on one page, in the light and the dark appearance, for a person to look
// at: screens/look-light.png and screens/look-dark.png.
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/look/appearance.h"
#include "app/look/brand_marks.h"
#include "app/look/cache_progress_line.h"
#include "app/look/disabled_reason.h"
#include "app/look/order_summary.h"
#include "app/look/sheet_header.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace {

// One colour of the palette: a rounded swatch on a card, its name under it.
class Swatch : public QWidget {
public:
    Swatch(const StudioPalette::Named& named, QWidget* parent) : QWidget(parent), named_(named)
    {
        setFixedSize(118, 58);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF chip(1, 1, width() - 2, 34);
        painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
        painter.setBrush(StudioPalette::card.resolved());
        painter.drawRoundedRect(chip, 6, 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(named_.colour.resolved());
        painter.drawRoundedRect(chip, 6, 6);
        painter.setPen(StudioPalette::secondaryInk.resolved());
        painter.setFont(PlatformText::caption());
        painter.drawText(QRectF(0, 38, width(), 20), Qt::AlignLeft | Qt::AlignVCenter, named_.name);
    }

private:
    StudioPalette::Named named_;
};

void hover(QWidget* widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

StudioLabel* section(const QString& title, QWidget* parent)
{
    return new StudioLabel({{title, StudioFont::studioSmallTitle(), StudioPalette::secondaryInk}}, parent);
}

// The page: every colour, mark, button state and sheet part.
class Gallery : public QWidget {
public:
    Gallery(CacheStatus& status)
    {
        setAutoFillBackground(true);
        auto* page = new QHBoxLayout(this);
        page->setContentsMargins(28, 24, 28, 24);
        page->setSpacing(36);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        left->setSpacing(14);
        right->setSpacing(14);
        page->addLayout(left, 0);
        page->addLayout(right, 1);

        auto* head = new QHBoxLayout;
        head->addWidget(new BrandLockup(26, this));
        head->addStretch(1);
        left->addLayout(head);
        auto* headline = new StudioLabel(studioHeadline("Anna turns 40", "40", 34), this);
        left->addWidget(headline);
        auto* large = new StudioLabel({{"Who, or what, is this poster for?", StudioFont::studioLargeTitle(),
                                        StudioPalette::headlineInk}},
                                      this);
        left->addWidget(large);

        left->addWidget(section("Palette", this));
        auto* swatches = new QGridLayout;
        swatches->setSpacing(6);
        int index = 0;
        for (const auto& named : StudioPalette::all()) {
            swatches->addWidget(new Swatch(named, this), index / 4, index % 4);
            ++index;
        }
        left->addLayout(swatches);

        left->addWidget(section("Marks", this));
        auto* marks = new QHBoxLayout;
        marks->setSpacing(14);
        for (const int side : {14, 16, 32, 64}) {
            auto* mark = new BrandMark(StudioPalette::night, this);
            mark->setFixedSize(side, side);
            marks->addWidget(mark, 0, Qt::AlignBottom);
        }
        marks->addWidget(new AppIconMark(64, this), 0, Qt::AlignBottom);
        for (const char* occasion : {"\u2665", "\U0001F384", "\u2605", "40"})
            marks->addWidget(new OccasionMark(QString::fromUtf8(occasion), 44, this), 0, Qt::AlignBottom);
        auto* squeezed = new OccasionMark("MAMA", 44, this);
        squeezed->setFixedWidth(100);
        marks->addWidget(squeezed, 0, Qt::AlignBottom);
        auto* cut = new OccasionMark("GRADUATION", 44, this);
        cut->setFixedWidth(60);
        marks->addWidget(cut, 0, Qt::AlignBottom);
        marks->addStretch(1);
        left->addLayout(marks);
        left->addStretch(1);

        right->addWidget(section("Buttons", this));
        auto* filled = new QHBoxLayout;
        const char* states[] = {"At rest", "Hover", "Pressed", "Disabled"};
        for (int i = 0; i < 4; ++i) {
            auto* button = new StudioFilledButton(states[i], this);
            if (i == 1)
                hover(button);
            if (i == 2)
                button->setDown(true);
            button->setEnabled(i != 3);
            filled->addWidget(button);
        }
        filled->addStretch(1);
        right->addLayout(filled);
        auto* quiet = new QHBoxLayout;
        const char* quietStates[] = {"At rest", "Hover", "Pressed", "Chosen", "Disabled"};
        for (int i = 0; i < 5; ++i) {
            auto* button = new StudioQuietButton(quietStates[i], i == 3, this);
            if (i == 1)
                hover(button);
            if (i == 2)
                button->setDown(true);
            button->setEnabled(i != 4);
            quiet->addWidget(button);
        }
        quiet->addStretch(1);
        right->addLayout(quiet);
        auto* links = new QHBoxLayout;
        links->setSpacing(18);
        const char* linkStates[] = {"Terms of sale", "Under the pointer", "Pressed", "Disabled"};
        for (int i = 0; i < 4; ++i) {
            auto* link = new StudioLink(linkStates[i], this);
            if (i == 1)
                hover(link);
            if (i == 2)
                link->setDown(true);
            link->setEnabled(i != 3);
            links->addWidget(link);
        }
        links->addStretch(1);
        right->addLayout(links);
        auto* boxes = new QHBoxLayout;
        auto* off = new StudioCheckbox("Include a frame", this);
        auto* on = new StudioCheckbox("Matte paper", this);
        on->setChecked(true);
        auto* disabled = new StudioCheckbox("Gift wrap", this);
        disabled->setChecked(true);
        disabled->setEnabled(false);
        boxes->addWidget(off);
        boxes->addWidget(on);
        boxes->addWidget(disabled);
        boxes->addStretch(1);
        right->addLayout(boxes);

        right->addWidget(section("Sheet parts", this));
        right->addWidget(new SheetHeader("Your printed poster", QString("Printed on matte paper and sent in a sturdy "
                                                                        "tube; it usually arrives within a week."),
                                         QString("info.circle"), this));
        auto* footer = new QLabel("Prices include VAT. Nothing is charged before you confirm.");
        footer->setWordWrap(true);
        right->addWidget(new OrderSummary({{"Poster 50 × 70 cm", "€ 49.00"}, {"Oak frame", "€ 35.00"}, {"Shipping", "€ 6.50"}},
                                          "€ 90.50", footer, this));
        auto* reasons = new QHBoxLayout;
        reasons->addStretch(1);
        auto* calm = new DisabledReason("Choose a size first.", this);
        auto* pressed = new DisabledReason("Pause the print worker to edit the mosaic.", this);
        pressed->setPressed(true);
        reasons->addWidget(calm);
        reasons->addWidget(pressed);
        right->addLayout(reasons);
        auto* text = new QLabel(
            "A sheet's body scrolls only when it is taller than the room the sheet gives it. This one is "
            "held to 60 points, so it scrolls: the photos of the poster stay on this computer, the cache is "
            "read once, and the lists open at once the next time. Everything else is up to you: the size, "
            "the look, the lettering and the caption can all change later in the studio.");
        text->setWordWrap(true);
        right->addWidget(new SheetScrollView(60, text, this));

        right->addWidget(section("Photo cache", this));
        right->addWidget(new CacheProgressLine(status, this));
        right->addStretch(1);
    }
};

}  // namespace

class LookGalleryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        if (QDir("/usr/share/icons/Adwaita").exists())
            QIcon::setThemeName("Adwaita");
        installStudioPalette();
    }
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void showsTheWholeLookInBothAppearances();
};

void LookGalleryTest::showsTheWholeLookInBothAppearances()
{
    CacheStatus status;
    PhotoCache::Progress progress;
    progress.step = PhotoCache::Progress::Step::saving;
    progress.photos = 12000;
    progress.trips = 40;
    progress.days = 310;
    progress.albums = 25;
    progress.people = 12;
    progress.saved = 3000;
    status.warmProgress(progress);
    QTRY_VERIFY(status.progress().has_value());

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        Gallery gallery(status);
        gallery.resize(1240, 860);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        QTest::qWait(DisabledReason::easeMilliseconds + 100);
        const auto file = testing::saveScreenshot(gallery, dark ? "look-dark" : "look-light");
        QVERIFY(std::filesystem::file_size(file) > 10000);
    }
}

RIRAZOVAR_QT_TEST(LookGalleryTest)

}  // namespace rirazovar

#include "look_gallery_test.moc"
