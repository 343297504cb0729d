#pragma once
// One line of the poster's lettering as the studio previews it: the face the poster is set in (the
// engine's Font, with its weight and optical size, which a QFont cannot set) shaped into outlines, with
// letter spacing, on one line that shrinks to fit its width down to a smallest scale. Without a face a
// desktop font draws the text. The text is drawn in the palette's window text, so a button's look
// colours it.
#include <QFont>
#include <QPainterPath>
#include <QString>
#include <QStringView>
#include <QWidget>
#include <optional>

#include "engine/imaging/font.h"

namespace rirazovar {

// A face to draw in: the engine's font when there is one, else the desktop font.
struct LetteringFace {
    std::optional<Font> face;
    QFont fallback;

    // Above and below the baseline, in pixels.
    [[nodiscard]] double ascent() const;
    [[nodiscard]] double descent() const;
};

// The outline of the text in the face, on the baseline at 0 with y growing downward, with `tracking`
// pixels after every character but the last; `advance` receives its width.
[[nodiscard]] QPainterPath letteringOutline(const LetteringFace& face, QStringView text, double tracking,
                                            double* advance = nullptr);

class LetteringLine : public QWidget {
    Q_OBJECT
public:
    explicit LetteringLine(QWidget* parent = nullptr);

    void setFace(LetteringFace face);
    void setText(const QString& text);
    void setTracking(double pixels);
    // The smallest scale the text shrinks to before it is cut at the edge (1 never shrinks).
    void setMinimumScale(double scale);
    void setAlignment(Qt::Alignment alignment);

    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] double tracking() const { return tracking_; }
    [[nodiscard]] const LetteringFace& face() const { return face_; }
    // The width of the whole text at full size.
    [[nodiscard]] double naturalWidth() const { return advance_; }
    // The scale the text is drawn at in a width.
    [[nodiscard]] double scaleFor(double width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reshape();

    LetteringFace face_;
    QString text_;
    double tracking_ = 0;
    double minimumScale_ = 1;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QPainterPath path_;
    double advance_ = 0;
};

}  // namespace rirazovar
