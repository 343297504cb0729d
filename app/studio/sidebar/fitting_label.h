#pragma once
// One line of text that fits its width: it shrinks down to a smallest scale of its font (0.8: 80 % of
// its size) before it is cut with an ellipsis. Drawn centred in the palette's window text colour, so a
// choice button's look colours it.
#include <QString>
#include <QWidget>

namespace rirazovar {

class FittingLabel : public QWidget {
    Q_OBJECT
public:
    FittingLabel(QString text, double minimumScale, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return text_; }
    void setText(const QString& text);

    // How the text fits a width: the scale of the font it is drawn at, and the text shown.
    struct Fit {
        double scale = 1;
        QString text;
    };
    [[nodiscard]] Fit fit(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    double minimumScale_;
};

}  // namespace rirazovar
