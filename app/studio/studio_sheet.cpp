#include "app/studio/studio_sheet.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/look/studio_palette.h"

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
}

void StudioSheet::setContent(QWidget* content)
{
    if (content_)
        content_->deleteLater();
    content_ = content;
    if (content_)
        layout()->addWidget(content_);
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
