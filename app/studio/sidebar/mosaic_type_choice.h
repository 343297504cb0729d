#pragma once
// How the photos fill the poster's shape, the content of the "Vizuvo type" block: two choice tiles,
// "Filled shape" (the layout's grid 2) and "Open grid" (any other grid, or none), and a line that
// explains the type in use. Pressing a tile, the chosen one too, sends "mosaic-style" with its id.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "engine/core/json.h"

namespace rirazovar {

class StudioSession;

class MosaicTypeChoice : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int minimumTileHeight = 28;
    // The layout's grid of the filled shape.
    static constexpr std::int64_t filledGrid = 2;

    explicit MosaicTypeChoice(StudioSession& session, QWidget* parent = nullptr);

    // Whether the layout fills the shape (its "grid" is the whole number 2).
    [[nodiscard]] static bool fillsShape(const JSON& layout);
    // The line under the tiles.
    [[nodiscard]] static QString explanation(bool filled);

    [[nodiscard]] QPushButton& filled() const { return *filled_; }
    [[nodiscard]] QPushButton& open() const { return *open_; }
    [[nodiscard]] QLabel& explanationLabel() const { return *explanation_; }

private:
    void follow();

    StudioSession& session_;
    QPushButton* filled_;
    QPushButton* open_;
    QLabel* explanation_;
};

}  // namespace rirazovar
