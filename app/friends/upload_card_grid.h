#pragma once
// The uploads tab's scrolling grid of painted cards over a list model, one card per row: as many
// columns as fit, each at least a minimum width and a gap apart, sharing the width; every card as wide as
// its column and as tall as its kind makes a card of that width; a gap between rows and a margin around.
// Only the cards in view are painted, so a list of thousands costs what shows. A press and release on
// one enabled card (the model's flags) is a click; Return, Enter or Space on the current card activates
// it.
#include <QListView>
#include <QPainter>
#include <optional>

namespace rirazovar {

class UploadCardGrid : public QListView {
    Q_OBJECT
public:
    struct Columns {
        int minimumWidth = 0;
        int columnGap = 0;
        int rowGap = 0;
        int margin = 0;
    };

    explicit UploadCardGrid(Columns columns, QWidget* parent = nullptr);

    [[nodiscard]] const Columns& columns() const { return columns_; }
    [[nodiscard]] int columnCount() const { return columnCount_; }
    [[nodiscard]] int cardWidth() const { return cardWidth_; }
    // The card of a row in the viewport's coordinates: its cell without the gaps.
    [[nodiscard]] QRect cardRect(int row) const;
    // The row whose card lies under a point of the viewport; none in a gap or a margin.
    [[nodiscard]] std::optional<int> cardAt(const QPoint& position) const;
    // The pointer over the viewport; none while it is elsewhere.
    [[nodiscard]] const std::optional<QPoint>& pointer() const { return pointer_; }
    // The row of the card the left button went down on, while it is down.
    [[nodiscard]] const std::optional<int>& pressedRow() const { return pressed_; }
    // Whether the model lets the row be clicked.
    [[nodiscard]] bool isRowEnabled(int row) const;

signals:
    // A click on an enabled card, at a point of the viewport.
    void cardClicked(int row, QPoint position);
    void cardActivated(int row);

protected:
    // The height of a card of that width.
    [[nodiscard]] virtual int cardHeight(int width) const = 0;
    // Paints the row's card over its bounds; `keyboardFocus` when the keyboard is on it.
    virtual void paintCard(QPainter& painter, int row, const QRectF& bounds, bool keyboardFocus) = 0;
    // The pointer moved over the viewport or left it.
    virtual void pointerMoved() {}
    // Sizes the columns and cells for the viewport's width; a subclass calls it once it can tell a
    // card's height, and again when that changes.
    void relayOut();

    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class UploadCardDelegate;

    Columns columns_;
    int columnCount_ = 1;
    int cardWidth_ = 0;
    std::optional<QPoint> pointer_;
    std::optional<int> pressed_;
};

}  // namespace rirazovar
