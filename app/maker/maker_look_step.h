#pragma once
// The maker's look page: the six design ideas, the background (the three palettes and the kind's own
// ground, a tone from their photos, any colour from the colour window, and ten more in a popover), and
// the mosaic type with, for the open grid, whether the shape shows behind the photos. Every control
// edits the maker's choices; the page never renders. When the photos' tone arrives while the background
// is "From their photos", the preview is asked for again.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "app/look/studio_buttons.h"
#include "app/maker/maker_ideas_row.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_swatch.h"

namespace rirazovar {

// The paper's label without its unit: "50 × 70 cm" → "50 × 70"; a label without " cm" or " in" at its
// end comes back as it is.
[[nodiscard]] std::string shortPaperLabel(std::string_view paper);

class MakerLookStep : public QWidget {
    Q_OBJECT
public:
    // The model outlives the page; the previews are the maker's own.
    explicit MakerLookStep(MakerModel& maker, QWidget* parent = nullptr);

    // The fill of a ground's swatch: its colour (the own colour, the tone, a suggestion's), else its
    // palette's background, else white.
    [[nodiscard]] static QColor groundColour(const MakerChoices& choices, std::string_view ground,
                                             const std::optional<std::string>& photoTone);
    // The line under the swatches.
    [[nodiscard]] static QString colourLine(const MakerChoices& choices, const std::optional<std::string>& photoTone);

    // What a user meets, for tests.
    [[nodiscard]] MakerIdeasRow& ideasRow() const { return *ideas_; }
    [[nodiscard]] const std::vector<MakerSwatch*>& groundSwatches() const { return grounds_; }
    [[nodiscard]] MakerSwatch& photosSwatch() const { return *photos_; }
    [[nodiscard]] MakerSwatch& ownSwatch() const { return *own_; }
    [[nodiscard]] QLabel& colourLineLabel() const { return *colourLine_; }
    [[nodiscard]] StudioLink& moreColours() const { return *moreButton_; }
    [[nodiscard]] bool isMoreShown() const;
    // The popover's swatches, the ten grounds; empty while it was never opened.
    [[nodiscard]] const std::vector<MakerSwatch*>& moreSwatches() const { return more_; }
    [[nodiscard]] QAbstractButton& filledSegment() const { return *filled_; }
    [[nodiscard]] QAbstractButton& openSegment() const { return *open_; }
    [[nodiscard]] QLabel& mosaicExplanation() const { return *explanation_; }
    [[nodiscard]] QCheckBox& shapeBehind() const { return *shapeBehind_; }

    // Shows or hides the "More colours" popover.
    void setMoreShown(bool shown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void buildGroundSwatches();
    void chooseGround(const std::string& ground);
    void openOwnColour();
    void toneArrived();
    void setMosaicStyle(const char* style);

    MakerModel& maker_;
    MakerIdeasRow* ideas_;
    QWidget* swatchRow_;
    std::vector<std::string> groundIds_;
    std::vector<MakerSwatch*> grounds_;
    MakerSwatch* photos_;
    MakerSwatch* own_;
    QLabel* colourLine_;
    StudioLink* moreButton_;
    QFrame* popover_ = nullptr;
    std::vector<MakerSwatch*> more_;
    std::vector<std::string> moreIds_;
    QAbstractButton* filled_;
    QAbstractButton* open_;
    QLabel* explanation_;
    QWidget* shapeRow_;
    QCheckBox* shapeBehind_;
};

}  // namespace rirazovar
