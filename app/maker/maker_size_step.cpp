#include "app/maker/maker_size_step.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/qt_text.h"
#include "app/base/studio_prefs.h"
#include "app/look/studio_badge.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/studio/choice_tile.h"
#include "app/studio/decorative.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

// A radio mark: a circle drawn as a border inside its 18-point frame, thick and coral when chosen.
class RadioMark : public QWidget {
public:
    explicit RadioMark(QWidget* parent) : QWidget(parent)
    {
        markDecorative(*this);
        setFixedSize(18, 18);
    }
    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = chosen_ ? 5 : 1.5;
        const AdaptiveColour colour = chosen_ ? StudioPalette::coral : ChoiceTile::lookFor(false, 0).border;
        painter.setPen(QPen(colour.resolved(), width));
        painter.setBrush(Qt::NoBrush);
        const double inset = width / 2;
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    bool chosen_ = false;
};

// One size: the radio mark, the paper's label with the badge when it is the recommended size, and the
// detail line.
class SizeTile : public MakerTile {
public:
    SizeTile(const std::string& paper, QWidget* parent) : MakerTile(10, parent)
    {
        setMinimumHeight(54);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(12);
        radio_ = new RadioMark(this);
        row->addWidget(radio_, 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        auto* title = new QHBoxLayout;
        title->setSpacing(8);
        label_ = new QLabel(QString::fromStdString(Engine::paperLabel(paper)), this);
        label_->setTextFormat(Qt::PlainText);
        QFont font = PlatformText::body();
        font.setWeight(QFont::DemiBold);
        label_->setFont(font);
        title->addWidget(label_);
        badge_ = new StudioBadge(ui::localized("Recommended"), this);
        title->addWidget(badge_, 0, Qt::AlignVCenter);
        title->addStretch(1);
        column->addLayout(title);
        detail_ = MakerPage::secondaryText(QString(), this);
        column->addWidget(detail_);
        row->addLayout(column, 1);
    }

    void present(bool chosen, bool recommended, const QString& detail)
    {
        setChosen(chosen);
        radio_->setChosen(chosen);
        badge_->setVisible(recommended);
        detail_->setText(detail);
        QStringList spoken{label_->text()};
        if (recommended)
            spoken << badge_->text();
        spoken << detail;
        setAccessibleName(spoken.join(QStringLiteral(", ")));
    }

private:
    RadioMark* radio_;
    QLabel* label_;
    StudioBadge* badge_;
    QLabel* detail_;
};

// The sizes shown when the catalogue offers none in a system.
const std::vector<std::string>& fallbackSizes(bool us)
{
    static const std::vector<std::string> inches{"US24x36", "US18x24", "US11x17"};
    static const std::vector<std::string> centimetres{"A0", "70x100", "50x70", "A2", "A3"};
    return us ? inches : centimetres;
}

}  // namespace

QString paperDetail(std::string_view paper, bool portrait)
{
    const std::int64_t target = balancedTarget(paper);
    const QString photos = QString::number(target);
    if (Engine::centimetreSizes().contains(paper))
        return ui::localizedCount("about %lld photos", target, {photos});
    const bool bigParty = paper == "A0" || paper == "US24x36";
    const QString count = bigParty ? ui::localizedCount("about %lld photos · the big party print", target, {photos})
                                   : ui::localizedCount("about %lld photos", target, {photos});
    const auto centimetres = Engine::centimetreLabel(paper, Engine::isASeries(paper) || portrait);
    if (!centimetres || centimetres->empty())
        return count;
    return QString::fromStdString(*centimetres) + QStringLiteral(" · ") + count;
}

std::vector<std::string> MakerSizeStep::offeredSizes(bool us)
{
    std::vector<std::string> sizes = Catalog::sizeStepSizes(us);
    return sizes.empty() ? fallbackSizes(us) : sizes;
}

MakerSizeStep::MakerSizeStep(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    tileArea_ = new QWidget(this);
    auto* tiles = new QVBoxLayout(tileArea_);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    column->addWidget(tileArea_);

    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(0, 6, 0, 0);
    noteRow->setSpacing(12);
    note_ = MakerPage::secondaryText(QString(), this);
    note_->setObjectName(QStringLiteral("sizeNote"));
    noteRow->addWidget(note_, 1);
    switch_ = MakerPage::link(QString(), this);
    switch_->setObjectName(QStringLiteral("systemSwitch"));
    noteRow->addWidget(switch_, 0, Qt::AlignVCenter);
    column->addLayout(noteRow);
    recommendation_ = MakerPage::secondaryText(QString(), this);
    recommendation_->setObjectName(QStringLiteral("recommendation"));
    column->addWidget(recommendation_);
    column->addStretch(1);

    connect(switch_, &QAbstractButton::clicked, this, &MakerSizeStep::switchSystem);
    connect(&maker_, &MakerModel::choicesChanged, this, &MakerSizeStep::refresh);
    refresh();
}

void MakerSizeStep::showEvent(QShowEvent* event)
{
    // The system may have been switched elsewhere while the page was hidden.
    refresh();
    QWidget::showEvent(event);
}

void MakerSizeStep::buildTiles(bool us)
{
    auto* list = static_cast<QVBoxLayout*>(tileArea_->layout());
    for (MakerTile* tile : tiles_)
        MakerPage::dropLater(*tile);
    tiles_.clear();
    sizes_ = offeredSizes(us);
    tilesForUS_ = us;
    for (const std::string& paper : sizes_) {
        auto* tile = new SizeTile(paper, tileArea_);
        tile->setObjectName(QString::fromStdString(paper));
        // Choosing writes even the paper already chosen; the model finds no change then.
        connect(tile, &QAbstractButton::clicked, this, [this, paper] {
            maker_.changeChoices([&paper](MakerChoices& choices) { choices.paper = paper; });
        });
        list->addWidget(tile);
        tiles_.append(tile);
    }
}

void MakerSizeStep::refresh()
{
    const bool us = PaperSystem::current() == PaperSystem::us;
    if (tiles_.isEmpty() || us != tilesForUS_ || offeredSizes(us) != sizes_)
        buildTiles(us);

    const MakerChoices& choices = maker_.choices();
    const std::string recommended = Catalog::recommendedSize(us);
    const bool portrait = Shapes::shape(choices.occasionWord()).has_value();
    for (qsizetype index = 0; index < tiles_.size(); ++index) {
        const std::string& paper = sizes_[static_cast<std::size_t>(index)];
        static_cast<SizeTile*>(tiles_[index])->present(paper == choices.paper, paper == recommended,
                                                    paperDetail(paper, portrait));
    }
    note_->setText(PaperSystem::sizeNote(choices.paper).value_or(QString()));
    switch_->setText(us ? ui::localized("Centimetre sizes instead") : ui::localized("US sizes instead"));
    switch_->updateGeometry();
    switch_->setVisible(Catalog::sizeStepSizes(true) != Catalog::sizeStepSizes(false));
    recommendation_->setText(ui::localized(
        "%@ fits most walls. You can change it later; another size lays the photos out again.",
        {qtext(Engine::paperLabel(recommended))}));
}

void MakerSizeStep::switchSystem()
{
    const bool us = PaperSystem::current() == PaperSystem::us;
    setStudioPref(QStringLiteral("studio.paperSystem"), us ? PaperSystem::iso.rawValue() : PaperSystem::us.rawValue());
    const std::string match = Catalog::sizeStepMatch(maker_.choices().paper, !us);
    maker_.changeChoices([&match](MakerChoices& choices) { choices.paper = match; });
    // The list follows the new system even when the paper stays the same.
    refresh();
}

}  // namespace rirazovar
