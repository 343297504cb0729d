#include "app/studio/drawer/thumbnail_button.h"

#include "app/studio/drawer/project_image.h"
#include "app/studio/photo_file.h"

namespace rirazovar {

ThumbnailButton::ThumbnailButton(const ProjectStore& store, std::string id, QWidget* parent)
    : QAbstractButton(parent),
      id_(std::move(id)),
      image_(new ProjectImage(photoFile(store, PhotoFile::thumb, id_), ProjectImage::ContentMode::fill, this))
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    image_->setCornerRadius(cornerRadius);
    // The button takes the clicks; what lies over the image (a badge, a remove button) is its own.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThumbnailButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    image_->setGeometry(rect());
}

void ThumbnailButton::paintEvent(QPaintEvent*)
{
    // The thumbnail draws the whole button.
}

}  // namespace rirazovar
