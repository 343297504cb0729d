#pragma once
// The small indeterminate progress spinner: twelve spokes around a centre, the brightest one turning
// once a second, drawn in the widget's text colour. It turns only while it is shown.
#include <QTimer>
#include <QWidget>

namespace rirazovar {

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 16;  // the small control size
    static constexpr int spokes = 12;

    explicit BusySpinner(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

}  // namespace rirazovar
