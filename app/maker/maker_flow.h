#pragma once
// The wrapping row of the maker's pages (suggested words and numbers, suggested captions): items at their
// preferred sizes from the left, a new line whenever the next item would pass the right edge. The first
// item of a line never wraps, so an item wider than the whole width has a line of its own and overflows.
// Items sit on the top edge of their line; the same spacing lies between items and between lines;
// nothing is centred or stretched. Its height follows the width it is given.
#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>
#include <span>
#include <vector>

namespace rirazovar {

class MakerFlow : public QLayout {
    Q_OBJECT
public:
    struct Arrangement {
        std::vector<QRect> frames;  // one per item, from the top-left corner of the area
        QSize size;                 // the width offered (or, without one, the widest line) and the height
    };
    // Items of the sizes in order, in an area `width` wide; without a width every item goes on one line.
    [[nodiscard]] static Arrangement arrange(std::span<const QSize> sizes, std::optional<int> width, int spacing);

    // No margins of its own.
    explicit MakerFlow(int spacing, QWidget* parent = nullptr);
    ~MakerFlow() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    [[nodiscard]] Qt::Orientations expandingDirections() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // Every item on one line.
    [[nodiscard]] QSize sizeHint() const override;
    // As wide as the widest item, and as high as the items are at that width.
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The items that take part: hidden widgets do not.
    [[nodiscard]] std::vector<QLayoutItem*> shownItems() const;
    [[nodiscard]] Arrangement arranged(std::optional<int> width) const;

    QList<QLayoutItem*> items_;
};

}  // namespace rirazovar
