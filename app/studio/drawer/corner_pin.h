#pragma once
// Keeps a small widget laid over a thumbnail (its parent) in the thumbnail's top-trailing corner, as
// the thumbnail changes size or direction.
#include <QObject>

class QWidget;

namespace rirazovar {

class CornerPin : public QObject {
    Q_OBJECT
public:
    // Places the widget now and whenever its parent is resized or turns direction; owned by the widget.
    // A widget without a parent is left to its caller.
    explicit CornerPin(QWidget& pinned);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget& pinned_;
};

}  // namespace rirazovar
