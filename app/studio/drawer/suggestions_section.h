#pragma once
// The tiles of the mosaic a friend's upload could replace, under the upload's placement in the drawer:
// which kind of suggestion (repeated moments or photos like the upload), what the search is doing, the
// suggested tiles in two columns, and paging. Pressing a suggestion puts the upload into that tile, if
// the tile is still as the suggestions saw it; otherwise the suggestions are made again for the mosaic
// as it is now.
//
// The section keeps no state of its own: it shows the drawer's SuggestionsModel, once per turn of the
// event loop after it changes, and starts the model's requests for a new mode, a failed swap and paging.
#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/look/studio_palette.h"
#include "app/studio/drawer/thumbnail_button.h"
#include "engine/core/json.h"

class QComboBox;
class QGridLayout;
class QLabel;

namespace rirazovar {

class RemoveButton;
class StudioLink;
class StudioSession;
class SuggestionsModel;

// The labels of a suggested tile, as its corner shows them: "♥ Favorite" and "Kept" joined by " · ";
// empty when neither applies.
[[nodiscard]] QString suggestionLabels(const JSON& record);

// The thumbnail of a suggested tile, a square: its labels over the bottom-leading corner, and the
// removal of its photo in the top-trailing one.
class SuggestionThumbnail : public ThumbnailButton {
    Q_OBJECT
public:
    static constexpr int labelInset = 4;
    static constexpr int labelHorizontalPadding = 5;
    static constexpr int labelVerticalPadding = 2;
    static constexpr AdaptiveColour labelInk = fixedColour(0xFFFFFF);
    static constexpr AdaptiveColour labelCapsule = fixedColour(0x000000).withOpacity(0.5);

    SuggestionThumbnail(StudioSession& session, const JSON& record, QWidget* parent = nullptr);

    // The labels shown; empty when none shows.
    [[nodiscard]] QString labels() const;
    [[nodiscard]] RemoveButton& removeButton() const { return *remove_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return width; }
    [[nodiscard]] QSize sizeHint() const override { return {80, 80}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* label_ = nullptr;
    RemoveButton* remove_;
};

// One suggested tile: its thumbnail, why it is suggested, the other photos of the same moment (in the
// "repeated" mode) and the link that swaps the upload in. Each of them puts the upload in place of its
// own photo through `put`.
class SuggestionCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 5;
    static constexpr int reasonLineLimit = 2;
    static constexpr int similarSide = 34;
    static constexpr int similarSpacing = 4;
    static constexpr std::size_t similarShown = 3;

    using Put = std::function<void(const JSON& record)>;

    SuggestionCell(StudioSession& session, const JSON& record, bool showSimilar, Put put, QWidget* parent = nullptr);

    [[nodiscard]] const JSON& record() const { return record_; }
    [[nodiscard]] SuggestionThumbnail& thumbnail() const { return *thumbnail_; }
    [[nodiscard]] QString reason() const;
    // The other photos of the moment, in the order shown; none outside the "repeated" mode.
    [[nodiscard]] const std::vector<ThumbnailButton*>& similarButtons() const { return similar_; }
    [[nodiscard]] StudioLink& swapLink() const { return *swap_; }

private:
    JSON record_;
    SuggestionThumbnail* thumbnail_;
    QWidget* reason_;
    std::vector<ThumbnailButton*> similar_;
    StudioLink* swap_;
};

class SuggestionsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;
    static constexpr int columns = 2;
    static constexpr int columnSpacing = 10;
    static constexpr int rowSpacing = 12;

    // The modes the picker offers, in order, as the model names them.
    static constexpr const char* modes[] = {"repeated", "similar"};

    SuggestionsSection(StudioSession& session, SuggestionsModel& model, std::string incoming, QWidget* parent = nullptr);

    // The upload whose suggestions show.
    [[nodiscard]] const std::string& incoming() const { return incoming_; }
    void setIncoming(std::string incoming);

    // Puts the upload into the tile of a suggestion (or of one of its similar photos) when edits are
    // possible; when the layout or the tile has changed since the suggestions were made, nothing changes
    // in the mosaic and the suggestions are made again from the first page.
    void putUpload(const JSON& record);

    [[nodiscard]] QComboBox& modePicker() const { return *picker_; }
    [[nodiscard]] QLabel& statusLabel() const { return *status_; }
    [[nodiscard]] QLabel& emptyNote() const { return *empty_; }
    [[nodiscard]] StudioLink& pagingLink() const { return *paging_; }
    // The cells of the page on show, in order.
    [[nodiscard]] const std::vector<SuggestionCell*>& cells() const { return cells_; }

    // Reads the model now instead of at the end of this turn of the event loop.
    void sync();

private:
    void scheduleSync();
    void rebuildCells();
    // Starts a load of the first page on the GUI thread, after what it is doing now.
    void reloadSoon();

    QPointer<StudioSession> session_;
    QPointer<SuggestionsModel> model_;
    std::string incoming_;
    bool syncScheduled_ = false;
    // What the cells were made for: the page's records and whether they show the similar photos.
    JSON::Array shownItems_;
    bool shownSimilar_ = false;

    QComboBox* picker_;
    QLabel* status_;
    QLabel* empty_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    std::vector<SuggestionCell*> cells_;
    StudioLink* paging_;
};

}  // namespace rirazovar
