#pragma once
// A button whose whole face is a photo's thumbnail: the photo's data/thumbs/<id>.jpg filling it, its
// corners rounded. What pressing it does is its owner's.
#include <QAbstractButton>
#include <string>

namespace rirazovar {

class ProjectImage;
class ProjectStore;

class ThumbnailButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 6;

    ThumbnailButton(const ProjectStore& store, std::string id, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& photoID() const { return id_; }
    [[nodiscard]] ProjectImage& image() const { return *image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string id_;
    ProjectImage* image_;
};

}  // namespace rirazovar
