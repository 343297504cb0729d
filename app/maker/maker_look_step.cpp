#include "app/maker/maker_look_step.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/design/background_picker.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_colour_panel.h"
#include "app/maker/maker_page_parts.h"
#include "app/studio/studio_divider.h"
#include "engine/composition/poster_colours.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// The own colour shown while the ground is "own" but no colour was picked yet.
constexpr const char* unsetOwnColour = "#9ea3ad";

// One half of the mosaic type's segmented control: its text, filled in the studio's tint while chosen.
class Segment : public QAbstractButton {
public:
    Segment(const QString& text, bool leading, QWidget* parent) : QAbstractButton(parent), leading_(leading)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setFont(PlatformText::body());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 8};
    }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr double radius = 6;
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Rounded on the outer side only.
        QPainterPath outline;
        outline.addRoundedRect(shape, radius, radius);
        QPainterPath square;
        square.addRect(leading_ ? shape.adjusted(shape.width() / 2, 0, 0, 0) : shape.adjusted(0, 0, -shape.width() / 2, 0));
        const QPainterPath path = outline.united(square);
        painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
        painter.setBrush(isChecked() ? StudioCheckbox::tint.resolved() : StudioPalette::card.resolved());
        painter.drawPath(path);
        painter.setPen(isChecked() ? QColor(Qt::white) : StudioPalette::ink.resolved());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (hasFocus())
            paintKeyboardFocus(painter, *this, shape, radius);
    }

private:
    bool leading_;
};

}  // namespace

std::string shortPaperLabel(std::string_view paper)
{
    std::string label = Engine::paperLabel(paper);
    if (label.ends_with(" cm") || label.ends_with(" in"))
        label.resize(label.size() - 3);
    return label;
}

QColor MakerLookStep::groundColour(const MakerChoices& choices, std::string_view ground,
                                   const std::optional<std::string>& photoTone)
{
    if (const auto hex = choices.backgroundHex(ground, photoTone))
        return colorFromHex(qtext(*hex));
    const auto& palettes = Engine::palettes();
    if (const auto palette = palettes.find(ground); palette != palettes.end())
        return colorFromHex(qtext(palette->second.bg));
    return colorFromHex(u"#ffffff");
}

QString MakerLookStep::colourLine(const MakerChoices& choices, const std::optional<std::string>& photoTone)
{
    if (choices.ground == "own")
        return ui::localized("Own colour · %@", {qtext(choices.ownColour.value_or("")).toUpper()});
    if (choices.ground == "photos")
        return ui::localized("From their photos: a tone from the photos in the poster.");
    if (photoTone)
        return BackgroundPicker::groundName(choices.ground);
    return ui::localized("From their photos: when their photos are ready. Own colour opens the Colours window.");
}

MakerLookStep::MakerLookStep(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    // One column with the gaps set item by item: nested columns of wrapping texts would make Qt share
    // out the height by their minimum sizes rather than by their heights at this width.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    constexpr int partGap = 18;

    ideas_ = new MakerIdeasRow(maker_, this);
    column->addWidget(ideas_);
    column->addSpacing(partGap);
    column->addWidget(new StudioDivider(this));
    column->addSpacing(partGap);

    // The headline sits 8 points closer to its swatches than the page's parts to each other.
    column->addWidget(MakerPage::headline(ui::localized("Background"), this));
    column->addSpacing(partGap - 8);
    swatchRow_ = new QWidget(this);
    swatchRow_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* swatches = new QHBoxLayout(swatchRow_);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(2);
    photos_ = new MakerSwatch(QBrush(), ui::localized("From their photos"), false, true, swatchRow_);
    photos_->setObjectName(QStringLiteral("photos"));
    own_ = new MakerSwatch(QBrush(), ui::localized("Own colour"), false, false, swatchRow_);
    own_->setObjectName(QStringLiteral("own"));
    connect(photos_, &QAbstractButton::clicked, this, [this] { chooseGround("photos"); });
    connect(own_, &QAbstractButton::clicked, this, &MakerLookStep::openOwnColour);
    column->addWidget(swatchRow_);
    column->addSpacing(partGap);

    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    colourLine_ = MakerPage::secondaryText(QString(), this);
    colourLine_->setObjectName(QStringLiteral("colourLine"));
    line->addWidget(colourLine_, 1, Qt::AlignTop);
    moreButton_ = MakerPage::link(ui::localized("More colours"), this);
    moreButton_->setObjectName(QStringLiteral("moreColours"));
    line->addWidget(moreButton_, 0, Qt::AlignTop);
    connect(moreButton_, &QAbstractButton::clicked, this, [this] { setMoreShown(!isMoreShown()); });
    column->addLayout(line);
    column->addSpacing(partGap);

    const QString typeTitle = ui::localized("Vizuvo type");
    column->addWidget(MakerPage::headline(typeTitle, this));
    column->addSpacing(8);
    auto* segments = new QWidget(this);
    segments->setAccessibleName(typeTitle);
    segments->setMaximumWidth(300);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    filled_ = new Segment(ui::localized("Filled shape"), true, segments);
    open_ = new Segment(ui::localized("Open grid"), false, segments);
    segmentRow->addWidget(filled_, 1);
    segmentRow->addWidget(open_, 1);
    connect(filled_, &QAbstractButton::clicked, this, [this] { setMosaicStyle("filled"); });
    connect(open_, &QAbstractButton::clicked, this, [this] { setMosaicStyle("open"); });
    column->addWidget(segments);
    column->addSpacing(8);
    explanation_ = MakerPage::secondaryText(QString(), this);
    explanation_->setObjectName(QStringLiteral("mosaicExplanation"));
    column->addWidget(explanation_);
    // The checkbox has 4 points more above it; both go with it when it hides.
    shapeRow_ = new QWidget(this);
    auto* shapeRow = new QVBoxLayout(shapeRow_);
    shapeRow->setContentsMargins(0, 8 + 4, 0, 0);
    shapeBehind_ = new StudioCheckbox(ui::localized("Shape behind the photos"), shapeRow_);
    shapeBehind_->setFocusPolicy(Qt::TabFocus);
    shapeRow->addWidget(shapeBehind_);
    column->addWidget(shapeRow_);
    connect(shapeBehind_, &QCheckBox::clicked, this, [this](bool checked) {
        maker_.changeChoices([checked](MakerChoices& choices) { choices.shapeBehind = checked; });
    });
    column->addStretch(1);

    connect(&maker_, &MakerModel::choicesChanged, this, &MakerLookStep::refresh);
    connect(&maker_.previews(), &MakerPreviews::photoToneChanged, this, &MakerLookStep::toneArrived);
    refresh();
}

void MakerLookStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The popover is closed each time the page is shown anew.
    if (!event->spontaneous())
        setMoreShown(false);
}

bool MakerLookStep::isMoreShown() const { return popover_ != nullptr && popover_->isVisible(); }

void MakerLookStep::buildGroundSwatches()
{
    auto* row = static_cast<QHBoxLayout*>(swatchRow_->layout());
    for (MakerSwatch* swatch : grounds_)
        MakerPage::dropLater(*swatch);
    grounds_.clear();
    row->removeWidget(photos_);
    row->removeWidget(own_);
    groundIds_ = maker_.choices().groundChoices();
    for (const std::string& ground : groundIds_) {
        auto* swatch = new MakerSwatch(QBrush(), BackgroundPicker::groundName(ground), false, false, swatchRow_);
        swatch->setObjectName(QString::fromStdString(ground));
        connect(swatch, &QAbstractButton::clicked, this, [this, ground] { chooseGround(ground); });
        row->addWidget(swatch, 1, Qt::AlignTop);
        grounds_.push_back(swatch);
    }
    row->addWidget(photos_, 1, Qt::AlignTop);
    row->addWidget(own_, 1, Qt::AlignTop);
}

void MakerLookStep::refresh()
{
    const MakerChoices& choices = maker_.choices();
    const std::optional<std::string> tone = maker_.previews().photoTone();
    if (choices.groundChoices() != groundIds_)
        buildGroundSwatches();
    for (std::size_t index = 0; index < grounds_.size(); ++index) {
        const std::string& ground = groundIds_[index];
        grounds_[index]->setTitle(BackgroundPicker::groundName(ground));
        grounds_[index]->setFill(groundColour(choices, ground, tone));
        grounds_[index]->setChosen(choices.ground == ground);
    }
    photos_->setFill(tone ? QBrush(colorFromHex(qtext(*tone))) : QBrush(StudioPalette::faintFill.resolved()));
    photos_->setChosen(choices.ground == "photos");
    photos_->setDashed(!tone);
    photos_->setEnabled(tone.has_value());
    photos_->setToolTip(tone ? ui::localized("A tone from the photos in the poster")
                             : ui::localized("When their photos are ready"));
    if (choices.ground == "own")
        own_->setFill(colorFromHex(qtext(choices.ownColour.value_or(unsetOwnColour))));
    else
        own_->setFill(QBrush(BackgroundPicker::colourWheel()));
    own_->setChosen(choices.ground == "own");
    for (std::size_t index = 0; index < more_.size(); ++index) {
        more_[index]->setFill(groundColour(choices, moreIds_[index], tone));
        more_[index]->setChosen(choices.ground == moreIds_[index]);
    }
    colourLine_->setText(colourLine(choices, tone));

    const bool open = choices.mosaicStyle == "open";
    filled_->setChecked(!open);
    open_->setChecked(open);
    explanation_->setText(open ? ui::localized("Whole square photos with open spaces inside the shape.")
                               : ui::localized("Photos follow the outline. Small edge pieces may repeat a photo."));
    // Hidden for the filled shape, the checkbox keeps its value for the next switch back.
    shapeRow_->setVisible(open);
    shapeBehind_->setChecked(choices.shapeBehind);
}

void MakerLookStep::chooseGround(const std::string& ground)
{
    maker_.changeChoices([&ground](MakerChoices& choices) { choices.ground = ground; });
}

void MakerLookStep::openOwnColour()
{
    const MakerChoices& choices = maker_.choices();
    const std::string start = choices.ownColour ? *choices.ownColour : Engine::palettes().at("ivory").bg;
    // The window may outlive the maker: a colour picked after it is gone is dropped.
    MakerColourPanel::shared().open(qtext(start), [maker = QPointer<MakerModel>(&maker_)](const QString& hex) {
        if (maker == nullptr)
            return;
        const std::string picked = hex.toStdString();
        maker->changeChoices([&picked](MakerChoices& edited) { edited.ownColour = picked; });
        maker->changeChoices([](MakerChoices& edited) { edited.ground = "own"; });
    });
}

void MakerLookStep::toneArrived()
{
    if (maker_.choices().ground == "photos")
        maker_.previews().request(maker_.previewRequest());
    refresh();
}

void MakerLookStep::setMosaicStyle(const char* style)
{
    maker_.changeChoices([style](MakerChoices& choices) { choices.mosaicStyle = style; });
    refresh();
}

void MakerLookStep::setMoreShown(bool shown)
{
    if (!shown) {
        if (popover_ != nullptr)
            popover_->hide();
        return;
    }
    if (popover_ == nullptr) {
        popover_ = new QFrame(this, Qt::Popup);
        popover_->setObjectName(QStringLiteral("moreColoursPopover"));
        popover_->setFrameShape(QFrame::StyledPanel);
        popover_->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(popover_);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        column->addWidget(MakerPage::headline(ui::localized("More colours"), popover_));
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(10);
        moreIds_ = {"ivory", "white", "midnight"};
        for (const PosterColours::Suggestion& suggestion : PosterColours::suggestions)
            moreIds_.emplace_back(suggestion.id);
        for (std::size_t index = 0; index < moreIds_.size(); ++index) {
            const std::string ground = moreIds_[index];
            auto* swatch = new MakerSwatch(QBrush(), BackgroundPicker::groundName(ground), false, false, popover_);
            swatch->setObjectName(QString::fromStdString(ground));
            swatch->setFixedWidth(64);
            connect(swatch, &QAbstractButton::clicked, this, [this, ground] {
                chooseGround(ground);
                setMoreShown(false);
            });
            grid->addWidget(swatch, static_cast<int>(index / 5), static_cast<int>(index % 5), Qt::AlignTop);
            more_.push_back(swatch);
        }
        column->addLayout(grid);
        refresh();
    }
    popover_->adjustSize();
    const QPoint below = moreButton_->mapToGlobal(QPoint(moreButton_->width() / 2, moreButton_->height() + 4));
    popover_->move(below.x() - popover_->width() / 2, below.y());
    popover_->show();
}

}  // namespace rirazovar
