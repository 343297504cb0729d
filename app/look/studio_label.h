#pragma once
// Text in the studio's own fonts: runs of text, each in one font and colour, and the label that draws
// them as outlines, wrapped at spaces to its width. The runs are laid out only when the text or the
// width changes; a repaint fills the outlines it keeps in the colours of the appearance in use.
#include <QString>
#include <QWidget>
#include <vector>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

struct StyledRun {
    QString text;
    StudioFont font;
    AdaptiveColour colour;
    double tracking = 0;  // pixels after every character but the last
};
using StyledText = std::vector<StyledRun>;

// A two-colour headline: when the accent is not empty and ends the title, the title before it in
// Fraunces 600 upright in headline ink, then the accent in Fraunces 500 italic in coral; otherwise the
// whole title in Fraunces 600 upright in headline ink.
[[nodiscard]] StyledText studioHeadline(const QString& title, const QString& accent, double size);

class StudioLabel : public QWidget {
    Q_OBJECT
public:
    explicit StudioLabel(QWidget* parent = nullptr);
    explicit StudioLabel(StyledText text, QWidget* parent = nullptr);

    void setText(StyledText text);
    [[nodiscard]] const StyledText& text() const { return text_; }
    // The runs' texts together: what the label says to assistive technology.
    [[nodiscard]] QString plainText() const;

    // Where each line stands: left (the default), centred or right.
    void setAlignment(Qt::Alignment alignment);
    // Marks the label as a heading for assistive technology.
    void setHeading(bool heading);
    [[nodiscard]] bool isHeading() const { return heading_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // One line as wide as the text; at least the widest word.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The lines at the label's width now.
    [[nodiscard]] int lineCount() const { return lines_.count; }
    // Where the text is drawn at the label's width now, in its own coordinates: as far as its words
    // reach, which may be well short of the label's width. Empty without text.
    [[nodiscard]] QRect textRect() const;
    // How often the runs were shaped or broken into lines, for the checks that a repaint does neither.
    [[nodiscard]] int layoutCount() const { return layoutCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A stretch of text without a space, in one run, shaped once.
    struct Piece {
        QPainterPath path;
        double advance = 0;
        std::size_t run = 0;
        double gapBefore = 0;      // the spaces before it; a line may break there
        bool forcedBreak = false;  // a line break before it
    };
    struct Placed {
        std::size_t piece = 0;
        QPointF origin;
    };
    struct Lines {
        std::vector<Placed> placed;
        double height = 0;
        int count = 0;
    };

    void shape();
    [[nodiscard]] Lines breakLines(double width) const;
    void place();

    StyledText text_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool heading_ = false;
    std::vector<Piece> pieces_;
    Lines lines_;
    double placedWidth_ = -1;
    int layoutCount_ = 0;
    QSize naturalSize_{0, 0};  // one line as wide as the text, as tall as its lines
    double widestPiece_ = 0;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
};

}  // namespace rirazovar
