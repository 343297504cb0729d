#pragma once
// The page inside a scrolling area whose texts wrap: as tall as its texts need at the width it is
// given, where Qt would reserve the height they take at their narrowest, so that it scrolls only as far
// as there is something to see.
#include <QWidget>

namespace rirazovar {

class WrappedPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace rirazovar
