#include "app/look/sheet_scroll_view.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace rirazovar {

SheetScrollView::SheetScrollView(int maxHeight, QWidget* content, QWidget* parent)
    : QScrollArea(parent), maxHeight_(std::max(0, maxHeight)), content_(content), padded_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    padded_->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(padded_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(content_);
    setWidget(padded_);
    // A content that changes its size asks its parent to lay it out again: measure then.
    padded_->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frame();
}

void SheetScrollView::setMaxHeight(int maxHeight)
{
    maxHeight_ = std::max(0, maxHeight);
    frame();
}

bool SheetScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == padded_ && event->type() == QEvent::LayoutRequest && isVisible()) {
        // After the layout has taken the request in.
        QMetaObject::invokeMethod(this, &SheetScrollView::measure, Qt::QueuedConnection);
    }
    return QScrollArea::eventFilter(watched, event);
}

void SheetScrollView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    measure();
}

bool SheetScrollView::viewportEvent(QEvent* event)
{
    // A new width (the view's, or the scroll bar coming or going) may change the content's height.
    if (event->type() == QEvent::Resize && isVisible())
        QMetaObject::invokeMethod(this, &SheetScrollView::measure, Qt::QueuedConnection);
    return QScrollArea::viewportEvent(event);
}

void SheetScrollView::measure()
{
    if (measuring_)
        return;
    measuring_ = true;
    // The content's ideal height at the width the view gives it (less the scroll bar while it shows).
    const int width = viewport()->width();
    padded_->layout()->activate();
    const int height = padded_->hasHeightForWidth() ? padded_->heightForWidth(width) : padded_->sizeHint().height();
    padded_->resize(width, height);
    contentHeight_ = height;
    frame();
    measuring_ = false;
}

void SheetScrollView::frame()
{
    const int height = std::min(maxHeight_, contentHeight_);
    if (height == minimumHeight() && height == maximumHeight())
        return;
    setFixedHeight(height);
    if (windowFollows_ && window() != this)
        QMetaObject::invokeMethod(this, &SheetScrollView::fitWindow, Qt::QueuedConnection);
}

void SheetScrollView::fitWindow()
{
    // A new height climbs the layouts one widget for each pass of the event loop, so the window's own
    // layout may still give the old size: bring each layout between the view and the window up to date
    // first, innermost first, or a sheet keeps the room of its first guess round its shrunken content.
    QWidget* top = window();
    if (top == this)
        return;
    for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (QLayout* layout = widget->layout())
            layout->activate();
        if (widget == top)
            break;
    }
    top->adjustSize();
}

}  // namespace rirazovar
