#pragma once
// The maker's size page: one tile per paper size the print shop offers in the user's measuring system,
// smallest first, with the shop's recommended size marked; where a poster of the chosen size hangs; and
// a switch to the other system's sizes when the shop's two lists differ. The system in use is read from
// the studio preferences each time the page is drawn; the switch is what writes it.
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "app/look/studio_buttons.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_page_parts.h"

namespace rirazovar {

// The detail line of a paper on its tile: how many photos a balanced mosaic on it holds, and for a paper
// that is not a centimetre size its size in centimetres, upright for the A series and for a poster with
// a background shape ("42 × 59 cm · about 240 photos").
[[nodiscard]] QString paperDetail(std::string_view paper, bool portrait);

class MakerSizeStep : public QWidget {
    Q_OBJECT
public:
    // The sizes offered in a system: the catalogue's, else a fixed list.
    [[nodiscard]] static std::vector<std::string> offeredSizes(bool us);

    // The model outlives the page.
    explicit MakerSizeStep(MakerModel& maker, QWidget* parent = nullptr);

    // What a user meets, for tests.
    [[nodiscard]] const QList<MakerTile*>& sizeTiles() const { return tiles_; }
    [[nodiscard]] const std::vector<std::string>& shownSizes() const { return sizes_; }
    [[nodiscard]] QLabel& sizeNote() const { return *note_; }
    [[nodiscard]] StudioLink& systemSwitch() const { return *switch_; }
    [[nodiscard]] QLabel& recommendation() const { return *recommendation_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void buildTiles(bool us);
    void switchSystem();

    MakerModel& maker_;
    QWidget* tileArea_;
    QLabel* note_;
    StudioLink* switch_;
    QLabel* recommendation_;
    QList<MakerTile*> tiles_;
    std::vector<std::string> sizes_;
    bool tilesForUS_ = false;
};

}  // namespace rirazovar
