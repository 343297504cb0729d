#pragma once
// The sheet of the saved compositions: a card for each, newest first, in a scrolling grid of columns at
// least 200 points wide; "Nothing saved yet" when there are none. Opening a card sends
// "restore-composition" and closes the sheet at once: the composition becomes the current mosaic, and
// the studio's Undo goes back to what the user had.
//
// The grid follows the session's compositions as they are published; a card whose composition is still
// there (same id, same summary) is kept with its preview.
#include <QPointer>
#include <QWidget>
#include <vector>

#include "engine/core/json.h"

class QPushButton;
class QScrollArea;

namespace rirazovar {

class CompositionCard;
class Placeholder;
class SheetHeader;
class StudioSession;
class StudioSheet;

class SavedCompositionsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 680;
    static constexpr int sheetHeight = 520;
    static constexpr int padding = 22;
    static constexpr int spacing = 12;
    static constexpr int minimumColumnWidth = 200;
    static constexpr int gridSpacing = 16;

    // Made anew each time the window presents the sheet, as the content of `sheet`, which it ends.
    SavedCompositionsSheet(StudioSession& session, StudioSheet& sheet);

    // How many columns of at least 200 points, 16 apart, a grid of this width holds (one at least).
    [[nodiscard]] static int columnCount(int width);

    // Makes the composition of the record the current mosaic (its "id" as it is, null without one) and
    // closes the sheet.
    void restore(const JSON& record);

    // The cards in the order of the session's compositions.
    [[nodiscard]] const std::vector<CompositionCard*>& cards() const { return cards_; }
    [[nodiscard]] int columns() const;
    [[nodiscard]] SheetHeader& header() const { return *header_; }
    [[nodiscard]] QPushButton& doneButton() const { return *done_; }
    [[nodiscard]] Placeholder& placeholder() const { return *placeholder_; }
    [[nodiscard]] QScrollArea& scrollArea() const { return *scroll_; }

private:
    class CardGrid;

    // The cards for the session's compositions now.
    void rebuild();

    QPointer<StudioSession> session_;
    QPointer<StudioSheet> sheet_;
    SheetHeader* header_ = nullptr;
    QPushButton* done_ = nullptr;
    Placeholder* placeholder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    CardGrid* grid_ = nullptr;
    std::vector<CompositionCard*> cards_;
};

}  // namespace rirazovar
