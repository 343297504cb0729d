// Every control of the studio's widget kit on one page, in the light and the dark appearance, for a
// person to look at: screens/studio-controls-light.png and screens/studio-controls-dark.png.
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/session/studio_session.h"
#include "app/studio/choice_style.h"
#include "app/studio/choice_tile.h"
#include "app/studio/drawer/favorite_badge.h"
#include "app/studio/drawer/photo_date_text.h"
#include "app/studio/drawer/photo_quality_note.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/error_text.h"
#include "app/studio/mini_mosaic.h"
#include "app/studio/placeholder.h"
#include "app/studio/quiet_link.h"
#include "app/studio/six_tile_mark.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

enum class State { rest, hover, pressed, disabled };

const char* controlNameOf(State state)
{
    switch (state) {
    case State::rest: return "At rest";
    case State::hover: return "Hover";
    case State::pressed: return "Pressed";
    case State::disabled: return "Disabled";
    }
    return "";
}

void put(QAbstractButton& button, State state)
{
    if (state == State::hover)
        testing::enter(button);
    if (state == State::pressed)
        button.setDown(true);
    button.setEnabled(state != State::disabled);
}

StudioLabel* section(const QString& title, QWidget* parent)
{
    return new StudioLabel({{title, StudioFont::studioSmallTitle(), StudioPalette::secondaryInk}}, parent);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformText::caption());
    keepTextColour(*label, StudioPalette::tertiaryInk);
    return label;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformText::callout());
    keepTextColour(*label, StudioPalette::secondaryInk);
    return label;
}

// A density choice: the mini mosaic above its word.
ContentButton* densityChoice(int cells, const QString& word, bool chosen, State state, QWidget* parent)
{
    auto* button = new ContentButton(parent);
    auto* stack = new QVBoxLayout(button);
    stack->setContentsMargins(14, 8, 14, 8);
    stack->setSpacing(4);
    stack->addWidget(new MiniMosaic(cells, button), 0, Qt::AlignHCenter);
    auto* text = new QLabel(word, button);
    text->setFont(PlatformText::caption());
    stack->addWidget(text, 0, Qt::AlignHCenter);
    ChoiceStyle::apply(*button, chosen);
    put(*button, state);
    return button;
}

// A size tile: the paper's name over its measures.
ContentButton* sizeTile(const QString& name, const QString& measures, bool chosen, State state, QWidget* parent)
{
    auto* button = new ContentButton(parent);
    auto* stack = new QVBoxLayout(button);
    stack->setContentsMargins(16, 10, 16, 10);
    stack->setSpacing(2);
    auto* title = new QLabel(name, button);
    QFont font = PlatformText::headline();
    title->setFont(font);
    auto* detail = new QLabel(measures, button);
    detail->setFont(PlatformText::caption());
    stack->addWidget(title);
    stack->addWidget(detail);
    ChoiceTile::apply(*button, chosen, 10);
    put(*button, state);
    return button;
}

// A drawer's picture: the project image in a rounded frame, with the favourite badge.
class Thumbnail : public QWidget {
public:
    Thumbnail(const fs::path& file, ProjectImage::ContentMode mode, QSize size, bool favourite, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(size);
        image_ = new ProjectImage(file, mode, this);
        image_->setGeometry(rect());
        if (favourite)
            new FavoriteBadge(this);
    }
    ProjectImage& image() const { return *image_; }

private:
    ProjectImage* image_;
};

// A sunset in three bands, as a photograph's stand-in.
void writePhoto(const fs::path& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x2B, 0x4C, 0x8C));
    sky.setColorAt(0.6, QColor(0xF2, 0xA1, 0x5D));
    sky.setColorAt(1, QColor(0x5A, 0x3A, 0x2A));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xFF, 0xE0, 0x8A));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(size.width() * 0.62, size.height() * 0.58), size.height() * 0.14, size.height() * 0.14);
    painter.end();
    QVERIFY(image.save(QString::fromStdString(path.string()), "JPG"));
}

class Gallery : public QWidget {
public:
    explicit Gallery(const fs::path& photos)
    {
        setAutoFillBackground(true);
        auto* page = new QHBoxLayout(this);
        page->setContentsMargins(28, 24, 28, 24);
        page->setSpacing(36);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        left->setSpacing(10);
        right->setSpacing(10);
        page->addLayout(left, 3);
        page->addLayout(right, 2);

        const State states[] = {State::rest, State::hover, State::pressed, State::disabled};

        left->addWidget(section("Choices", this));
        for (const bool chosen : {false, true}) {
            auto* row = new QHBoxLayout;
            for (const State state : states) {
                auto* button = new QPushButton(QString(chosen ? "Chosen · %1" : "%1").arg(controlNameOf(state)), this);
                ChoiceStyle::apply(*button, chosen);
                put(*button, state);
                row->addWidget(button);
            }
            row->addStretch(1);
            left->addLayout(row);
        }
        auto* orientation = new QHBoxLayout;
        for (const auto& [name, image, chosen] :
             {std::tuple{"Landscape", "rectangle", true}, {"Portrait", "rectangle.portrait", false}}) {
            auto* button = new QPushButton(SystemImage::icon(image), name, this);
            button->setMinimumWidth(150);
            ChoiceStyle::apply(*button, chosen);
            orientation->addWidget(button);
        }
        orientation->addStretch(1);
        left->addLayout(orientation);
        auto* densities = new QHBoxLayout;
        densities->addWidget(densityChoice(3, "Fewer", false, State::rest, this));
        densities->addWidget(densityChoice(5, "Balanced", true, State::rest, this));
        densities->addWidget(densityChoice(7, "More", false, State::hover, this));
        densities->addWidget(densityChoice(7, "Most", false, State::disabled, this));
        densities->addStretch(1);
        left->addLayout(densities);

        left->addWidget(section("Commands", this));
        auto* commands = new QHBoxLayout;
        for (const State state : states) {
            auto* button = new QPushButton(QString("Lay out again · %1").arg(controlNameOf(state)), this);
            CommandStyle::apply(*button);
            put(*button, state);
            commands->addWidget(button);
        }
        commands->addStretch(1);
        left->addLayout(commands);
        auto* design = new QHBoxLayout;
        auto* ideas = new ContentButton(this);
        auto* ideasRow = new QHBoxLayout(ideas);
        ideasRow->setContentsMargins(10, 6, 12, 6);
        ideasRow->setSpacing(8);
        auto* mark = new SixTileMark(ideas);
        mark->setFixedSize(34, 24);
        ideasRow->addWidget(mark);
        ideasRow->addWidget(new QLabel("Design ideas", ideas));
        CommandStyle::apply(*ideas);
        design->addWidget(ideas);
        auto* print = new QPushButton(SystemImage::icon("printer"), "Order Printed Artwork…", this);
        CommandStyle::apply(*print);
        design->addWidget(print);
        design->addStretch(1);
        left->addLayout(design);

        left->addWidget(section("Choice tiles", this));
        auto* tiles = new QHBoxLayout;
        tiles->addWidget(sizeTile("A3", "29.7 × 42 cm", false, State::rest, this));
        tiles->addWidget(sizeTile("A2", "42 × 59.4 cm", true, State::rest, this));
        tiles->addWidget(sizeTile("50 × 70", "Hover: no look of its own", false, State::hover, this));
        tiles->addWidget(sizeTile("A1", "Disabled: none either", false, State::disabled, this));
        auto* plainTile = new QPushButton("US 18 × 24 in", this);
        plainTile->setMinimumHeight(44);
        ChoiceTile::apply(*plainTile, true, 6);
        tiles->addWidget(plainTile);
        tiles->addStretch(1);
        left->addLayout(tiles);

        left->addWidget(section("Marks", this));
        auto* marks = new QHBoxLayout;
        marks->setSpacing(16);
        for (const int cells : {0, 1, 3, 5, 7}) {
            auto* column = new QVBoxLayout;
            column->addWidget(new MiniMosaic(cells, this), 0, Qt::AlignHCenter);
            column->addWidget(caption(QString("%1 × %1").arg(cells), this), 0, Qt::AlignHCenter);
            marks->addLayout(column);
        }
        for (const QSize size : {QSize(34, 24), QSize(68, 24), QSize(68, 48)}) {
            auto* column = new QVBoxLayout;
            auto* tilesMark = new SixTileMark(this);
            tilesMark->setFixedSize(size);
            column->addWidget(tilesMark, 0, Qt::AlignHCenter);
            column->addWidget(caption(QString("%1 × %2").arg(size.width()).arg(size.height()), this), 0, Qt::AlignHCenter);
            marks->addLayout(column);
        }
        marks->addStretch(1);
        left->addLayout(marks);

        left->addWidget(section("Links", this));
        auto* links = new QHBoxLayout;
        links->setSpacing(18);
        links->addWidget(new QuietLink("Compare packages", true, {}, this));
        auto* hovered = new QuietLink("Under the pointer", true, {}, this);
        testing::enter(*hovered);
        links->addWidget(hovered);
        links->addWidget(new QuietLink("Not now", false, {}, this));
        auto* quietHovered = new QuietLink("Muted, hovered", false, {}, this);
        testing::enter(*quietHovered);
        links->addWidget(quietHovered);
        links->addStretch(1);
        left->addLayout(links);

        left->addWidget(section("Error texts", this));
        for (const char* raw : {"The Internet connection appears to be offline.", "The request timed out.",
                                "Upload Error: 413", "That saved composition could not be found."}) {
            left->addWidget(note(QString("%1  →  %2").arg(raw, ErrorText::friendly(raw)), this));
        }
        left->addStretch(1);

        right->addWidget(section("Drawer", this));
        auto* header = new QHBoxLayout;
        const JSON photo = JSON::parse(R"({"id": "p1", "date": "2021-07-14T18:02:11", "judged": true, "blur": 0.86,
                                           "eyes_open": true, "smile": true, "aesthetic": 0.7})");
        header->addWidget(
            new StudioLabel({{photoDateText(photo), StudioFont::studioSmallTitle(), StudioPalette::headlineInk}}, this));
        header->addStretch(1);
        auto* close = new QLabel(this);
        close->setPixmap(SystemImage::pixmap("xmark", 14, StudioPalette::secondaryInk.resolved(), devicePixelRatioF()));
        header->addWidget(close);
        right->addLayout(header);
        auto* preview = new Thumbnail(photos / "preview.jpg", ProjectImage::ContentMode::fit, QSize(380, 220), false, this);
        right->addWidget(preview);
        right->addWidget(note(photoQualityNote(photo).value_or("—"), this));
        auto* thumbs = new QGridLayout;
        thumbs->setSpacing(6);
        using Mode = ProjectImage::ContentMode;
        const QSize square(90, 90);
        thumbs->addWidget(new Thumbnail(photos / "preview.jpg", Mode::fill, square, true, this), 0, 0);
        thumbs->addWidget(new Thumbnail(photos / "preview.jpg", Mode::fit, square, false, this), 0, 1);
        thumbs->addWidget(new Thumbnail(photos / "missing.jpg", Mode::fill, square, true, this), 0, 2);
        thumbs->addWidget(caption("fill, favourite", this), 1, 0);
        thumbs->addWidget(caption("fit", this), 1, 1);
        thumbs->addWidget(caption("missing file", this), 1, 2);
        right->addLayout(thumbs);
        auto* empty = new QFrame(this);
        empty->setFrameShape(QFrame::StyledPanel);
        empty->setMinimumHeight(220);
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(0, 0, 0, 0);
        emptyLayout->addWidget(new Placeholder("No photo selected", "Click a photograph in the mosaic.", empty));
        right->addWidget(empty);
        right->addStretch(1);
    }
};

}  // namespace

class StudioControlsGalleryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
    }
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void showsEveryControlInBothAppearances();
};

void StudioControlsGalleryTest::showsEveryControlInBothAppearances()
{
    testing::TemporaryFolder photos;
    writePhoto(photos / "preview.jpg", QSize(1200, 800));
    // Read once, so that every view of it shows it on its first paint.
    QVERIFY(StudioSession::cachedImage(photos / "preview.jpg").result().has_value());

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        Gallery gallery(photos.path());
        gallery.resize(1320, 900);
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        QTest::qWait(100);
        const auto file = testing::saveScreenshot(gallery, dark ? "studio-controls-dark" : "studio-controls-light");
        QVERIFY(std::filesystem::file_size(file) > 10000);
    }
}

RIRAZOVAR_QT_TEST(StudioControlsGalleryTest)

}  // namespace rirazovar

#include "studio_controls_gallery_test.moc"
