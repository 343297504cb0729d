#pragma once
// What the drawer shows for several photos selected at once (or one that is not among the project's
// photos): how many, up to 24 thumbnails, and one action for each kind of photo in the selection. The
// project's photos can be added to the mosaic (those not in it yet) or removed from the project,
// removed photos restored, and photos left out of the project's pool put back among the choices.
//
// The panel keeps no state: it reads the selection, the layout, the manifest and the removed photos
// of the session each time one of them changes, once per turn of the event loop.
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/session/studio_session.h"
#include "engine/core/json.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace rirazovar {

class LazyGrid;
class StudioFilledButton;
class StudioLabel;

class SelectionPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t shownThumbnails = 24;
    static constexpr int thumbnailMinimumWidth = 56;
    static constexpr int thumbnailSpacing = 6;
    static constexpr double thumbnailCornerRadius = 6;
    static constexpr int padding = 16;
    static constexpr int spacing = 14;
    static constexpr int groupSpacing = 6;

    // The selection sorted by kind, as the session's documents give it.
    struct Selected {
        std::vector<std::string> photos;   // the manifest's photos, in manifest order
        std::vector<std::string> removed;  // removed photos, in the removed list's order
        std::vector<JSON> leftOut;         // records of the manifest's "left_out", in order
        std::size_t notYet = 0;            // selected photos no tile shows

        [[nodiscard]] std::size_t total() const { return photos.size() + removed.size() + leftOut.size(); }
        friend bool operator==(const Selected&, const Selected&) = default;
    };
    [[nodiscard]] static Selected selected(const StudioSession& session);
    // The image files of the thumbnails, in order: the selected photos' and removed photos' thumbnails,
    // then each left-out photo's own file ("source_path"; none when it has none).
    [[nodiscard]] static std::vector<std::optional<std::filesystem::path>> thumbnails(const StudioSession& session,
                                                                                     const Selected& selected);

    explicit SelectionPanel(StudioSession& session, QWidget* parent = nullptr);

    // Reads the session now instead of at the end of this turn of the event loop.
    void sync();

    [[nodiscard]] const Selected& shown() const { return shown_; }
    [[nodiscard]] LazyGrid& thumbnailGrid() const { return *grid_; }
    [[nodiscard]] QScrollArea& scrollArea() const { return *scroll_; }

private:
    void scheduleSync();
    void rebuild();
    void updateActions();

    QPointer<StudioSession> session_;
    Selected shown_;
    bool built_ = false;
    bool syncScheduled_ = false;

    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    StudioLabel* title_ = nullptr;
    LazyGrid* grid_ = nullptr;
    StudioFilledButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    StudioFilledButton* restore_ = nullptr;
    StudioFilledButton* putBack_ = nullptr;
};

}  // namespace rirazovar
