#pragma once
// What can be done with the photo in focus, each one call of a session operation: the choices of a
// tile and the tile's actions, the removal of a photo under review, the placement of a friend's upload
// and the small remove control of thumbnails. The controls keep no state; what they lead to (the
// focus, the waiting upload, the notice) is the session's.
#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/studio/drawer/thumbnail_button.h"
#include "engine/core/json.h"

class QLabel;
class QPushButton;

namespace rirazovar {

class StudioFilledButton;
class StudioSession;

// The label of the drawer's remove button and the tooltip of RemoveButton: "Doesn’t belong here?
// Remove from project" for a project of an album, an event or a search; "Not {name}? Remove from
// project" with the poster's name (or "this person") for any other subject, or none that can be read.
[[nodiscard]] QString removeWording(const StudioSession& session);

// The candidates one page of choices shows: from start on, count of them (at most nine, never past the
// end). Page p of c candidates starts at 9p mod c; no candidates make an empty page.
struct ChoicePage {
    std::size_t start = 0;
    std::size_t count = 0;
    friend bool operator==(const ChoicePage&, const ChoicePage&) = default;
};
inline constexpr std::size_t choicesPerPage = 9;
[[nodiscard]] ChoicePage choicePageOf(std::int64_t page, std::size_t candidates);

// The drawer's remove action, for a selected tile and for a photo under review: a link with the trash
// before the remove wording (elided when the drawer is narrower), removing the photo in focus from the
// project.
class RemoveLink : public StudioLink {
    Q_OBJECT
public:
    static constexpr int iconSize = 14;
    static constexpr int iconGap = 5;

    explicit RemoveLink(StudioSession& session, QWidget* parent = nullptr);

    // Reads the session again: the wording, and whether edits may run.
    void sync();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<StudioSession> session_;
};

// One replacement choice: the candidate's thumbnail filling a square with rounded corners, the heart
// of a favourite in its top-trailing corner. Pressing it gives the selected tile this photo.
class ChoiceButton : public ThumbnailButton {
    Q_OBJECT
public:
    ChoiceButton(StudioSession& session, const JSON& candidate, QWidget* parent = nullptr);

    [[nodiscard]] bool isFavorite() const { return favorite_; }

private:
    QPointer<StudioSession> session_;
    bool favorite_ = false;
};

// The actions of a selected tile under its choices: "Swap for the best unused photo" (the engine
// chooses), "Use a photo from a file…" and the removal of the tile's photo.
class TileActions : public QWidget {
    Q_OBJECT
public:
    explicit TileActions(StudioSession& session, QWidget* parent = nullptr);

    // Reads the session again: what may run, the remove wording.
    void sync();

    [[nodiscard]] QPushButton& swapButton() const { return *swap_; }
    [[nodiscard]] QPushButton& fileButton() const { return *file_; }
    [[nodiscard]] RemoveLink& removeLink() const { return *remove_; }

private:
    QPointer<StudioSession> session_;
    QPushButton* swap_;
    QPushButton* file_;
    RemoveLink* remove_;
};

// The placement of a friend's upload under review: put it straight into a tile of the mosaic, keep it
// for later or move it back to To review, step through its group, and a note that the file is kept.
class UploadPlacement : public QWidget {
    Q_OBJECT
public:
    explicit UploadPlacement(StudioSession& session, QWidget* parent = nullptr);

    // Reads the session again for the upload's record: its placement button and what may run.
    void sync(const JSON& record);

    [[nodiscard]] StudioFilledButton& chooseButton() const { return *choose_; }
    [[nodiscard]] QPushButton& placementButton() const { return *placement_; }
    [[nodiscard]] QPushButton& previousButton() const { return *previous_; }
    [[nodiscard]] QPushButton& nextButton() const { return *next_; }

private:
    QPointer<StudioSession> session_;
    StudioFilledButton* choose_;
    QPushButton* placement_;
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* note_;
    // The status the placement button gives the upload: "staged" or "later".
    std::string placementStatus_ = "later";
};

// The small remove control laid over a thumbnail's top-trailing corner: a white trash on a dark disc.
// It removes its photo from the project; its tooltip is the remove wording.
class RemoveButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double trashSize = 10;   // the trash, in points
    static constexpr double discPadding = 5;  // round the trash, inside the disc
    static constexpr double margin = 3;       // round the disc
    static constexpr int side = static_cast<int>(2 * margin + 2 * discPadding + trashSize);
    static constexpr AdaptiveColour trash = fixedColour(0xFFFFFF);
    static constexpr AdaptiveColour disc = fixedColour(0x000000).withOpacity(0.55);

    // Over the thumbnail (its parent) in the thumbnail's top-trailing corner, kept there as the
    // thumbnail changes size; without a parent its caller places it.
    RemoveButton(StudioSession& session, std::string id, QWidget* thumbnail = nullptr);

    [[nodiscard]] const std::string& photoID() const { return id_; }
    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    QPointer<StudioSession> session_;
    std::string id_;
};

}  // namespace rirazovar
