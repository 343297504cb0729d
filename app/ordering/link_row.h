#pragma once
// The order form's rows of quiet links: side by side, 14 points apart, where they fit the width;
// otherwise one under the other without a gap. Hidden links take no room.
#include <QRect>
#include <QSize>
#include <optional>
#include <span>
#include <vector>

#include "app/maker/maker_flow.h"

namespace rirazovar {

class LinkRow : public MakerFlow {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 14;

    // The links' frames, from the top-left corner of an area `width` wide (all in a row without one).
    [[nodiscard]] static Arrangement arrangeLinks(std::span<const QSize> sizes, std::optional<int> width);

    explicit LinkRow(QWidget* parent = nullptr);

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    // As wide as the widest link: the column.
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    [[nodiscard]] std::vector<QLayoutItem*> shownLinks() const;
    [[nodiscard]] std::vector<QSize> sizes() const;
};

}  // namespace rirazovar
