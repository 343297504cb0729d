#include "app/storefront/wrapped_page.h"

#include <QResizeEvent>

#include "app/look/readable_width.h"

namespace rirazovar {

QSize WrappedPage::minimumSizeHint() const { return wrappedMinimumSize(*this, QWidget::minimumSizeHint()); }

void WrappedPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Another width, another height of the wrapped texts.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

}  // namespace rirazovar
