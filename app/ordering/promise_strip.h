#pragma once
// "Our promises": the print order's two promises (where it is delivered, what goes to the print partner),
// each an icon, a title and a line, in as many columns of at least 210 points as fit.
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace rirazovar {

class PromiseStrip : public QWidget {
    Q_OBJECT
public:
    struct Item {
        std::string symbol;             // its icon's name
        QString title;
        QString text;                   // the line under the title
        std::optional<QString> spoken;  // read out in place of `text`

        friend bool operator==(const Item&, const Item&) = default;
    };

    static constexpr int minimumColumn = 210;
    static constexpr int columnSpacing = 16;
    static constexpr int rowSpacing = 12;

    // The promises, localised, with the delivery countries as the catalogue lists them now.
    [[nodiscard]] static std::vector<Item> items();
    // How many columns a width holds: as many of at least 210 points, 16 apart, as fit; one at least.
    [[nodiscard]] static int columns(int width);

    explicit PromiseStrip(QWidget* parent = nullptr);

    // One per item, each read out as its title and its line.
    [[nodiscard]] const std::vector<QWidget*>& cells() const { return cells_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // Two columns side by side.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Each cell's frame at the width, in item order.
    [[nodiscard]] std::vector<QRect> frames(int width) const;

    std::vector<QWidget*> cells_;
};

}  // namespace rirazovar
