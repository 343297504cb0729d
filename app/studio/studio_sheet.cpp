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

// The first place along one edge of the sheet, from `place` on towards the left (`leftwards`) or the
// right, where nothing taken lies under it; none when that edge of the sheet holds no such place. Each
// step jumps past what lay under the place, so the search ends after at most one step for each.
std::optional<QPoint> freeAlongEdge(const std::vector<QRect>& taken, QRect place, bool leftwards, int sheetWidth)
{
    while (place.left() >= 0 && place.right() < sheetWidth) {
        bool free = true;
        int next = place.left();
        for (const QRect& area : taken) {
            if (!area.intersects(place))
                continue;
            free = false;
            next = leftwards ? std::min(next, area.left() - place.width()) : std::max(next, area.right() + 1);
        }
        if (free)
            return place.topLeft();
        place.moveLeft(next);
    }
    return std::nullopt;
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
    if (content_) {
        layout()->addWidget(content_);
        content_->installEventFilter(this);
    }
    // Over the content, which is drawn after it otherwise; placed again once the content's layout has run.
    placeCorner();
}

QPoint StudioSheet::cornerPlace() const
{
    const QSize size = corner_->size();
    const QRect topTrailing(QPoint(width() - size.width(), 0), size);
    if (content_ == nullptr)
        return topTrailing.topLeft();
    std::vector<QRect> taken;
    collectControls(*content_, *content_, taken);
    for (QRect& area : taken)
        area.translate(content_->pos());
    // The top trailing corner, where the window's header carries the pill, then along the top towards the
    // leading edge; failing that, along the bottom from the leading corner, away from the sheet's own
    // buttons, which end it at the trailing side. A sheet whose edges are full keeps it in the corner.
    if (const auto place = freeAlongEdge(taken, topTrailing, true, width()))
        return *place;
    if (const auto place = freeAlongEdge(taken, QRect(QPoint(0, height() - size.height()), size), false, width()))
        return *place;
    return topTrailing.topLeft();
}

void StudioSheet::placeCorner()
{
    placing_ = false;
    if (corner_ == nullptr)
        return;
    corner_->resize(corner_->sizeHint());
    corner_->move(cornerPlace());
    corner_->raise();
}

void StudioSheet::placeCornerLater()
{
    // Once the layouts have placed the view's controls for what changed.
    if (placing_ || corner_ == nullptr)
        return;
    placing_ = true;
    QMetaObject::invokeMethod(this, &StudioSheet::placeCorner, Qt::QueuedConnection);
}

void StudioSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeCorner();
}

void StudioSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The view's controls are placed now: the corner takes its place before the sheet first comes on screen.
    placeCorner();
}

bool StudioSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        placeCornerLater();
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
