#pragma once
// The first section of the settings sidebar, "Occasion & name": what the poster is for (the occasion's
// mark and, for an occasion drawn as a shape, the shape's name) with the button that opens the wording
// sheet, the orientation tiles where the choice applies (a shape, or a portrait poster), and the field
// of the name printed on the poster.
#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include "app/studio/sidebar/sidebar_section.h"

namespace rirazovar {

class LabelledBlock;
class OccasionMark;
class OrientationTiles;
class StudioSession;

class OccasionSection : public SidebarSection {
    Q_OBJECT
public:
    static constexpr int markSize = 22;
    static constexpr int markWidth = 26;  // at least
    static constexpr int rowSpacing = 10;

    explicit OccasionSection(StudioSession& session, QWidget* parent = nullptr);

    // The occasion's shape noun with its first character in capitals, as the occasion row shows it.
    [[nodiscard]] static QString capitalisedNoun(const QString& noun);
    // Whether the orientation row is offered: the occasion is drawn as a shape, or the poster is portrait.
    [[nodiscard]] static bool offersOrientation(const StudioSession& session);

    [[nodiscard]] OccasionMark& mark() const { return *mark_; }
    [[nodiscard]] QLabel& shapeName() const { return *shapeName_; }
    [[nodiscard]] QAbstractButton& changeOccasion() const { return *changeOccasion_; }
    [[nodiscard]] OrientationTiles& orientation() const { return *orientation_; }
    [[nodiscard]] QWidget& nameField() const { return *nameField_; }
    [[nodiscard]] LabelledBlock& nameBlock() const { return *nameBlock_; }

private:
    void follow();

    StudioSession& session_;
    QWidget* markHolder_;
    OccasionMark* mark_ = nullptr;
    QString markedOccasion_;
    QLabel* shapeName_;
    QAbstractButton* changeOccasion_;
    OrientationTiles* orientation_;
    QWidget* nameField_;
    LabelledBlock* nameBlock_;
};

}  // namespace rirazovar
