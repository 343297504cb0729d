#pragma once
// What a finished poster costs as a print, in one scrolling sheet: the printed and the framed poster
// with their starting prices and what each holds, the promises of every print, every print size of the
// shop with its prices, each drawn to scale beside a person of 1.70 m, and what the application gives
// for nothing. Every price is the shop catalogue's at the moment the sheet is made; the sheet keeps no
// state, changes nothing and talks to no service. Made for a StudioSheet: "Close" ends the sheet it is
// in, as Escape does.
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/print/packages.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace rirazovar {

class StudioBadge;

class PricingSheet : public QWidget {
    Q_OBJECT
public:
    // The everyday size of a package and its price.
    struct Everyday {
        std::string size;
        std::int64_t cents = 0;

        friend bool operator==(const Everyday&, const Everyday&) = default;
    };
    // One package's block.
    struct Row {
        Package package;
        std::int64_t from = 0;                // the package's lowest price
        std::optional<std::string> smallest;  // the size of that price
        std::optional<Everyday> everyday;     // only when it is not the smallest and has a price

        friend bool operator==(const Row&, const Row&) = default;
    };
    // One price column of the grid of sizes: its heading and the frame whose prices it shows.
    struct FrameColumn {
        QString title;
        std::string frame;

        friend bool operator==(const FrameColumn&, const FrameColumn&) = default;
    };

    // One block of the sheet as it shows.
    struct Block {
        QWidget* widget = nullptr;
        QLabel* title = nullptr;
        StudioBadge* badge = nullptr;  // none without one
        QLabel* price = nullptr;
        std::vector<QLabel*> lines;
        std::vector<QWidget*> checks;
    };

    static constexpr int sheetWidth = 620;
    static constexpr int sheetHeight = 640;
    static constexpr int horizontalPadding = 28;
    static constexpr int contentSpacing = 24;
    static constexpr int partSpacing = 12;
    static constexpr int blockSpacing = 6;
    static constexpr int checkSpacing = 6;
    static constexpr int highlightHorizontalPadding = 12;
    static constexpr int highlightVerticalPadding = 10;
    static constexpr double highlightCornerRadius = 10;
    static constexpr int gridColumnSpacing = 28;
    static constexpr int gridRowSpacing = 6;
    static constexpr int drawingHeight = 44;

    // The printed and the framed package's blocks, in this order, with the everyday size of the
    // catalogue; a package without a price is left out.
    [[nodiscard]] static std::vector<Row> rows();
    // A print package's lowest price over the region's sizes (the first size of that price in the
    // region's order), and the everyday size's price when that is another size and has one. None when no
    // size of the region has a price for the package.
    [[nodiscard]] static std::optional<Row> row(Package package, const std::string& everyday);
    // The lowest print price of a size over the package's frames: "none" for the printed poster (when
    // the catalogue lists it), every other frame for the framed one. None without any.
    [[nodiscard]] static std::optional<std::int64_t> lowestPrice(Package package, std::string_view size);
    // The frames whose prices a package may take.
    [[nodiscard]] static std::vector<std::string> frames(Package package);
    // "No frame" for "none" when the catalogue lists it; then one "Framed" column for the first frame
    // when every frame costs the same at every size, else one column per frame under its name.
    [[nodiscard]] static std::vector<FrameColumn> frameColumns();
    // A block's price: "from" and the lowest price, with the smallest size's label.
    [[nodiscard]] static QString priceText(const Row& row);
    // "Smallest size …" beside the everyday size's price; none without an everyday size.
    [[nodiscard]] static std::optional<QString> everydayLine(const Row& row);
    // The width of a size's drawing in the grid: its world's proportion at the drawing's height, to the
    // nearest whole point (halves away from zero).
    [[nodiscard]] static int drawingWidth(QSizeF world);

    explicit PricingSheet(QWidget* parent = nullptr);

    // One block for each row, in order.
    [[nodiscard]] const std::vector<Block>& packageBlocks() const { return packageBlocks_; }
    // The promises under the package blocks.
    [[nodiscard]] const std::vector<QWidget*>& promises() const { return promises_; }
    [[nodiscard]] const Block& appBlock() const { return appBlock_; }
    // The grid of sizes: the heading row, then one row per print size; the size cell first, then one
    // price per frame column.
    [[nodiscard]] QGridLayout& grid() const { return *grid_; }
    [[nodiscard]] QPushButton& closeButton() const { return *close_; }

signals:
    // Close was pressed; the sheet it is in has been ended.
    void dismissed();

private:
    class Content;

    void dismiss();

    std::vector<Block> packageBlocks_;
    std::vector<QWidget*> promises_;
    Block appBlock_;
    QGridLayout* grid_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace rirazovar
