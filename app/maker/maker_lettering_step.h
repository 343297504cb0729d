#pragma once
// The maker's lettering page: one tile per lettering style offered, each showing the poster's own name
// in that style's face, tracking and capitals, and the name's size from 60 % to 160 %. Every control
// edits the maker's choices.
//
// The samples are drawn as outlines of the poster's own faces, shaped by the engine at the style's
// weight and optical size, which Qt's fonts cannot set.
#include <QFont>
#include <QLabel>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/maker/maker_model.h"
#include "app/maker/maker_page_parts.h"
#include "engine/imaging/font.h"
#include "engine/project/text_style.h"

namespace rirazovar {

// The font a lettering style's sample is drawn in: the style's name face when it could be loaded, else
// the desktop's font, semibold, at the same size.
struct MakerSampleFont {
    std::optional<Font> face;
    QFont fallback;
    double size = 0;
};

class MakerLetteringStep : public QWidget {
    Q_OBJECT
public:
    // The sample's size of a style: its name line's size × 20 ÷ 70, to the nearest whole point.
    [[nodiscard]] static double sampleSize(const TextStyle& style);
    // The name faces of every lettering style at their sample sizes, by style id, loaded once for the
    // process from the application's assets; a style whose face cannot be loaded is left out.
    [[nodiscard]] static const std::map<std::string, Font, std::less<>>& sampleFonts();
    [[nodiscard]] static MakerSampleFont sampleFont(const TextStyle& style);

    // The name size stored for a slider value: rounded to the nearest 0.05, none at 1.0.
    [[nodiscard]] static std::optional<double> storedScale(double value);
    // The percentage shown for a stored size ("115 %"; "100 %" for none).
    [[nodiscard]] static QString percentText(std::optional<double> scale);

    // The model outlives the page.
    explicit MakerLetteringStep(MakerModel& maker, QWidget* parent = nullptr);

    // What a user meets, for tests.
    [[nodiscard]] const std::vector<MakerTile*>& styleTiles() const { return tiles_; }
    [[nodiscard]] const std::vector<std::string>& shownStyles() const { return styles_; }
    // The text each tile's sample shows, in the order of the tiles.
    [[nodiscard]] QStringList sampleTexts() const;
    // The slider counts in whole percent, 60 to 160.
    [[nodiscard]] QSlider& sizeSlider() const { return *slider_; }
    [[nodiscard]] QLabel& percentLabel() const { return *percent_; }

private:
    void refresh();
    void buildTiles(const std::vector<TextStyle>& styles);

    MakerModel& maker_;
    QWidget* grid_;
    std::vector<MakerTile*> tiles_;
    std::vector<std::string> styles_;
    QSlider* slider_;
    QLabel* percent_;
};

}  // namespace rirazovar
