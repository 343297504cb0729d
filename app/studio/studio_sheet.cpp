#include "app/studio/studio_sheet.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/studio/studio_views.h"

namespace rirazovar {

namespace {

// Whether a widget takes the pointer for itself: a button, a field, a slider, a choice, a scrolling area
// (which stands for everything it scrolls), or anything a click gives the keyboard to.
bool takesClicks(const QWidget& widget)
{
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr || qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           (widget.focusPolicy() & Qt::ClickFocus) != 0;
}

// Where a label draws its text, in its own coordinates; none for a widget that is no label. A label is
// often as wide as its sheet while its words end well before the corner.
std::optional<QRect> drawnText(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const StudioLabel*>(&widget))
        return label->textRect();
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label != nullptr && !label->text().isEmpty()) {
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        return label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    }
    return std::nullopt;
}

// The places shown inside `parent` that the corner must leave free, in the coordinates of `view`: its
// controls, and the texts of its labels, which the corner would cut.
void collectControls(const QWidget& parent, const QWidget& view, std::vector<QRect>& controls)
{
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->isHidden())
            continue;
        const QPoint origin = child->mapTo(&view, QPoint(0, 0));
        if (takesClicks(*child))
            controls.emplace_back(origin, child->size());
        else if (const auto text = drawnText(*child))
            controls.push_back(text->translated(origin));
        else
            collectControls(*child, view, controls);
    }
}

}  // namespace

StudioSheet::StudioSheet(QWidget& over, bool dismissible) : QDialog(&over), dismissible_(dismissible)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tintWithInk(*this);
    if (const auto& makeCorner = StudioViews::shared().sheetCorner) {
        corner_ = makeCorner(*this);
        corner_->setParent(this);
        placeCorner();
    }
}

void StudioSheet::setContent(QWidget* content)
{
    if (content_)
        content_->deleteLater();
    content_ = content;
    drop_ = 0;
    layout()->setContentsMargins(0, 0, 0, 0);
    if (content_) {
        layout()->addWidget(content_);
        content_->installEventFilter(this);
    }
    // Over the content, which is drawn after it otherwise.
    placeCorner();
}

void StudioSheet::placeCorner()
{
    if (corner_ == nullptr)
        return;
    corner_->resize(corner_->sizeHint());
    corner_->move(width() - corner_->width(), 0);
    corner_->raise();
    clearCornerLater();
}

void StudioSheet::clearCorner()
{
    clearing_ = false;
    if (corner_ == nullptr || content_ == nullptr)
        return;
    std::vector<QRect> controls;
    collectControls(*content_, *content_, controls);
    // A control or text across the corner's width clears it once the view's top stands as far below the sheet's
    // as the corner reaches below the control's top. The view only ever goes down while it is shown, so
    // that a layout that places its controls by the room it is given cannot send it up and down for ever.
    const QRect room = corner_->geometry();
    int drop = drop_;
    for (const QRect& control : controls) {
        const int left = content_->x() + control.left();
        if (left + control.width() > room.left() && left < room.right() + 1)
            drop = std::max(drop, room.bottom() + 1 - control.top());
    }
    if (drop == drop_)
        return;
    drop_ = drop;
    layout()->setContentsMargins(0, drop_, 0, 0);
    layout()->activate();
}

void StudioSheet::clearCornerLater()
{
    // Once the layouts have placed the view's controls for what changed.
    if (clearing_ || corner_ == nullptr)
        return;
    clearing_ = true;
    QMetaObject::invokeMethod(this, &StudioSheet::clearCorner, Qt::QueuedConnection);
}

void StudioSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeCorner();
}

void StudioSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The view's controls are placed now: it takes its place before the sheet first comes on screen.
    clearCorner();
}

bool StudioSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        clearCornerLater();
    return QDialog::eventFilter(watched, event);
}

void StudioSheet::finish()
{
    finishing_ = true;
    done(QDialog::Accepted);
    finishing_ = false;
}

void StudioSheet::reject()
{
    if (!dismissible_ && !finishing_)
        return;
    QDialog::reject();
}

void StudioSheet::closeEvent(QCloseEvent* event)
{
    if (!dismissible_ && !finishing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace rirazovar
