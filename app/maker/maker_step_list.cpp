#include "app/maker/maker_step_list.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/maker/maker_section_label.h"

namespace rirazovar {

namespace {

constexpr int rowInset = 12;    // left and right of the row's label
constexpr int rowPadding = 8;   // above and below it
constexpr int badgeWidth = 18;
constexpr int badgeGap = 10;

const StudioFont& stepNumberFont()
{
    static const StudioFont font = StudioFont::fraunces(15, 600, false);
    return font;
}

}  // namespace

MakerStepRow::State MakerStepRow::stateOf(MakerStep step, MakerStep current, MakerStep reached)
{
    State state;
    state.current = step == current;
    state.reachable = reached >= step && !state.current;
    state.done = state.reachable && (step < reached || step < current);
    return state;
}

QString MakerStepRow::valueText(const State& state)
{
    if (state.current)
        return ui::localized("current");
    if (state.done)
        return ui::localized("done");
    return ui::localized("ahead");
}

MakerStepRow::MakerStepRow(MakerStep step, MakerStepList& list) : QAbstractButton(&list), step_(step), list_(list)
{
    setText(QString::fromStdString(step.title()));
    setAccessibleName(text());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { list_.rowClicked(step_); });
}

void MakerStepRow::setState(const State& state)
{
    state_ = state;
    // Only a reachable row takes hits.
    setEnabled(state.reachable);
    setAccessibleDescription(valueText(state));
    update();
}

bool MakerStepRow::isUnderlined() const { return state_.reachable && list_.hovered() == step_; }

QFont MakerStepRow::titleFont() const
{
    QFont font = PlatformText::sized(PlatformText::body(), 13);
    font.setWeight(state_.current ? QFont::DemiBold : QFont::Normal);
    font.setUnderline(isUnderlined());
    return font;
}

QSize MakerStepRow::sizeHint() const
{
    const double numberHeight = stepNumberFont().ascent() + stepNumberFont().descent();
    const int line = std::max(QFontMetrics(titleFont()).height(), static_cast<int>(std::ceil(numberHeight)));
    return {MakerStepList::columnWidth - 2 * rowInset, line + 2 * rowPadding};
}

void MakerStepRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    if (state_.current) {
        QPainterPath wash;
        wash.addRoundedRect(area, 6, 6);
        painter.fillPath(wash, StudioPalette::coralWash.resolved());
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(0, 6, 3, area.height() - 12), 1.5, 1.5);
        painter.fillPath(capsule, StudioPalette::coral.resolved());
    }

    // The badge: a check mark once done, else the step's number.
    const QRectF badge(rowInset, 0, badgeWidth, area.height());
    if (state_.done) {
        const QPixmap mark =
            SystemImage::pixmap("checkmark", 10, StudioPalette::coral.resolved(), devicePixelRatioF());
        const QSizeF size = mark.deviceIndependentSize();
        painter.drawPixmap(QPointF(badge.center().x() - size.width() / 2, badge.center().y() - size.height() / 2),
                           mark);
    } else {
        const auto number = stepNumberFont().outline(QString::number(step_.rawValue()));
        const double baseline = badge.center().y() + (stepNumberFont().ascent() - stepNumberFont().descent()) / 2;
        const QColor colour = (state_.current ? StudioPalette::coral : StudioPalette::tertiaryInk).resolved();
        painter.fillPath(number.path.translated(badge.center().x() - number.advance / 2, baseline), colour);
    }

    // The title.
    AdaptiveColour colour = StudioPalette::tertiaryInk;
    if (state_.current)
        colour = StudioPalette::ink;
    else if (state_.reachable)
        colour = list_.hovered() == step_ ? StudioPalette::coralInk : StudioPalette::secondaryInk;
    painter.setFont(titleFont());
    painter.setPen(colour.resolved());
    const QRectF title(badge.right() + badgeGap, 0, area.width() - badge.right() - badgeGap - rowInset, area.height());
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(title.width())));

    paintKeyboardFocus(painter, *this, area, 6);
}

void MakerStepRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (state_.reachable)
        list_.setHovered(step_);
    else if (list_.hovered() == step_)
        list_.setHovered(std::nullopt);
}

void MakerStepRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (list_.hovered() == step_)
        list_.setHovered(std::nullopt);
}

MakerStepList::MakerStepList(MakerStep current, MakerStep reached, Select select, QWidget* parent)
    : QWidget(parent), current_(current), reached_(reached), select_(std::move(select))
{
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAccessibleName(ui::localized("Steps"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 28, 12, 0);
    column->setSpacing(2);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(14, 0, 14, 8);
    headerLayout->addWidget(sectionLabelView(ui::localized("Make"), header));
    column->addWidget(header);

    for (std::size_t index = 0; index < MakerStep::all().size(); ++index) {
        rows_[index] = new MakerStepRow(MakerStep::all()[index], *this);
        column->addWidget(rows_[index]);
    }
    column->addStretch(1);
    setSteps(current, reached);
    repaintOnAppearance(this);
}

void MakerStepList::setSteps(MakerStep current, MakerStep reached)
{
    current_ = current;
    reached_ = reached;
    for (MakerStepRow* row : rows_) {
        row->setState(MakerStepRow::stateOf(row->step(), current, reached));
        if (!row->state().reachable && hovered_ == row->step())
            hovered_.reset();
    }
}

void MakerStepList::setHovered(std::optional<MakerStep> step)
{
    if (hovered_ == step)
        return;
    hovered_ = step;
    for (MakerStepRow* row : rows_)
        row->update();
}

MakerStepRow& MakerStepList::row(MakerStep step) const { return *rows_[static_cast<std::size_t>(step.rawValue() - 1)]; }

void MakerStepList::rowClicked(MakerStep step)
{
    if (row(step).state().reachable && select_)
        select_(step);
}

void MakerStepList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::card.resolved());
}

}  // namespace rirazovar
