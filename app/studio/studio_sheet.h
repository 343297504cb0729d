#pragma once
// A sheet of the studio window: a window-modal dialog over the window, on the studio's paper, tinted
// with its ink, holding one view. A sheet that is not dismissible ignores Escape and the window's close
// button: only its own controls end it, through finish(). Over its view it carries what the studio's
// views make for every sheet (the way to the feedback form, in the application), since the window under
// it takes no clicks while it is up. That corner piece takes a free place at the sheet's edge, where no
// control and no label's text of the view lies under it: the top trailing corner where it can, so that
// every control takes its clicks, no text is cut and the sheet keeps the size of its view.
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
    // What the sheet carries over its view; none when the studio's views make nothing for it.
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
    // Where the corner piece stands: the first free place of its edges, by the view's controls and texts.
    [[nodiscard]] QPoint cornerPlace() const;
    void placeCorner();
    // Once the view's layout has placed its controls.
    void placeCornerLater();

    bool dismissible_;
    bool finishing_ = false;
    bool placing_ = false;
    QWidget* content_ = nullptr;
    QWidget* corner_ = nullptr;
};

}  // namespace rirazovar
