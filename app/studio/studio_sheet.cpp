#include "app/studio/studio_sheet.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/look/studio_palette.h"
#include "app/studio/studio_views.h"

namespace rirazovar {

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
    if (content_)
        layout()->addWidget(content_);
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
}

void StudioSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeCorner();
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
