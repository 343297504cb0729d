#pragma once
// The views of higher areas that the studio window shows. An area includes only the areas below it, so
// the window cannot make the collection tab, the storefront or the friends' sheets itself: the
// application fills this table of makers at start, and the window asks it. A maker left empty gives a
// placeholder that names the view (an empty command is simply not offered); tests fill the table with
// stand-ins.
//
// Views are made without a parent; the window places them and owns them. A sheet's view is made for the
// StudioSheet that shows it and ends it with StudioSheet::finish().
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

namespace rirazovar {

class DesignChoice;
class StudioSession;
class StudioSheet;
struct Completion;

struct StudioViews {
    using SessionView = std::function<QWidget*(StudioSession& session)>;
    using SheetView = std::function<QWidget*(StudioSession& session, StudioSheet& sheet)>;

    // --- The content column ---

    // The collection tab: every photo of the project, chosen and acted on.
    SessionView collection;
    // The uploads tab: friends' photos to review.
    SessionView uploads;
    // The first-time tips strip over the mosaic; `dismiss` hides it for good.
    std::function<QWidget*(std::function<void()> dismiss)> tips;
    // The print preparation panel, above the content while the session has a print job.
    SessionView printPanel;
    // The gift choice, embedded in the column at the choose and order steps (no package chosen, no
    // example shown).
    SessionView storefront;
    // The screen of a finished order.
    std::function<QWidget*(StudioSession& session, const Completion& completion)> doneScreen;
    // Takes in the photos dragged onto the content column (the sidebar and the drawer are outside it).
    std::function<void(QWidget& contentColumn, StudioSession& session)> dropCurtain;

    // --- Sheets ---

    // The poster's occasion, name, caption and small line, edited together.
    SheetView wordingSheet;
    // The six design ideas of the open design choice.
    std::function<QWidget*(StudioSession& session, std::shared_ptr<DesignChoice> choice, StudioSheet& sheet)>
        designIdeasSheet;
    // The show exported as a video; the sheet cannot be dismissed, only its own controls end it.
    SheetView videoExportSheet;
    // The import of a public iCloud shared album from the text a link was found in.
    std::function<QWidget*(StudioSession& session, const QString& text, StudioSheet& sheet)> iCloudImportSheet;

    // --- Show commands (the toolbar's) ---

    // Opens the show window of a project folder, or brings the one open for it to the front.
    std::function<void(const std::filesystem::path& project)> openShow;
    // Asks where to save the show package of the session's project and writes it there.
    std::function<void(StudioSession& session)> saveShowPackage;

    // The table the application fills at start; windows made afterwards take a copy.
    [[nodiscard]] static StudioViews& shared();
};

// What stands where a view is not available yet: a placeholder with the view's name (in the user's
// language) and a line saying it is not there yet.
[[nodiscard]] QWidget* viewPlaceholder(const QString& name);

}  // namespace rirazovar
