#pragma once
// The small bar over the poster's bottom-leading corner: zoom out, the level in percent, zoom in, and
// the whole poster again, each with its shortcut (Ctrl+−, Ctrl+= or Ctrl++, Ctrl+0) while the bar shows.
#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

namespace rirazovar {

class CanvasZoom;

class ZoomBar : public QWidget {
    Q_OBJECT
public:
    // Each press zooms in or out by this factor.
    static constexpr double step = 1.5;

    explicit ZoomBar(CanvasZoom& zoom, QWidget* parent = nullptr);

    // The level as a percentage without fraction digits in the user's locale ("150%", "150 %").
    [[nodiscard]] static QString levelText(double level);

    [[nodiscard]] QAction& zoomOutAction() const { return *zoomOut_; }
    [[nodiscard]] QAction& zoomInAction() const { return *zoomIn_; }
    [[nodiscard]] QAction& fitAction() const { return *fit_; }
    [[nodiscard]] QToolButton& zoomOutButton() const { return *zoomOutButton_; }
    [[nodiscard]] QToolButton& zoomInButton() const { return *zoomInButton_; }
    [[nodiscard]] QToolButton& fitButton() const { return *fitButton_; }
    [[nodiscard]] QLabel& levelLabel() const { return *level_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    CanvasZoom& zoom_;
    QAction* zoomOut_;
    QAction* zoomIn_;
    QAction* fit_;
    QToolButton* zoomOutButton_;
    QToolButton* zoomInButton_;
    QToolButton* fitButton_;
    QLabel* level_;
};

}  // namespace rirazovar
