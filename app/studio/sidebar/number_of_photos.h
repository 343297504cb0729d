#pragma once
// The footer of the settings sidebar, "Number of photos": three density tiles (fewer, balanced, more),
// the line with the photo count and the size of a tile, and, when the layout was made for another
// number of photos than its paper and density now ask for, the button that lays the poster out again.
#include <QLabel>
#include <QPushButton>
#include <array>
#include <string_view>

#include "app/studio/sidebar/sidebar_section.h"

namespace rirazovar {

class StudioSession;

class NumberOfPhotos : public SidebarSection {
    Q_OBJECT
public:
    static constexpr int tileSpacing = 6;
    static constexpr int tilePadding = 4;           // above and below a tile's contents
    static constexpr double titleMinimumScale = 0.8;

    struct Density {
        std::string_view id;
        QString title;
        int cells;  // of the tile's mini mosaic
        QString help;
    };
    // The three densities, in the order of the tiles, in the user's language.
    [[nodiscard]] static std::array<Density, 3> densities();

    explicit NumberOfPhotos(StudioSession& session, QWidget* parent = nullptr);

    // The tile of a density (by index into densities()).
    [[nodiscard]] QAbstractButton& tile(std::size_t index) const { return *tiles_[index]; }
    [[nodiscard]] QLabel& countLine() const { return *countLine_; }
    [[nodiscard]] QPushButton& layOutAgain() const { return *layOutAgain_; }

private:
    void follow();

    StudioSession& session_;
    std::array<QAbstractButton*, 3> tiles_{};
    QLabel* countLine_;
    QPushButton* layOutAgain_;
};

}  // namespace rirazovar
