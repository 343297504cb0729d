#pragma once
// Where the cards of the design ideas stand: every preview has one long edge, as large as lets the whole
// grid fit its area without scrolling, with the true proportions of portrait and landscape posters. A
// pure measure of the area, the designs' orientations and the grid's spacing.
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <vector>

#include "app/session/design_choice.h"

namespace rirazovar {

struct DesignGrid {
    struct Spacing {
        int columns = 3;           // cards per row, at least 1
        QSizeF gap{28, 16};        // between cards, between rows
        double ring = 6;           // between a preview and its selection ring
        double labelHeight = 38;   // under a preview: the space before the caption and the caption
    };

    // One row of cards: the designs' indices, and the height its previews share.
    struct Row {
        std::vector<std::int64_t> designs;
        double previewHeight = 0;
    };

    double columnWidthBeforeFit = 0;  // c
    double rowFactors = 0;            // S, the rows' heights in long edges
    double widthFit = 0;              // w
    double heightFit = 0;             // h
    double longEdge = 0;              // L, never under 60
    double columnWidth = 0;
    std::vector<Row> rows;
    QSizeF portraitPreview;
    QSizeF landscapePreview;
    // Each card's rectangle in the area, by design index; the grid is centred in the area both ways and
    // may stand out of it when the previews were held at their smallest.
    std::vector<QRectF> cards;

    static constexpr double smallestLongEdge = 60;

    // portrait[i]: whether design i is portrait.
    [[nodiscard]] static DesignGrid measure(QSizeF area, const std::vector<bool>& portrait, const Spacing& spacing,
                                            DesignChoice::Aspect aspect);

    // The height of a card of a row: its framed preview, then the caption's room.
    [[nodiscard]] double cardHeight(const Row& row, const Spacing& spacing) const;
    [[nodiscard]] QSizeF previewSize(bool portrait) const { return portrait ? portraitPreview : landscapePreview; }
};

}  // namespace rirazovar
