#pragma once
// A sheet of the studio window: a window-modal dialog over the window, on the studio's paper, tinted
// with its ink, holding one view. A sheet that is not dismissible ignores Escape and the window's close
// button: only its own controls end it, through finish(). At its top trailing corner it carries what the
// studio's views make for every sheet (the way to the feedback form, in the application), since the
// window under it takes no clicks while it is up. The corner lies over the view's own empty top room
// where it can; where a control or a label's text of the view would lie under it, the view goes down
// just far enough that none does, so that every control takes its clicks and no text is cut.
#include <QDialog>

namespace rirazovar {

class StudioSheet : public QDialog {
    Q_OBJECT
public:
    StudioSheet(QWidget& over, bool dismissible);

    [[nodiscard]] bool isDismissible() const { return dismissible_; }
    // The view the sheet shows; the sheet owns it.
    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return content_; }
    // What the sheet carries at its top trailing corner; none when the studio's views make nothing there.
    [[nodiscard]] QWidget* corner() const { return corner_; }

    // Ends the sheet from its own controls (a Close, Done or Cancel button), dismissible or not.
    void finish();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCorner();
    // Lowers the view as far as its controls and texts under the corner need, once its layout has placed them.
    void clearCorner();
    void clearCornerLater();

    bool dismissible_;
    bool finishing_ = false;
    bool clearing_ = false;
    int drop_ = 0;  // how far the view stands below the sheet's top, to keep its controls from the corner
    QWidget* content_ = nullptr;
    QWidget* corner_ = nullptr;
};

}  // namespace rirazovar
