#include "app/maker/maker_lettering_step.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/design/text_style_picker.h"
#include "app/look/lettering_line.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/look/wheel_with_focus.h"
#include "app/studio/decorative.h"
#include "engine/core/engine_error.h"

namespace rirazovar {

namespace {

constexpr int sampleHeight = 34;
// How far a sample may shrink to fit its tile.
constexpr double smallestSample = 0.4;

// The poster's name in one style, centred in a box 34 points high, shrinking to fit its width down to
// 40 % of its size.
class LetteringSample : public QWidget {
public:
    LetteringSample(const TextStyle& style, QWidget* parent)
        : QWidget(parent), font_(MakerLetteringStep::sampleFont(style)), upper_(style.name.upper),
          tracking_(style.name.tracking * font_.size)
    {
        markDecorative(*this);
        setFixedHeight(sampleHeight);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    void setName(const QString& name)
    {
        const QString text = upper_ ? name.toUpper() : name;
        if (text == text_)
            return;
        text_ = text;
        path_ = letteringOutline(LetteringFace{font_.face, font_.fallback}, text_, tracking_);
        update();
    }
    [[nodiscard]] const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (path_.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ink = path_.boundingRect();
        const double scale = ink.width() > width() ? std::max(smallestSample, width() / ink.width()) : 1.0;
        painter.setClipRect(rect());
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-ink.center().x(), -ink.center().y());
        painter.fillPath(path_, StudioPalette::ink.resolved());
    }

private:
    MakerSampleFont font_;
    bool upper_;
    double tracking_;
    QString text_;
    QPainterPath path_;
};

// A style's tile: its sample and its name.
class StyleTile : public MakerTile {
public:
    StyleTile(const TextStyle& style, QWidget* parent) : MakerTile(10, parent)
    {
        const QString name = TextStylePicker::styleName(style.id);
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(4);
        sample_ = new LetteringSample(style, this);
        column->addWidget(sample_);
        title_ = new QLabel(name, this);
        title_->setTextFormat(Qt::PlainText);
        title_->setAlignment(Qt::AlignHCenter);
        title_->setForegroundRole(QPalette::WindowText);
        column->addWidget(title_);
    }
    void present(bool chosen, const QString& name)
    {
        setChosen(chosen);
        sample_->setName(name);
        QFont font = PlatformText::caption();
        font.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
        title_->setFont(font);
        keepTextColour(*title_, chosen ? StudioPalette::coral : StudioPalette::secondaryInk);
    }
    [[nodiscard]] const QString& sampleText() const { return sample_->text(); }

private:
    LetteringSample* sample_;
    QLabel* title_;
};

QLabel* sizeMark(std::string_view image, QWidget* parent)
{
    auto* label = new QLabel(parent);
    markDecorative(*label);
    label->setPixmap(SystemImage::pixmap(image, 16, StudioPalette::secondaryInk.resolved(), label->devicePixelRatioF()));
    return label;
}

}  // namespace

double MakerLetteringStep::sampleSize(const TextStyle& style) { return std::round(style.name.size * 20 / 70); }

const std::map<std::string, Font, std::less<>>& MakerLetteringStep::sampleFonts()
{
    static const std::map<std::string, Font, std::less<>> fonts = [] {
        std::map<std::string, Font, std::less<>> made;
        const std::filesystem::path assets = appResourcesFolder() / "assets";
        for (const TextStyle& style : TextStyle::all()) {
            try {
                made.emplace(style.id, style.nameFont(sampleSize(style), assets));
            } catch (const EngineError&) {
                // Drawn in the desktop's font instead.
            }
        }
        return made;
    }();
    return fonts;
}

MakerSampleFont MakerLetteringStep::sampleFont(const TextStyle& style)
{
    MakerSampleFont font;
    font.size = sampleSize(style);
    QFont fallback = PlatformText::sized(PlatformText::body(), font.size);
    fallback.setWeight(QFont::DemiBold);
    font.fallback = fallback;
    const auto& fonts = sampleFonts();
    if (const auto found = fonts.find(style.id); found != fonts.end())
        font.face = found->second;
    return font;
}

std::optional<double> MakerLetteringStep::storedScale(double value)
{
    const double rounded = std::round(value * 20) / 20;
    if (std::abs(rounded - 1.0) < 0.001)
        return std::nullopt;
    return rounded;
}

QString MakerLetteringStep::percentText(std::optional<double> scale)
{
    return QString::number(static_cast<long long>(std::llround(scale.value_or(1.0) * 100))) + QStringLiteral(" %");
}

MakerLetteringStep::MakerLetteringStep(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    grid_ = new QWidget(this);
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    column->addWidget(grid_);

    auto* size = new QVBoxLayout;
    size->setSpacing(6);
    const QString sizeTitle = ui::localized("The name's size");
    size->addWidget(MakerPage::headline(sizeTitle, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(sizeMark("textformat.size.smaller", this), 0, Qt::AlignVCenter);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("nameSize"));
    slider_->setAccessibleName(sizeTitle);
    slider_->setRange(60, 160);
    slider_->setSingleStep(5);
    slider_->setPageStep(10);
    slider_->setMaximumWidth(260);
    // The maker's page scrolls under the pointer.
    takeWheelOnlyWithFocus(*slider_);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    row->addWidget(sizeMark("textformat.size.larger", this), 0, Qt::AlignVCenter);
    percent_ = MakerPage::secondaryText(QString(), this);
    percent_->setWordWrap(false);
    percent_->setObjectName(QStringLiteral("namePercent"));
    percent_->setFixedWidth(48);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    size->addLayout(row);
    column->addLayout(size);
    connect(slider_, &QSlider::valueChanged, this, [this](int percent) {
        const std::optional<double> scale = storedScale(percent / 100.0);
        maker_.changeChoices([scale](MakerChoices& choices) { choices.textScale = scale; });
        // The slider rests on the value stored.
        refresh();
    });

    column->addWidget(MakerPage::secondaryText(
        ui::localized("The name keeps its distance from the photos at every size: on a page with little room above "
                      "them it is drawn smaller rather than closer. The line under the photos gets its own wording "
                      "at the next step."),
        this));
    column->addStretch(1);

    connect(&maker_, &MakerModel::choicesChanged, this, &MakerLetteringStep::refresh);
    connect(&maker_, &MakerModel::subjectChanged, this, &MakerLetteringStep::refresh);
    refresh();
}

void MakerLetteringStep::buildTiles(const std::vector<TextStyle>& styles)
{
    auto* grid = static_cast<QGridLayout*>(grid_->layout());
    for (MakerTile* tile : tiles_)
        MakerPage::dropLater(*tile);
    tiles_.clear();
    styles_.clear();
    int index = 0;
    for (const TextStyle& style : styles) {
        auto* tile = new StyleTile(style, grid_);
        tile->setObjectName(QString::fromStdString(style.id));
        connect(tile, &QAbstractButton::clicked, this, [this, id = style.id] {
            maker_.changeChoices([&id](MakerChoices& choices) { choices.textStyle = id; });
        });
        grid->addWidget(tile, index / 2, index % 2);
        tiles_.push_back(tile);
        styles_.push_back(style.id);
        ++index;
    }
}

void MakerLetteringStep::refresh()
{
    const std::vector<TextStyle> styles = maker_.choices().letteringChoices();
    std::vector<std::string> offered;
    for (const TextStyle& style : styles)
        offered.push_back(style.id);
    if (offered != styles_)
        buildTiles(styles);
    const QString name = QString::fromStdString(maker_.posterName());
    for (std::size_t index = 0; index < tiles_.size(); ++index)
        static_cast<StyleTile*>(tiles_[index])->present(maker_.choices().textStyle == styles_[index], name);

    const std::optional<double> scale = maker_.choices().textScale;
    {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(std::lround(scale.value_or(1.0) * 100)));
    }
    percent_->setText(percentText(scale));
}

QStringList MakerLetteringStep::sampleTexts() const
{
    QStringList texts;
    for (const MakerTile* tile : tiles_)
        texts << static_cast<const StyleTile*>(tile)->sampleText();
    return texts;
}

}  // namespace rirazovar
