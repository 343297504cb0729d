#pragma once
// The scrolling body of a sheet: as tall as its content, up to a maximum the sheet gives, and
// scrolling only beyond it, so that a short sheet shrinks around its content.
#include <QScrollArea>

namespace rirazovar {

class SheetScrollView : public QScrollArea {
    Q_OBJECT
public:
    // The content fills the width, at its own height for that width, with 2 points of space round it.
    // The view takes the content as a child.
    SheetScrollView(int maxHeight, QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] int maxHeight() const { return maxHeight_; }
    void setMaxHeight(int maxHeight);
    // The height of the content with its space round it, as last measured: 480 until the view is
    // first shown.
    [[nodiscard]] int contentHeight() const { return contentHeight_; }
    [[nodiscard]] QWidget* content() const { return content_; }
    // Whether the window round the view takes its size again whenever the view's height changes, so
    // that a sheet shrinks with its content rather than keep the room of its first guess.
    void setWindowFollows(bool follows) { windowFollows_ = follows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void measure();
    void frame();
    // Gives the window the size of its layouts, once they have taken the view's new height in.
    void fitWindow();

    int maxHeight_;
    int contentHeight_ = 480;
    QWidget* content_;
    QWidget* padded_;
    bool measuring_ = false;
    bool windowFollows_ = false;
};

}  // namespace rirazovar
