#include "app/look/readable_width.h"

#include <QHBoxLayout>
#include <QWidget>

namespace rirazovar {

QWidget* readableWidth(QWidget* view, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    view->setParent(frame);
    view->setMaximumWidth(readableWidthLimit);
    row->addWidget(view, 1);
    // The rest of a wider place stays empty after it; a narrower one takes all of it.
    row->addStretch(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(view->sizePolicy().hasHeightForWidth());
    frame->setSizePolicy(policy);
    return frame;
}

QSize wrappedMinimumSize(const QWidget& view, QSize least)
{
    if (!view.hasHeightForWidth() || view.width() <= least.width())
        return least;
    return {least.width(), view.heightForWidth(view.width())};
}

}  // namespace rirazovar
