#pragma once
// A sheet of the studio window: a window-modal dialog over the window, on the studio's paper, tinted
// with its ink, holding one view. A sheet that is not dismissible ignores Escape and the window's close
// button: only its own controls end it, through finish().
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

    // Ends the sheet from its own controls (a Close, Done or Cancel button), dismissible or not.
    void finish();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool dismissible_;
    bool finishing_ = false;
    QWidget* content_ = nullptr;
};

}  // namespace rirazovar
