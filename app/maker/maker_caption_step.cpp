#include "app/maker/maker_caption_step.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/localized.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_flow.h"
#include "app/studio/choice_style.h"
#include "app/studio/decorative.h"
#include "engine/project/text_style.h"

namespace rirazovar {

namespace {

// How far a face's name may shrink to fit its tile, in a column too narrow even for one tile a row.
constexpr double smallestFaceName = 0.6;
constexpr double dimmedFaces = 0.45;

// A face's name in the face, one line, centred, shrinking to fit; in the colour its button gives.
class FaceName : public QWidget {
public:
    FaceName(std::string_view face, QWidget* parent) : QWidget(parent), font_(MakerCaptionStep::faceFont(face))
    {
        markDecorative(*this);
        const auto style = std::find_if(CaptionStyle::all().begin(), CaptionStyle::all().end(),
                                        [face](const CaptionStyle& caption) { return caption.id == face; });
        const bool upper = style != CaptionStyle::all().end() && style->line.upper;
        const QString name = MakerCaptionStep::faceName(face);
        text_ = upper ? name.toUpper() : name;
        outline_ = font_.outline(text_, upper ? 0.5 : 0);
        setMinimumHeight(26);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {static_cast<int>(std::ceil(outline_.advance)), static_cast<int>(std::ceil(font_.ascent() + font_.descent()))};
    }
    [[nodiscard]] const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double wide = std::max(outline_.advance, 1.0);
        const double scale = wide > width() ? std::max(smallestFaceName, width() / wide) : 1.0;
        painter.setClipRect(rect());
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-outline_.advance / 2, (font_.ascent() - font_.descent()) / 2);
        painter.fillPath(outline_.path, palette().color(QPalette::ButtonText));
    }

private:
    StudioFont font_;
    QString text_;
    StudioFont::Outline outline_;
};

// The face tiles in four equal columns, or in two, or one, where four would leave a name less room than
// it takes at its size.
class FaceGrid : public QWidget {
public:
    static constexpr int spacing = 6;
    static constexpr int leastColumn = 60;

    explicit FaceGrid(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this))
    {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(spacing);
    }

    // A tile, and the name in it whose size the tile keeps.
    void add(QWidget* tile, const QWidget* name)
    {
        tiles_.push_back(tile);
        names_.push_back(name);
        arrange(4);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange(columnsFor(width()));
    }

private:
    [[nodiscard]] int columnsFor(int width) const
    {
        int widest = leastColumn;
        for (std::size_t index = 0; index < tiles_.size(); ++index) {
            const QMargins margins = tiles_[index]->layout()->contentsMargins();
            widest = std::max(widest, names_[index]->sizeHint().width() + margins.left() + margins.right());
        }
        for (const int columns : {4, 2})
            if (columns * widest + (columns - 1) * spacing <= width)
                return columns;
        return 1;
    }

    void arrange(int columns)
    {
        if (columns == columns_ && grid_->count() == static_cast<int>(tiles_.size()))
            return;
        for (QWidget* tile : tiles_)
            grid_->removeWidget(tile);
        for (int column = 0; column < 4; ++column)
            grid_->setColumnStretch(column, column < columns ? 1 : 0);
        for (std::size_t index = 0; index < tiles_.size(); ++index)
            grid_->addWidget(tiles_[index], static_cast<int>(index) / columns, static_cast<int>(index) % columns);
        columns_ = columns;
    }

    QGridLayout* grid_;
    std::vector<QWidget*> tiles_;
    std::vector<const QWidget*> names_;
    int columns_ = 0;
};

}  // namespace

QString MakerCaptionStep::faceName(std::string_view face)
{
    if (face == "italic")
        return ui::localized("Italic");
    if (face == "serif-italic")
        return ui::localized("Serif italic");
    if (face == "plain")
        return ui::localized("Plain");
    if (face == "capitals")
        return ui::localized("Capitals");
    return QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
}

StudioFont MakerCaptionStep::faceFont(std::string_view face)
{
    if (face == "italic")
        return StudioFont::system(playfairDisplayItalicFont(15));
    if (face == "serif-italic")
        return StudioFont::fraunces(15, 430, true);
    QFont font = PlatformText::sized(PlatformText::body(), face == "capitals" ? 11 : 14);
    font.setWeight(face == "capitals" ? QFont::Medium : QFont::Normal);
    return StudioFont::system(font);
}

std::string MakerCaptionStep::currentFace(const MakerChoices& choices)
{
    if (choices.captionStyle)
        return *choices.captionStyle;
    return CaptionStyle::defaultID(choices.textStyle);
}

MakerCaptionStep::MakerCaptionStep(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    caption_ = new QLineEdit(this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setFont(PlatformText::title3());
    caption_->setPlaceholderText(ui::localized("A line, or nothing"));
    caption_->setAccessibleName(ui::localized("The line under the photos"));
    column->addWidget(caption_);
    connect(caption_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string typed = text.toStdString();
        maker_.changeChoices([&typed](MakerChoices& choices) { choices.caption = typed; });
    });

    chipArea_ = new QWidget(this);
    new MakerFlow(6, chipArea_);
    column->addWidget(chipArea_);

    auto* faceGrid = new FaceGrid(this);
    faces_ = faceGrid;
    faces_->setObjectName(QStringLiteral("faces"));
    auto* faceColumn = new QVBoxLayout;
    faceColumn->setContentsMargins(0, 4, 0, 0);
    faceColumn->setSpacing(8);
    for (const CaptionStyle& style : CaptionStyle::all()) {
        auto* tile = new MakerTile(0, faces_);
        ChoiceStyle::apply(*tile, false);
        tile->setObjectName(QString::fromStdString(style.id));
        tile->setAccessibleName(faceName(style.id));
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tile->setMinimumWidth(FaceGrid::leastColumn);
        auto* inside = new QVBoxLayout(tile);
        inside->setContentsMargins(6, 2, 6, 2);
        auto* name = new FaceName(style.id, tile);
        inside->addWidget(name);
        connect(tile, &QAbstractButton::clicked, this, [this, id = style.id] {
            maker_.changeChoices([&id](MakerChoices& choices) { choices.captionStyle = id; });
        });
        faceGrid->add(tile, name);
        faceTiles_.push_back(tile);
    }
    faceColumn->addWidget(faces_);
    column->addLayout(faceColumn);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(0, 4, 0, 0);
    footer->setSpacing(6);
    const QString footerTitle = ui::localized("Small line at the bottom (optional)");
    footer->addWidget(MakerPage::headline(footerTitle, this));
    footer_ = new QLineEdit(this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setPlaceholderText(ui::localized("For example: Original since 1986"));
    footer_->setAccessibleName(footerTitle);
    footer->addWidget(footer_);
    column->addLayout(footer);
    connect(footer_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string typed = text.toStdString();
        maker_.changeChoices([&typed](MakerChoices& choices) { choices.footer = typed; });
    });
    column->addStretch(1);

    connect(&maker_, &MakerModel::choicesChanged, this, &MakerCaptionStep::refresh);
    connect(&maker_, &MakerModel::subjectChanged, this, &MakerCaptionStep::refresh);
    refresh();
}

void MakerCaptionStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The cursor is in the caption field whenever the page is shown.
    if (!event->spontaneous())
        caption_->setFocus(Qt::OtherFocusReason);
}

void MakerCaptionStep::buildSuggestions(const std::vector<std::string>& suggestions)
{
    QLayout* flow = chipArea_->layout();
    for (MakerChip* chip : suggestions_)
        MakerPage::dropLater(*chip);
    suggestions_.clear();
    if (noLine_ != nullptr)
        flow->removeWidget(noLine_);
    suggestionTexts_ = suggestions;
    for (const std::string& suggestion : suggestions) {
        auto* chip = new MakerChip(QString::fromStdString(suggestion), PlatformText::body(), 0, chipArea_);
        connect(chip, &QAbstractButton::clicked, this, [this, suggestion] {
            maker_.changeChoices([&suggestion](MakerChoices& choices) { choices.caption = suggestion; });
        });
        flow->addWidget(chip);
        suggestions_.push_back(chip);
    }
    if (noLine_ == nullptr) {
        noLine_ = new MakerChip(ui::localized("No line"), PlatformText::body(), 0, chipArea_);
        noLine_->setObjectName(QStringLiteral("noLine"));
        connect(noLine_, &QAbstractButton::clicked, this,
                [this] { maker_.changeChoices([](MakerChoices& choices) { choices.caption = std::string(); }); });
    }
    flow->addWidget(noLine_);
}

void MakerCaptionStep::refresh()
{
    const auto offered = maker_.captionSuggestions();
    const std::vector<std::string> suggestions(offered.begin(), offered.end());
    if (suggestions != suggestionTexts_ || noLine_ == nullptr)
        buildSuggestions(suggestions);
    const std::string caption = maker_.captionText();
    MakerPage::showText(*caption_, QString::fromStdString(caption));
    for (std::size_t index = 0; index < suggestions_.size(); ++index)
        suggestions_[index]->setChosen(suggestionTexts_[index] == caption);
    noLine_->setChosen(caption.empty());

    const bool hasLine = !caption.empty();
    faces_->setEnabled(hasLine);
    if (hasLine) {
        faces_->setGraphicsEffect(nullptr);
    } else if (faces_->graphicsEffect() == nullptr) {
        auto* dim = new QGraphicsOpacityEffect(faces_);
        dim->setOpacity(dimmedFaces);
        faces_->setGraphicsEffect(dim);
    }
    const std::string face = currentFace(maker_.choices());
    for (MakerTile* tile : faceTiles_) {
        tile->setChecked(tile->objectName().toStdString() == face);
        ChoiceStyle::apply(*tile, tile->isChecked());
    }
    MakerPage::showText(*footer_, QString::fromStdString(maker_.choices().footer));
}

}  // namespace rirazovar
