#pragma once
// The poster's background in the studio sidebar: round chips for the three palettes, the grounds the
// design ideas suggest for this project's photos, and "Own colour", which opens the colour window.
// With an own colour, a block under the chips names the colour printed and says why it differs from
// the one asked for. The picker keeps nothing: it reads the session and sends each choice as "render".
#include <QAbstractButton>
#include <QAnyStringView>
#include <QBrush>
#include <QColor>
#include <QConicalGradient>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/studio/studio_views.h"

class QLabel;

namespace rirazovar {

class StudioSession;

// One palette chip.
struct Swatch {
    QString id;     // the palette's name
    QString title;  // its ground name
    QColor color;
};

// One round chip: a disc of its fill inside a ring that shows when it is chosen.
class SwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 32;

    SwatchButton(QBrush fill, const QString& title, QWidget* parent = nullptr);

    void setFill(const QBrush& fill);
    [[nodiscard]] const QBrush& fill() const { return fill_; }
    [[nodiscard]] QString title() const { return accessibleName(); }
    // The tooltip; the title when there is none.
    void setHelp(const std::optional<QString>& help);
    void setChosen(bool chosen);
    [[nodiscard]] bool isChosen() const { return chosen_; }

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush fill_;
    bool chosen_ = false;
};

// The chips in rows of as many columns as the width holds, as tall as its rows.
class ChipGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowSpacing = 6;

    ChipGrid(const StudioViews::GridColumns& columns, QWidget* parent = nullptr);

    // The width a chip's column takes.
    [[nodiscard]] double cell() const;
    [[nodiscard]] int columnsFor(int width) const;
    // The chips shown, in their order.
    [[nodiscard]] std::vector<QWidget*> chips() const;
    // Places the chips in the grid's width; after chips came or went, also asks for the height of the
    // rows.
    void place();

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StudioViews::GridColumns columns_;
};

class BackgroundPicker : public QWidget {
    Q_OBJECT
public:
    BackgroundPicker(StudioSession& session, const StudioViews::GridColumns& columns, QWidget* parent = nullptr);

    // The three palette chips, "ivory", "white" and "midnight", made once.
    [[nodiscard]] static const std::vector<Swatch>& paletteSwatches();
    // The display name of a ground id ("soft-pink" → "Soft pink", "photos" → "From your photos"), compared
    // exactly; any other id, the empty one included, is "Own colour". The design ideas' captions and the
    // poster maker name grounds by it too.
    [[nodiscard]] static QString groundName(QAnyStringView id);
    // The wheel of hues that fills "Own colour" while no own colour is chosen, here and in the poster
    // maker: around the centre of whatever it fills (object coordinates), clockwise from the right,
    // through nine soft hues (saturation 0.42, brightness 0.93). Made once.
    [[nodiscard]] static const QConicalGradient& colourWheel();
    // What the suggested grounds depend on: the occasion, the poster kind, the tile count and the first
    // tile, joined by "|". A new identity asks the session for the suggestions again.
    [[nodiscard]] static QString groundsTaskID(const StudioSession& session);

    // The colour-notes block as texts, in the order shown; empty without a shown own colour. The very
    // dark note comes last, in its box.
    struct ColourNotes {
        QString nameLine;
        std::optional<QString> readable;
        std::optional<QString> printable;
        std::optional<QString> veryDark;
    };
    [[nodiscard]] static std::optional<ColourNotes> colourNotes(const StudioSession& session);
    // The own colour unless a suggested ground has it.
    [[nodiscard]] static std::optional<QString> shownOwnColour(const StudioSession& session);

    // Every chip in order: palettes, suggestions, "Own colour" last.
    [[nodiscard]] std::vector<SwatchButton*> chips() const;
    [[nodiscard]] SwatchButton* ownColourChip() const { return ownChip_; }
    [[nodiscard]] QWidget* notesBlock() const { return notes_; }
    // How often the suggestions were asked for, for the tests.
    [[nodiscard]] int groundsLoads() const { return groundsLoads_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildSuggestions();
    void refresh();
    void refreshNotes();
    void loadGroundsWhenNeeded();

    QPointer<StudioSession> session_;
    StudioViews::GridColumns columns_;
    std::vector<SwatchButton*> palettes_;
    std::vector<SwatchButton*> suggested_;
    SwatchButton* ownChip_ = nullptr;
    QWidget* notes_ = nullptr;
    QLabel* nameLine_ = nullptr;
    QLabel* readable_ = nullptr;
    QLabel* printable_ = nullptr;
    QWidget* veryDarkBox_ = nullptr;
    QLabel* veryDark_ = nullptr;
    std::optional<QString> groundsTask_;
    int groundsLoads_ = 0;
};

}  // namespace rirazovar
