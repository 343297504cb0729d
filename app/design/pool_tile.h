#pragma once
// One photo in the grid of the Photos tab: a caption line with the photo's date and place over a square
// thumbnail that marks what the user must see at a glance (selected, under the keyboard cursor, a
// favourite, a friend's upload, not in the mosaic, being removed), and a small round button over the
// thumbnail's top-trailing corner that removes, restores or puts back the photo.
//
// A tile is a value the collection makes from the project's documents and the session's state; it holds
// no state of its own. It is painted into a cell of the grid (PoolTileGrid), not made a widget, so that a
// grid of thousands of photos costs only the tiles on screen. Whether the pointer is over it (hovering)
// is the grid's to know and is handed to look() and paint().
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/design/pool_item.h"

class QPainter;

namespace rirazovar {

struct PoolTile {
    // What the tile's button does to its photo, following the list the collection shows.
    class Action {
    public:
        enum class Case : std::uint8_t { remove, restore, putBack };

        static const Action remove;
        static const Action restore;
        static const Action putBack;

        constexpr Action(Case c) : case_(c) {}

        [[nodiscard]] constexpr Case kind() const { return case_; }
        // The button's and the accessibility action's name: "Remove", "Restore", "Put back", localised.
        [[nodiscard]] QString label() const;
        // The button's tooltip, localised.
        [[nodiscard]] QString help() const;
        // The button's glyph: "trash", or "arrow.uturn.backward" to bring a photo back.
        [[nodiscard]] const char* systemImage() const;

        friend constexpr bool operator==(Action, Action) = default;

    private:
        Case case_;
    };

    // What the tile draws and which of its parts work, for one hover state.
    struct Look {
        enum class Corner : std::uint8_t { none, tick, friends };

        double opacity = 1;             // of the square and the photo
        bool dashedBorder = false;      // not in the mosaic
        bool accentRing = false;        // selected
        bool keyboardRing = false;      // the grid's keyboard cursor
        Corner corner = Corner::none;   // top-leading: the selection's tick, else a friend's badge
        bool heart = false;             // bottom-trailing: a favourite
        bool spinner = false;           // the removal is under way
        bool thumbnailEnabled = false;  // a click on the thumbnail runs open
        bool actionShown = false;
        bool actionEnabled = false;     // the button and the accessibility action run act

        friend bool operator==(const Look&, const Look&) = default;
    };

    // Where the parts lie in a cell of the grid, in the cell's coordinates.
    struct Geometry {
        QRectF tile;          // caption and thumbnail: where the pointer hovers
        QRectF caption;
        QRectF thumbnail;     // the square, the thumbnail button's hit area
        QRectF keyboardRing;  // the outer edge of the keyboard ring
        QRectF action;        // the button's circle, its hit area
        QRectF corner;        // the top-leading mark's corner point as a zero-size rectangle
        bool leftToRight = true;
    };

    // --- Measures, in points ---
    static constexpr double rowSpacing = 4;            // between the caption and the thumbnail
    static constexpr double cornerRadius = 6;
    static constexpr double columnGap = 10;            // between cells' tiles, half on either side
    static constexpr double rowGap = 14;               // below each tile
    static constexpr double keyboardRingOutset = 4;
    static constexpr double keyboardRingRadius = 10;
    static constexpr double ringWidth = 3;             // the accent and keyboard rings
    static constexpr double actionSide = 24;
    static constexpr double actionInset = 5;
    static constexpr double actionGlyph = 11;
    static constexpr double tickSide = 18;
    static constexpr double tickInset = 6;
    static constexpr double badgeInset = 5;
    static constexpr double pendingOpacity = 0.35;
    static constexpr double dimmedOpacity = 0.45;

    PoolItem item;
    QString date;                      // poolDateText() of the photo's "date"
    std::optional<QString> place;      // after the date: why it was left out, else its short place name
    std::optional<QString> fullPlace;  // the whole place name, for the help and accessibility texts
    bool selected = false;             // selected, or the photo in focus
    bool dimmed = false;               // listed but not in the mosaic
    bool pending = false;              // its removal is under way
    bool clickable = true;             // a click on the thumbnail is taken
    Action action = Action::remove;
    bool actionEnabled = true;
    bool forceAction = false;          // the button shows without hover or selection
    bool keyboard = false;             // the grid's keyboard cursor, while the grid has the focus
    std::function<void()> open;        // a click on the thumbnail
    std::function<void()> act;         // the button and the accessibility action

    [[nodiscard]] Look look(bool hovering) const;
    // The tooltip of the tile: the date and the place, " · " between them.
    [[nodiscard]] QString helpText() const;
    // What assistive technology reads: date, place, "Favorite", "From friends", "not in mosaic".
    [[nodiscard]] QString accessibilityText() const;
    // A click on the thumbnail: runs open when the thumbnail takes clicks. True when it ran.
    bool click() const;
    // The button or the accessibility action: runs act when the action works. True when it ran.
    bool perform() const;

    // The height of the caption line.
    [[nodiscard]] static double captionHeight();
    // The cell of a tile of that width: the tile with half a column gap on either side and a row gap below.
    [[nodiscard]] static QSizeF cellSize(double tileWidth);
    [[nodiscard]] static Geometry geometry(const QRectF& cell, Qt::LayoutDirection direction = Qt::LeftToRight);
    // Draws the tile into its cell. image is the photo's image once it is read; spinnerTurn (0 to 1)
    // turns the progress indicator of a pending tile.
    void paint(QPainter& painter, const Geometry& geometry, bool hovering, const std::optional<QImage>& image,
               double spinnerTurn = 0) const;
};

inline constexpr PoolTile::Action PoolTile::Action::remove{PoolTile::Action::Case::remove};
inline constexpr PoolTile::Action PoolTile::Action::restore{PoolTile::Action::Case::restore};
inline constexpr PoolTile::Action PoolTile::Action::putBack{PoolTile::Action::Case::putBack};

}  // namespace rirazovar
