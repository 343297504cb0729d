#pragma once
// A popover of the sidebar: a panel in a pop-up window of its own, under the button it belongs to,
// for as long as its owner's flag is true. A press outside closes it; a press on its own button closes
// it too, and is not handed on to that button as a press that would open it again. Closing tells the
// owner, which sets its flag back to false.
#include <QAbstractButton>
#include <QFrame>
#include <QPointer>

#include "app/studio/button_look.h"

namespace rirazovar {

class SidebarPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int gap = 4;  // between the button and the panel

    // A panel `width` points wide for the button; it deletes itself once closed.
    SidebarPopover(QAbstractButton& anchor, int width);

    // Shows the panel under its button, centred on it, within the button's screen.
    void open();

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QAbstractButton> anchor_;
    bool told_ = false;
};

// A row of a popover's list: no frame of its own, a faint card under the pointer and while it has the
// keyboard focus; a press anywhere on it counts.
class PopoverRow : public ContentButton {
public:
    explicit PopoverRow(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace rirazovar
