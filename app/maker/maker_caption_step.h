#pragma once
// The maker's caption page: the line under the photos (typed, one of the kind's suggestions, or no line
// at all), the face it is set in (dimmed while there is no line), and an optional small line at the
// bottom of the poster. Every control edits the maker's choices; the caption field takes the keyboard
// focus whenever the page is shown.
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "app/look/studio_fonts.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_page_parts.h"

namespace rirazovar {

class MakerCaptionStep : public QWidget {
    Q_OBJECT
public:
    // The display name of a caption face ("serif-italic" → "Serif italic"); any other id as it is.
    [[nodiscard]] static QString faceName(std::string_view face);
    // The font a face's tile shows its name in: Playfair Display italic at 15, Fraunces italic at 15
    // and weight 430, the desktop's font at 11 medium for capitals, else at 14.
    [[nodiscard]] static StudioFont faceFont(std::string_view face);
    // The face the caption is set in: the one chosen, else the lettering style's own.
    [[nodiscard]] static std::string currentFace(const MakerChoices& choices);

    // The model outlives the page.
    explicit MakerCaptionStep(MakerModel& maker, QWidget* parent = nullptr);

    // What a user meets, for tests.
    [[nodiscard]] QLineEdit& captionField() const { return *caption_; }
    [[nodiscard]] const std::vector<MakerChip*>& suggestionChips() const { return suggestions_; }
    [[nodiscard]] MakerChip& noLine() const { return *noLine_; }
    [[nodiscard]] QWidget& faceGrid() const { return *faces_; }
    [[nodiscard]] const std::vector<MakerTile*>& faceTiles() const { return faceTiles_; }
    [[nodiscard]] QLineEdit& footerField() const { return *footer_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void buildSuggestions(const std::vector<std::string>& suggestions);

    MakerModel& maker_;
    QLineEdit* caption_;
    QWidget* chipArea_;
    std::vector<MakerChip*> suggestions_;
    std::vector<std::string> suggestionTexts_;
    MakerChip* noLine_ = nullptr;
    QWidget* faces_;
    std::vector<MakerTile*> faceTiles_;
    QLineEdit* footer_;
};

}  // namespace rirazovar
