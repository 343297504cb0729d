#pragma once
// A horizontal divider: one point of hairline across the whole width.
#include <QWidget>

namespace rirazovar {

class StudioDivider : public QWidget {
    Q_OBJECT
public:
    explicit StudioDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rirazovar
