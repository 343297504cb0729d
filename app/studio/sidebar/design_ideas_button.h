#pragma once
// The card near the top of the settings sidebar that offers six designs made from the current poster:
// the six-tile mark, "Design ideas" over a line that says what they are, and a chevron. A press asks the
// session to open the design ideas. Disabled while an edit runs and while the project could not be read;
// then the card is dimmed and its outline stays quiet, but it keeps following the pointer, so the
// outline turns coral at once when the edit ends under a pointer at rest.
#include <QAbstractButton>
#include <QRectF>
#include <QStringList>

#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

class StudioSession;

class DesignIdeasButton : public HoverFollowing<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10;
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 10;
    static constexpr int spacing = 12;          // between the mark, the texts, the gap and the chevron
    static constexpr int minimumGap = 4;        // the least room between the texts and the chevron
    static constexpr QSize markSize{34, 24};
    static constexpr int chevronWidth = 8;
    static constexpr int subtitleLineLimit = 2;
    static constexpr double disabledOpacity = 0.55;

    struct Look {
        double opacity = 1;        // of the whole card
        AdaptiveColour outline;
        double outlineWidth = 1;   // drawn inside the edge
        AdaptiveColour chevron;
    };
    [[nodiscard]] static Look lookFor(bool enabled, bool hovering);

    explicit DesignIdeasButton(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] Look look() const { return lookFor(isEnabled(), isHovering()); }

    // The subtitle as it is shown on a card of that width: wrapped at most onto two lines, the second
    // cut short with an ellipsis when the text needs more.
    [[nodiscard]] QStringList subtitleLines(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where everything lies on a card of that width.
    struct Geometry {
        QRectF mark;
        QRectF title;
        QRectF subtitle;
        QStringList subtitleLines;
        QPointF chevronCentre;
        int height = 0;
    };
    [[nodiscard]] Geometry geometry(int width) const;
    [[nodiscard]] int textWidth(int width) const;
    void follow();
    // Whether the pointer is over the card now: a disabled widget is told of no mouse moves.
    void checkPointer();

    StudioSession& session_;
    QFont titleFont_;
    QFont subtitleFont_;
};

}  // namespace rirazovar
