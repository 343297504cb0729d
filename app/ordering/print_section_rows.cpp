#include "app/ordering/print_section_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <utility>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/ordering/order_text.h"
#include "app/ordering/print_order_panel.h"
#include "app/studio/quiet_link.h"

namespace rirazovar {

namespace {

constexpr double chevronHalfWidth = 3.5;
constexpr double chevronHeight = 2.5;

}  // namespace

// --- The package header ---

PackageHeader::PackageHeader(PrintOrderPanel& panel, QWidget* link, QWidget* parent)
    : QWidget(parent), panel_(panel), title_(new StudioLabel(this)),
      size_(orderText(QString(), PlatformText::callout(), StudioPalette::secondaryInk, this))
{
    setObjectName(QStringLiteral("packageHeader"));
    title_->setObjectName(QStringLiteral("packageTitle"));
    title_->setHeading(true);
    size_->setObjectName(QStringLiteral("packageSize"));
    size_->setWordWrap(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // The texts stand on one line with the link's text, which its padding lifts above its own bottom.
    auto* texts = new QHBoxLayout;
    texts->setContentsMargins(0, 0, 0, link != nullptr ? QuietLink::verticalPadding : 0);
    texts->setSpacing(spacing);
    texts->addWidget(title_, 1, Qt::AlignBottom);
    texts->addWidget(size_, 0, Qt::AlignBottom);
    row->addLayout(texts, 1);
    if (link != nullptr) {
        link->setParent(this);
        row->addWidget(link, 0, Qt::AlignBottom);
    }
    connect(&panel_, &PrintOrderPanel::printChanged, this, &PackageHeader::follow);
    follow();
}

void PackageHeader::follow()
{
    title_->setText({{panel_.packageTitle(), StudioFont::studioSmallTitle(), StudioPalette::headlineInk}});
    size_->setText(panel_.sizeLabel());
}

// --- The stepper ---

CopiesStepper::CopiesStepper(QWidget* parent) : QSpinBox(parent)
{
    // Only the two halves show; the number stands beside the stepper.
    lineEdit()->hide();
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::StrongFocus);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QSpinBox::valueChanged, this, qOverload<>(&QWidget::update));
    repaintOnAppearance(this);
}

CopiesStepper::Half CopiesStepper::halfAt(const QPoint& point) const
{
    if (!rect().contains(point))
        return Half::none;
    return point.y() < height() / 2 ? Half::up : Half::down;
}

void CopiesStepper::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    pressed_ = halfAt(event->position().toPoint());
    update();
    event->accept();
}

void CopiesStepper::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void CopiesStepper::mouseReleaseEvent(QMouseEvent* event)
{
    const Half pressed = std::exchange(pressed_, Half::none);
    // A press counts where it is let go on the half it began on.
    if (pressed != Half::none && halfAt(event->position().toPoint()) == pressed)
        stepBy(pressed == Half::up ? 1 : -1);
    update();
    event->accept();
}

void CopiesStepper::wheelEvent(QWheelEvent* event) { event->ignore(); }

void CopiesStepper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.setBrush(StudioPalette::card.resolved());
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    const double middle = height() / 2.0;
    const auto paintHalf = [&](Half half, bool available) {
        const QRectF area = half == Half::up ? QRectF(box.left(), box.top(), box.width(), middle - box.top())
                                             : QRectF(box.left(), middle, box.width(), box.bottom() - middle);
        if (pressed_ == half && available) {
            QPainterPath clip;
            clip.addRoundedRect(box, cornerRadius, cornerRadius);
            painter.save();
            painter.setClipPath(clip);
            painter.fillRect(area, StudioPalette::quaternaryFill.resolved());
            painter.restore();
        }
        const QPointF centre = area.center();
        const double tip = half == Half::up ? -chevronHeight / 2 : chevronHeight / 2;
        QPainterPath chevron;
        chevron.moveTo(centre.x() - chevronHalfWidth, centre.y() - tip);
        chevron.lineTo(centre.x(), centre.y() + tip);
        chevron.lineTo(centre.x() + chevronHalfWidth, centre.y() - tip);
        const bool enabled = isEnabled() && available;
        painter.setPen(QPen((enabled ? StudioPalette::ink : StudioPalette::disabledInk).resolved(), 1.5, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chevron);
    };
    paintHalf(Half::up, value() < maximum());
    paintHalf(Half::down, value() > minimum());
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.drawLine(QPointF(box.left() + 3, middle), QPointF(box.right() - 3, middle));
    paintKeyboardFocus(painter, *this, box, cornerRadius);
}

// --- The copies row ---

CopiesRow::CopiesRow(PrintOrderPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), count_(orderText(QString(), PlatformText::callout(), std::nullopt, this)),
      stepper_(new CopiesStepper(this))
{
    setObjectName(QStringLiteral("copiesRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    const QString copies = ui::localized("Copies");
    row->addWidget(orderText(copies, PlatformText::callout(), std::nullopt, this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    count_->setObjectName(QStringLiteral("copies"));
    count_->setWordWrap(false);
    // Read out with the stepper, which says the number as its value.
    count_->setAccessibleName(QString());
    row->addWidget(count_, 0, Qt::AlignVCenter);
    stepper_->setObjectName(QStringLiteral("copiesStepper"));
    stepper_->setRange(PrintOrderPanel::fewestCopies, PrintOrderPanel::mostCopies);
    stepper_->setSingleStep(1);
    stepper_->setAccessibleName(copies);
    row->addWidget(stepper_, 0, Qt::AlignVCenter);
    connect(stepper_, &QSpinBox::valueChanged, &panel_, &PrintOrderPanel::setCopies);
    connect(&panel_, &PrintOrderPanel::copiesChanged, this, &CopiesRow::follow);
    follow();
}

void CopiesRow::follow()
{
    count_->setText(QString::number(panel_.copies()));
    if (stepper_->value() != panel_.copies())
        stepper_->setValue(panel_.copies());
}

}  // namespace rirazovar
