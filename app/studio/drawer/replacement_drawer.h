#pragma once
// The drawer beside the poster: the photo in focus with its details and what can be done with it. For
// a selected tile, the photos that can take its place page by page and the tile's actions; for a photo
// under review that lies in no tile, its removal; for a friend's upload under review, its placement
// (and the tiles it could replace). Several photos selected at once hand over to the selection panel;
// with nothing in focus the drawer says how to put a photo there.
//
// The drawer owns no project data: it reads the session's focus and documents, once per turn of the
// event loop after they change (a focus moving from a tile to an upload passes through "nothing"), and
// changes the project only through the session's operations. Its own state is the crop toggle and the
// page of choices, both reset when another photo comes into focus.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "engine/core/json.h"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace rirazovar {

class LazyGrid;
class Placeholder;
class ProjectImage;
class RemoveLink;
class SelectionPanel;
class StudioLink;
class SuggestionsModel;
class SuggestionsSection;
class TileActions;
class UploadPlacement;

class ReplacementDrawer : public QWidget {
    Q_OBJECT
public:
    // What the drawer shows: the selection panel, the placeholder, or the photo in one of three forms.
    enum class Form { selectionPanel, placeholder, upload, review, tile };
    Q_ENUM(Form)

    static constexpr int padding = 16;
    static constexpr int spacing = 14;
    static constexpr int detailSpacing = 6;
    static constexpr int groupSpacing = 8;
    static constexpr int imageHeight = 260;
    static constexpr double imageCornerRadius = 6;
    static constexpr int choiceColumns = 3;
    static constexpr int choiceMinimumWidth = 10;
    static constexpr int choiceSpacing = 6;
    // The "Show other choices" link shows from this many candidates on.
    static constexpr std::size_t otherChoicesFrom = 10;
    // The desktop's orange, the colour of the crop check's warning sign.
    static constexpr AdaptiveColour warning = adaptiveColour(0xFF9F0A, 0xFF9500);

    // The form for the session's focus now: several photos selected (even with a tile selected), then
    // nothing in focus or a focused id the manifest lacks, then a friend's upload or another photo under
    // review without a tile, and a tile (whatever photo it shows).
    [[nodiscard]] static Form formFor(const StudioSession& session);
    // The manifest's record of the photo in focus; none when nothing is in focus or the manifest lacks it.
    [[nodiscard]] static std::optional<JSON> focusedRecord(const StudioSession& session);

    explicit ReplacementDrawer(StudioSession& session, QWidget* parent = nullptr);
    ~ReplacementDrawer() override;

    [[nodiscard]] Form form() const { return form_; }
    // The full photograph shown instead of the mosaic crop (a tile's toggle).
    [[nodiscard]] bool showFull() const { return showFull_; }
    void setShowFull(bool full);
    // The page of replacement choices.
    [[nodiscard]] std::int64_t choicePage() const { return choicePage_; }
    // "Show other choices": the next page.
    void showOtherChoices();
    // The suggestions of tiles for a friend's upload, kept for the drawer's life.
    [[nodiscard]] SuggestionsModel& suggestions() const { return *suggestions_; }
    // The key of the suggestions task that ran last ("id:layout:true" for an upload); none while the
    // photo view does not show.
    [[nodiscard]] const std::optional<QString>& suggestionsKey() const { return suggestionsKey_; }

    // What the photo view shows, for tests and assistive technology.
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString captionLeft() const;
    [[nodiscard]] QString captionRight() const;
    // The candidates on the page of choices now, in order.
    [[nodiscard]] const std::vector<JSON>& shownChoices() const { return shownChoices_; }

    [[nodiscard]] QToolButton& closeButton() const { return *close_; }
    [[nodiscard]] ProjectImage& image() const { return *image_; }
    [[nodiscard]] StudioLink& cropToggle() const { return *cropToggle_; }
    [[nodiscard]] LazyGrid& choiceGrid() const { return *grid_; }
    [[nodiscard]] StudioLink& otherChoicesLink() const { return *otherChoices_; }
    [[nodiscard]] TileActions& tileActions() const { return *tileActions_; }
    [[nodiscard]] RemoveLink& reviewRemoveLink() const { return *reviewRemove_; }
    [[nodiscard]] UploadPlacement& uploadPlacement() const { return *placement_; }
    [[nodiscard]] SuggestionsSection& suggestionsSection() const { return *suggestionsSection_; }
    // The selection panel while it shows; nullptr otherwise.
    [[nodiscard]] SelectionPanel* selectionPanel() const { return panel_; }
    [[nodiscard]] Placeholder& placeholder() const { return *placeholder_; }
    [[nodiscard]] QScrollArea& photoView() const { return *photoView_; }

    // Reads the session now instead of at the end of this turn of the event loop.
    void sync();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Title;

    void scheduleSync();
    void buildPhotoView();
    void showPhoto(Form form, const JSON& record);
    void showChoices();
    // Starts the suggestions task for the key, or clears the suggestions when the photo view is not
    // showing (no key).
    void runSuggestionsTask(const std::optional<QString>& key, const std::string& upload);

    QPointer<StudioSession> session_;
    SuggestionsModel* suggestions_;
    bool showFull_ = false;
    std::int64_t choicePage_ = 0;
    Form form_ = Form::placeholder;
    // The photo the photo view showed last: another one resets the toggle and the page.
    std::optional<std::string> seenPhoto_;
    std::optional<QString> suggestionsKey_;
    std::vector<JSON> shownChoices_;
    bool choicesEnabled_ = true;
    bool syncScheduled_ = false;

    QStackedLayout* stack_ = nullptr;
    Placeholder* placeholder_ = nullptr;
    SelectionPanel* panel_ = nullptr;
    QScrollArea* photoView_ = nullptr;
    Title* title_ = nullptr;
    QToolButton* close_ = nullptr;
    ProjectImage* image_ = nullptr;
    QLabel* captionLeft_ = nullptr;
    QLabel* captionRight_ = nullptr;
    QLabel* quality_ = nullptr;
    QWidget* cropCheck_ = nullptr;
    QLabel* cropCheckText_ = nullptr;
    StudioLink* cropToggle_ = nullptr;
    QWidget* tileSection_ = nullptr;
    QLabel* noChoices_ = nullptr;
    LazyGrid* grid_ = nullptr;
    StudioLink* otherChoices_ = nullptr;
    TileActions* tileActions_ = nullptr;
    QWidget* reviewSection_ = nullptr;
    RemoveLink* reviewRemove_ = nullptr;
    QWidget* uploadSection_ = nullptr;
    UploadPlacement* placement_ = nullptr;
    SuggestionsSection* suggestionsSection_ = nullptr;
};

}  // namespace rirazovar
