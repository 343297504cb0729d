#pragma once
// The one view that shows an image file of a project (a mosaic crop, a preview, a thumbnail) without
// ever making the window wait: a faint fill at once, the image as soon as it is read. Images come from
// the process-wide project image cache, so one that any view has shown before is drawn on the first
// paint; a file is read on a worker and the result comes back to the view, or to nothing if the view
// has gone meanwhile. A missing or unreadable file (or no file at all) leaves the fill alone.
#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "app/look/studio_palette.h"

namespace rirazovar {

class ProjectImage : public QWidget {
    Q_OBJECT
public:
    // Fit shows the whole image inside the frame; fill covers the frame, cropping what lies outside.
    enum class ContentMode { fit, fill };

    static constexpr AdaptiveColour fillColour = StudioPalette::quaternaryFill;

    // Where the image is drawn in the frame: scaled to it keeping its aspect ratio, centred.
    [[nodiscard]] static QRectF imageRect(QSizeF image, const QRectF& frame, ContentMode mode);

    ProjectImage(std::optional<std::filesystem::path> file, ContentMode mode, QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<std::filesystem::path>& file() const { return file_; }
    // Another file: an image the cache holds is shown at once; otherwise the image shown so far stays
    // until the new one is read (or found missing).
    void setFile(std::optional<std::filesystem::path> file);
    [[nodiscard]] ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode mode);
    // The frame's corners rounded with this radius (points), fill and image alike; 0 (the default)
    // keeps them square.
    [[nodiscard]] double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    // What the view draws now: the image it loaded, else the cache's for its file.
    [[nodiscard]] std::optional<QImage> shownImage() const;
    // True from the start of a load until its answer has come back to the view.
    [[nodiscard]] bool isLoading() const { return loading_; }

signals:
    // A load came back, with an image or without one.
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void finishLoad();

    std::optional<std::filesystem::path> file_;
    ContentMode mode_;
    double cornerRadius_ = 0;
    std::optional<QImage> image_;
    bool loading_ = false;
    QFutureWatcher<std::optional<QImage>> watcher_;
    // The image scaled for the last paint, so that repainting does not scale it again.
    QPixmap scaled_;
    qint64 scaledKey_ = 0;
};

}  // namespace rirazovar
