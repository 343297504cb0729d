#include "app/shell/journey_strip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/brand_marks.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/system_images.h"
#include "app/studio/studio_sheet.h"

namespace rirazovar {

namespace {

// The strip's measures, in points.
constexpr int stripHeight = 32;           // the row, without the padding
constexpr int stripPaddingX = 16;
constexpr int stripPaddingY = 6;
constexpr double lockupSize = 15;
constexpr int lockupSpace = 12;           // the least space beside the lockup (8 in the compact form)
constexpr int compactLockupSpace = 8;
constexpr int chipPadding = 6;            // above and below a chip's row
constexpr int badgeGap = 6;               // between the badge and the title
constexpr int subStepPadding = 6;         // round a sub-step's title
constexpr int subStepsLead = 12;          // before the first sub-step
constexpr int subStepSpacing = 2;         // between sub-steps, chevrons and the position text
constexpr int positionLead = 8;           // before the position text
constexpr int symbolSize = 10;            // the check mark and the chevrons
constexpr double textSize = 12;
constexpr double numberSize = 16;

struct ConnectorMeasure {
    int width;
    int padding;
};
constexpr ConnectorMeasure fullConnector{22, 10};
constexpr ConnectorMeasure compactConnector{12, 6};

QFont textFont(bool semibold, bool underlined)
{
    QFont font = PlatformText::sized(QApplication::font(), textSize);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    font.setUnderline(underlined);
    return font;
}

const StudioFont& numberFont()
{
    static const StudioFont font = StudioFont::fraunces(numberSize, 600, false);
    return font;
}

// The stage numbers 1 to 4, shaped once.
const StudioFont::Outline& numberOutline(int number)
{
    static std::array<std::optional<StudioFont::Outline>, Journey::allStages.size() + 1> outlines;
    auto& outline = outlines.at(static_cast<std::size_t>(std::clamp<int>(number, 0, Journey::allStages.size())));
    if (!outline)
        outline = numberFont().outline(QString::number(number));
    return *outline;
}

// A badge's width and its extent above and below the baseline. The check mark stands on the baseline.
struct BadgeMetrics {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

BadgeMetrics badgeMetrics(const JourneyStripItem::Look& look)
{
    switch (look.badge) {
    case JourneyStripItem::Badge::none: return {};
    case JourneyStripItem::Badge::check: return {symbolSize, symbolSize, 0};
    case JourneyStripItem::Badge::number:
        return {numberOutline(look.number).advance, numberFont().ascent(), numberFont().descent()};
    }
    return {};
}

// The first line's baseline of a stage chip, from its top: the taller of badge and title above it.
double chipAscent(const JourneyStripItem::Look& look)
{
    const double title = look.showsTitle ? QFontMetricsF(textFont(look.semibold, false)).ascent() : 0;
    return std::max(badgeMetrics(look).ascent, title);
}

// A strip element for assistive technology: a button while it can be clicked, else a text; its name,
// and its state as the value. Badges, chevrons and connectors are drawn by the strip and never met.
class JourneyStripItemAccessible : public QAccessibleWidget {
public:
    explicit JourneyStripItemAccessible(JourneyStripItem* item) : QAccessibleWidget(item, QAccessible::StaticText) {}

    [[nodiscard]] QAccessible::Role role() const override
    {
        return item()->isEnabled() ? QAccessible::Button : QAccessible::StaticText;
    }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return item()->accessibleName();
        case QAccessible::Value: return item()->value();
        case QAccessible::Description: return {};
        default: return QAccessibleWidget::text(kind);
        }
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A text is not a dimmed control: it simply cannot be clicked.
        state.disabled = false;
        state.pressed = item()->isDown();
        return state;
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        return item()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && item()->isEnabled())
            item()->click();
    }

private:
    [[nodiscard]] JourneyStripItem* item() const { return static_cast<JourneyStripItem*>(widget()); }
};

QAccessibleInterface* journeyStripItemAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String(JourneyStripItem::staticMetaObject.className()))
        if (auto* item = qobject_cast<JourneyStripItem*>(object))
            return new JourneyStripItemAccessible(item);
    return nullptr;
}

int ceiled(double value) { return static_cast<int>(std::ceil(value)); }

}  // namespace

// --- JourneyStripItem ---

JourneyStripItem::JourneyStripItem(Kind kind, JourneyStrip& strip) : QAbstractButton(&strip), kind_(kind), strip_(strip)
{
    static const bool accessible = (QAccessible::installFactory(&journeyStripItemAccessible), true);
    (void)accessible;
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] { strip_.clicked(*this); });
}

void JourneyStripItem::setLook(const Look& look)
{
    if (look == look_)
        return;
    const bool resized = sizeFor(kind_, look) != sizeFor(kind_, look_);
    look_ = look;
    if (resized)
        updateGeometry();
    update();
}

void JourneyStripItem::setTarget(std::optional<JourneyStep> target, std::optional<JourneyStep> step)
{
    target_ = target;
    step_ = step;
    setEnabled(target.has_value());
    setFocusPolicy(target ? Qt::TabFocus : Qt::NoFocus);
}

QSize JourneyStripItem::sizeFor(Kind kind, const Look& look)
{
    const QFontMetricsF metrics(textFont(look.semibold, false));
    const double title = metrics.horizontalAdvance(look.title);
    switch (kind) {
    case Kind::stage: {
        const BadgeMetrics badge = badgeMetrics(look);
        const double width = badge.width + (look.showsTitle ? badgeGap + title : 0);
        const double descent = std::max(badge.descent, look.showsTitle ? metrics.descent() : 0);
        return {ceiled(width), ceiled(2 * chipPadding + chipAscent(look) + descent)};
    }
    case Kind::subStep: return {ceiled(2 * subStepPadding + title), ceiled(2 * subStepPadding + metrics.height())};
    case Kind::position: return {ceiled(positionLead + title), ceiled(metrics.height())};
    }
    return {};
}

void JourneyStripItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = textFont(look_.semibold, look_.underlined);
    const QFontMetricsF metrics(font);
    const QSize natural = sizeFor(kind_, look_);
    const double top = (height() - natural.height()) / 2.0;
    painter.setFont(font);
    painter.setPen(look_.titleColour.resolved());

    switch (kind_) {
    case Kind::stage: {
        const double baseline = top + chipPadding + chipAscent(look_);
        const BadgeMetrics badge = badgeMetrics(look_);
        if (look_.badge == Badge::number) {
            painter.fillPath(numberOutline(look_.number).path.translated(0, baseline), look_.badgeColour.resolved());
        } else if (look_.badge == Badge::check) {
            const QPixmap mark =
                SystemImage::pixmap("checkmark", symbolSize, look_.badgeColour.resolved(), devicePixelRatioF());
            painter.drawPixmap(QPointF(0, baseline - symbolSize), mark);
        }
        if (look_.showsTitle)
            painter.drawText(QPointF(badge.width + badgeGap, baseline), look_.title);
        break;
    }
    case Kind::subStep: {
        painter.drawText(QPointF(subStepPadding, top + subStepPadding + metrics.ascent()), look_.title);
        if (look_.capsule) {
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(subStepPadding, height() - 2, width() - 2 * subStepPadding, 2), 1, 1);
            painter.fillPath(capsule, StudioPalette::coral.resolved());
        }
        break;
    }
    case Kind::position:
        painter.drawText(QPointF(positionLead, top + metrics.ascent()), look_.title);
        break;
    }
    if (hasFocus())
        paintKeyboardFocus(painter, *this, QRectF(rect()).adjusted(1, 1, -1, -1), 4);
}

void JourneyStripItem::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    strip_.entered(*this);
}

void JourneyStripItem::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    strip_.left(*this);
}

// --- JourneyStrip: the rules ---

void JourneyStrip::Hover::entered(JourneyStep step, bool enabled)
{
    if (enabled)
        hovered = step;
}

void JourneyStrip::Hover::left(JourneyStep step)
{
    if (hovered == step)
        hovered.reset();
}

JourneyStrip::State JourneyStrip::stageState(JourneyStage stage, JourneyStep current)
{
    const int here = Journey::rawValue(Journey::stage(current));
    const int at = Journey::rawValue(stage);
    return at < here ? State::done : at == here ? State::current : State::ahead;
}

JourneyStrip::State JourneyStrip::stepState(JourneyStep step, JourneyStep current)
{
    const int here = Journey::rawValue(current);
    const int at = Journey::rawValue(step);
    return at < here ? State::done : at == here ? State::current : State::ahead;
}

QString JourneyStrip::stateText(State state)
{
    switch (state) {
    case State::done: return ui::localized("done");
    case State::current: return ui::localized("current");
    case State::ahead: return ui::localized("ahead");
    }
    return {};
}

std::optional<JourneyStep> JourneyStrip::stageTarget(JourneyStage stage, const JourneyStripInputs& inputs)
{
    if (stage == Journey::stage(inputs.current))
        return std::nullopt;
    // Make is entered again through the choice of who the poster is for.
    const JourneyStep first = stage == JourneyStage::make ? JourneyStep::person : Journey::steps(stage).front();
    if (!inputs.canChoose(first))
        return std::nullopt;
    return first;
}

bool JourneyStrip::stepEnabled(JourneyStep step, const JourneyStripInputs& inputs)
{
    return inputs.canChoose(step) && step != inputs.current;
}

JourneyStrip::Detail JourneyStrip::currentDetail(const JourneyStripInputs& inputs)
{
    const JourneyStage stage = Journey::stage(inputs.current);
    Detail detail;
    if (stage == JourneyStage::make && inputs.makePosition) {
        detail.position = inputs.makePosition;
        return detail;
    }
    const auto steps = Journey::steps(stage);
    if (steps.size() < 2)
        return detail;
    detail.subSteps = steps;
    if (inputs.current == JourneyStep::person)
        detail.position = MakePosition{1, 2};
    else if (inputs.current == JourneyStep::occasion)
        detail.position = MakePosition{2, 2};
    return detail;
}

bool JourneyStrip::showsStageTitle(JourneyStage stage, JourneyStep current, Arrangement arrangement)
{
    return arrangement != Arrangement::compact || stage == Journey::stage(current);
}

std::optional<QString> JourneyStrip::stageToolTip(JourneyStage stage, const JourneyStripInputs& inputs,
                                                  Arrangement arrangement)
{
    if (const auto target = stageTarget(stage, inputs))
        return inputs.hint(*target).value_or(Journey::title(stage));
    if (!showsStageTitle(stage, inputs.current, arrangement))
        return Journey::title(stage);
    return std::nullopt;
}

std::optional<QString> JourneyStrip::stepToolTip(JourneyStep step, const JourneyStripInputs& inputs)
{
    if (!stepEnabled(step, inputs))
        return std::nullopt;
    return inputs.hint(step).value_or(Journey::title(step));
}

QString JourneyStrip::stageLabel(JourneyStage stage)
{
    return ui::localized("Step %lld of %lld, %@", {QString::number(Journey::rawValue(stage)),
                                                   QString::number(Journey::allStages.size()), Journey::title(stage)});
}

QString JourneyStrip::positionText(MakePosition position)
{
    return ui::localized("%lld of %lld", {QString::number(position.index), QString::number(position.count)});
}

QString JourneyStrip::positionLabel(MakePosition position)
{
    return ui::localized("Step %lld of %lld", {QString::number(position.index), QString::number(position.count)});
}

JourneyStrip::Arrangement JourneyStrip::arrangementFor(int innerWidth, int lockupWidth, int fullRowWidth)
{
    if (2 * (lockupWidth + lockupSpace) + fullRowWidth <= innerWidth)
        return Arrangement::centred;
    if (lockupWidth + lockupSpace + fullRowWidth <= innerWidth)
        return Arrangement::trailing;
    return Arrangement::compact;
}

// --- JourneyStrip: the widget ---

JourneyStrip::JourneyStrip(JourneyStripInputs inputs, Select select, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      select_(std::move(select)),
      lockup_(new BrandLockup(lockupSize, this)),
      position_(new JourneyStripItem(JourneyStripItem::Kind::position, *this))
{
    setObjectName(QStringLiteral("JourneyStrip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_.at(i) = new JourneyStripItem(JourneyStripItem::Kind::stage, *this);
        chips_.at(i)->setObjectName(QStringLiteral("stage%1").arg(i + 1));
    }
    const auto makeSteps = Journey::steps(JourneyStage::make);
    for (std::size_t i = 0; i < subSteps_.size(); ++i) {
        subSteps_.at(i) = new JourneyStripItem(JourneyStripItem::Kind::subStep, *this);
        subSteps_.at(i)->setObjectName(QStringLiteral("step%1").arg(Journey::rawValue(makeSteps.at(i))));
    }
    position_->setObjectName(QStringLiteral("position"));
    // Tab goes through the elements left to right: Make's sub-steps follow its chip.
    std::vector<QWidget*> order{chips_.front()};
    order.insert(order.end(), subSteps_.begin(), subSteps_.end());
    order.insert(order.end(), chips_.begin() + 1, chips_.end());
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    repaintOnAppearance(this);
    refresh();
}

JourneyStripItem& JourneyStrip::stageChip(JourneyStage stage) const
{
    return *chips_.at(static_cast<std::size_t>(Journey::rawValue(stage) - 1));
}

JourneyStripItem& JourneyStrip::subStep(JourneyStep step) const
{
    return *subSteps_.at(static_cast<std::size_t>(
        std::clamp(Journey::rawValue(step) - 1, 0, static_cast<int>(subSteps_.size()) - 1)));
}

void JourneyStrip::setInputs(JourneyStripInputs inputs)
{
    inputs_ = std::move(inputs);
    refresh();
}

void JourneyStrip::choose(JourneyStep step)
{
    if (inputs_.canChoose(step) && select_)
        select_(step);
}

void JourneyStrip::entered(JourneyStripItem& item)
{
    if (!item.step())
        return;
    hover_.entered(*item.step(), item.isEnabled());
    refresh();
}

void JourneyStrip::left(JourneyStripItem& item)
{
    if (!item.step())
        return;
    hover_.left(*item.step());
    refresh();
}

void JourneyStrip::clicked(JourneyStripItem& item)
{
    if (item.target())
        choose(*item.target());
}

std::vector<std::pair<JourneyStripItem*, JourneyStripItem::Look>> JourneyStrip::looks(Arrangement arrangement) const
{
    std::vector<std::pair<JourneyStripItem*, JourneyStripItem::Look>> looks;
    const JourneyStep current = inputs_.current;
    const auto hovered = hover_.hovered;

    for (const JourneyStage stage : Journey::allStages) {
        const State state = stageState(stage, current);
        const auto target = stageTarget(stage, inputs_);
        const bool hovering = target && hovered == target;
        JourneyStripItem::Look look;
        look.title = Journey::title(stage);
        look.showsTitle = showsStageTitle(stage, current, arrangement);
        look.badge = state == State::done ? JourneyStripItem::Badge::check : JourneyStripItem::Badge::number;
        look.number = Journey::rawValue(stage);
        look.badgeColour = state == State::ahead ? StudioPalette::secondaryInk : StudioPalette::coral;
        look.titleColour = state == State::current ? StudioPalette::ink
                           : hovering              ? StudioPalette::coralInk
                                                   : StudioPalette::secondaryInk;
        look.semibold = state == State::current;
        look.underlined = hovering;
        looks.emplace_back(&stageChip(stage), look);
    }

    const Detail detail = currentDetail(inputs_);
    for (const JourneyStep step : detail.subSteps) {
        const State state = stepState(step, current);
        JourneyStripItem::Look look;
        look.title = Journey::title(step);
        look.titleColour = state == State::current ? StudioPalette::ink
                           : hovered == step       ? StudioPalette::coralInk
                           : state == State::ahead ? StudioPalette::tertiaryInk
                                                   : StudioPalette::secondaryInk;
        look.semibold = state == State::current;
        look.underlined = hovered == step && state != State::current;
        look.capsule = state == State::current;
        looks.emplace_back(&subStep(step), look);
    }
    if (detail.position) {
        JourneyStripItem::Look look;
        look.title = positionText(*detail.position);
        looks.emplace_back(position_, look);
    }
    return looks;
}

JourneyStrip::Row JourneyStrip::row(Arrangement arrangement) const
{
    std::map<const JourneyStripItem*, QSize> sizes;
    for (const auto& [item, look] : looks(arrangement))
        sizes[item] = JourneyStripItem::sizeFor(item->kind(), look);

    Row row;
    int x = 0;
    const auto add = [&](Piece piece, int width) {
        piece.left = x;
        piece.width = width;
        row.pieces.push_back(piece);
        x += width;
    };
    const auto addItem = [&](JourneyStripItem* item) { add({Piece::Kind::item, item}, sizes.at(item).width()); };

    const JourneyStage currentStage = Journey::stage(inputs_.current);
    const Detail detail = currentDetail(inputs_);
    const ConnectorMeasure connector = arrangement == Arrangement::compact ? compactConnector : fullConnector;
    for (const JourneyStage stage : Journey::allStages) {
        addItem(&stageChip(stage));
        if (stage == currentStage) {
            if (!detail.subSteps.empty()) {
                x += subStepsLead;
                for (std::size_t i = 0; i < detail.subSteps.size(); ++i) {
                    if (i > 0) {
                        x += subStepSpacing;
                        add({Piece::Kind::chevron}, symbolSize);
                        x += subStepSpacing;
                    }
                    addItem(&subStep(detail.subSteps[i]));
                }
                if (detail.position)
                    x += subStepSpacing;
            }
            if (detail.position)
                addItem(position_);
        }
        if (stage != Journey::allStages.back()) {
            x += connector.padding;
            add({Piece::Kind::connector, nullptr, stageState(stage, inputs_.current) == State::done}, connector.width);
            x += connector.padding;
        }
    }
    row.width = x;
    return row;
}

void JourneyStrip::refresh()
{
    // What each element is, whatever the arrangement.
    for (const JourneyStage stage : Journey::allStages) {
        JourneyStripItem& chip = stageChip(stage);
        const auto target = stageTarget(stage, inputs_);
        chip.setTarget(target, target);
        chip.setValue(stateText(stageState(stage, inputs_.current)));
        chip.setAccessibleName(stageLabel(stage));
    }
    const Detail detail = currentDetail(inputs_);
    for (const JourneyStep step : Journey::steps(JourneyStage::make)) {
        JourneyStripItem& item = subStep(step);
        const bool shown = std::find(detail.subSteps.begin(), detail.subSteps.end(), step) != detail.subSteps.end();
        const bool enabled = shown && stepEnabled(step, inputs_);
        item.setTarget(enabled ? std::optional(step) : std::nullopt, step);
        item.setValue(stateText(stepState(step, inputs_.current)));
        item.setAccessibleName(Journey::title(step));
        item.setToolTip(stepToolTip(step, inputs_).value_or(QString()));
        item.setVisible(shown);
    }
    position_->setTarget(std::nullopt, std::nullopt);
    position_->setAccessibleName(detail.position ? positionLabel(*detail.position) : QString());
    position_->setVisible(detail.position.has_value());

    // The arrangement that fits, then the looks it gives.
    const int inner = width() - 2 * stripPaddingX;
    arrangement_ = arrangementFor(inner, lockup_->sizeHint().width(), row(Arrangement::centred).width);
    for (const JourneyStage stage : Journey::allStages)
        stageChip(stage).setToolTip(stageToolTip(stage, inputs_, arrangement_).value_or(QString()));
    for (const auto& [item, look] : looks(arrangement_))
        item->setLook(look);
    place();
}

void JourneyStrip::place()
{
    placed_ = row(arrangement_);
    const QRect inner = rect().adjusted(stripPaddingX, stripPaddingY, -stripPaddingX, -stripPaddingY);
    const int middle = inner.top() + stripHeight / 2;
    const QSize lockup = lockup_->sizeHint();
    lockup_->setGeometry(inner.left(), middle - lockup.height() / 2, lockup.width(), lockup.height());

    switch (arrangement_) {
    case Arrangement::centred: rowLeft_ = inner.left() + (inner.width() - placed_.width) / 2; break;
    case Arrangement::trailing: rowLeft_ = inner.right() + 1 - placed_.width; break;
    case Arrangement::compact:
        rowLeft_ = std::max(inner.left() + lockup.width() + compactLockupSpace, inner.right() + 1 - placed_.width);
        break;
    }
    for (const Piece& piece : placed_.pieces) {
        if (piece.kind != Piece::Kind::item)
            continue;
        const int height = piece.item->sizeHint().height();
        piece.item->setGeometry(rowLeft_ + piece.left, middle - height / 2, piece.width, height);
    }
    update();
}

QSize JourneyStrip::sizeHint() const
{
    const int width = lockup_->sizeHint().width() + lockupSpace + row(Arrangement::trailing).width;
    return {width + 2 * stripPaddingX, stripHeight + 2 * stripPaddingY};
}

QSize JourneyStrip::minimumSizeHint() const { return {0, stripHeight + 2 * stripPaddingY}; }

void JourneyStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void JourneyStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::card.resolved());
    const int middle = stripPaddingY + stripHeight / 2;
    for (const Piece& piece : placed_.pieces) {
        const int left = rowLeft_ + piece.left;
        if (piece.kind == Piece::Kind::connector) {
            const AdaptiveColour colour = piece.done ? StudioPalette::coral.withOpacity(0.45) : StudioPalette::hairline;
            painter.fillRect(QRect(left, middle, piece.width, 1), colour.resolved());
        } else if (piece.kind == Piece::Kind::chevron) {
            const QPixmap chevron = SystemImage::pixmap("chevron.compact.right", symbolSize,
                                                        StudioPalette::tertiaryInk.resolved(), devicePixelRatioF());
            painter.drawPixmap(QPointF(left, middle - symbolSize / 2.0), chevron);
        }
    }
}

// --- HowItWorksSheet ---

namespace {

constexpr int sheetPadding = 24;
constexpr int sheetSpacing = 14;

// A text of the sheet: wrapped at its width, its height following (StudioLabel's own policy).
StudioLabel* sheetText(StyledText text, QWidget* parent) { return new StudioLabel(std::move(text), parent); }

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

// One stage: its number in the serif, and beside it the title over the description of its one step, or
// over one line per step (title, two spaces, description) for a stage of several.
QWidget* stageRow(JourneyStage stage, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("stage%1").arg(Journey::rawValue(stage)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    const StudioFont numberFont = StudioFont::fraunces(20, 600, false);
    const StudioFont titleFont = StudioFont::system(weighted(PlatformText::body(), QFont::DemiBold));
    auto* number = sheetText({{QString::number(Journey::rawValue(stage)), numberFont, StudioPalette::coral}}, row);
    number->setFixedWidth(18);
    // The number and the title share their first baseline: the one with less above it moves down.
    const double lift = numberFont.ascent() - titleFont.ascent();

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->setContentsMargins(0, lift > 0 ? ceiled(lift) : 0, 0, 0);
    auto* title = sheetText({{Journey::title(stage), titleFont, StudioPalette::ink}}, row);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);

    const StudioFont callout = StudioFont::system(PlatformText::callout());
    const auto steps = Journey::steps(stage);
    if (steps.size() == 1) {
        column->addWidget(sheetText({{Journey::detail(steps.front()), callout, StudioPalette::secondaryInk}}, row));
    } else {
        const StudioFont medium = StudioFont::system(weighted(PlatformText::callout(), QFont::Medium));
        for (const JourneyStep step : steps) {
            column->addWidget(sheetText({{Journey::title(step), medium, StudioPalette::ink},
                                         {QStringLiteral("  "), callout, StudioPalette::secondaryInk},
                                         {Journey::detail(step), callout, StudioPalette::secondaryInk}},
                                        row));
        }
    }
    auto* numberColumn = new QVBoxLayout;
    numberColumn->setContentsMargins(0, lift < 0 ? ceiled(-lift) : 0, 0, 0);
    numberColumn->addWidget(number);
    numberColumn->addStretch(1);
    layout->addLayout(numberColumn);
    layout->addLayout(column, 1);
    return row;
}

}  // namespace

HowItWorksSheet::HowItWorksSheet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HowItWorksSheet"));
    setFixedWidth(sheetWidth);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("howItWorksContent"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(sheetSpacing);
    auto* title = sheetText({{ui::localized("How Rirazovar works"), StudioFont::studioTitle(), StudioPalette::headlineInk}},
                            content);
    title->setHeading(true);
    stack->addWidget(title);
    stack->addWidget(sheetText({{ui::localized("Four steps, from your photos to a poster at your door and the "
                                               "Immersive video on your TV."),
                                 StudioFont::system(PlatformText::body()), StudioPalette::secondaryInk}},
                               content));
    for (const JourneyStage stage : Journey::allStages)
        stack->addWidget(stageRow(stage, content));
    stack->addWidget(sheetText({{ui::localized("Your photos never leave your computer. A print needs only the photos "
                                               "in the mosaic, at full resolution; the print file goes to our print "
                                               "partner, nothing else."),
                                 StudioFont::system(PlatformText::callout()), StudioPalette::secondaryInk}},
                               content));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    layout->setSpacing(sheetSpacing);
    scroll_ = new SheetScrollView(maxScrollHeight, content, this);
    layout->addWidget(scroll_);

    // Close at the trailing edge, always below the scrolling part.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    close_ = new QPushButton(ui::localized("Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &HowItWorksSheet::dismiss);
}

// The scroll area's height does not follow the width (it measured its content at its own): the layout's
// height is the sheet's.
QSize HowItWorksSheet::sizeHint() const { return {sheetWidth, layout()->totalSizeHint().height()}; }

bool HowItWorksSheet::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The scroll area measured its content and took a new height.
    if (event->type() == QEvent::LayoutRequest)
        fitWindow();
    return handled;
}

void HowItWorksSheet::fitWindow()
{
    auto* sheet = qobject_cast<StudioSheet*>(window());
    if (sheet == nullptr || !sheet->isVisible())
        return;
    updateGeometry();
    if (QLayout* layout = sheet->layout())
        layout->invalidate();
    sheet->resize(sheet->width(), sheet->sizeHint().height());
}

void HowItWorksSheet::dismiss()
{
    // Ends the sheet it is shown in, as Escape does.
    if (auto* sheet = qobject_cast<StudioSheet*>(window()))
        sheet->finish();
    emit dismissed();
}

}  // namespace rirazovar
