#pragma once
// A short word of praise ("Recommended", "Our recommendation") on a butter capsule: the caption font,
// semibold, in the dark ink, 7 points beside the text and 2 above and below, the same in the light and
// the dark appearance. Read out as its text.
#include <QString>
#include <QWidget>

namespace rirazovar {

class StudioBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 7;
    static constexpr int verticalPadding = 2;

    explicit StudioBadge(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace rirazovar
