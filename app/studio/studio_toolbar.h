#pragma once
// The studio window's toolbar. After the sidebar action at its leading end: the way back to the mosaic
// from the gift choice; and at its trailing end the show, the design ideas while the sidebar is hidden,
// the More menu (saved compositions, the show exports, the preview image) and Undo.
//
// It holds no state of its own: which items show and which are enabled follows the session's step, job,
// print job and layout, and the window's columns, at every change of them. Its items either ask the
// window for a sheet (through the window's flags) or call one operation of the session or of the shows.
// The window makes it and places it at its own top, or hands it to the main window that holds it.
#include <QPointer>
#include <QToolBar>
#include <filesystem>
#include <functional>

class QMenu;
class QToolButton;

namespace rirazovar {

class NativeStudioView;
class StudioSession;

class StudioToolbar : public QToolBar {
    Q_OBJECT
public:
    // The shows' commands; an empty one is not offered.
    struct ShowCommands {
        // Opens the show window of a project folder.
        std::function<void(const std::filesystem::path& project)> openShow;
        // Asks where to save the show package of the session's project and writes it there.
        std::function<void(StudioSession& session)> saveShowPackage;
    };

    // The toolbar of the window, `sidebar` (the window's own action) at its leading end.
    StudioToolbar(NativeStudioView& view, QAction& sidebar, ShowCommands shows, QWidget* parent = nullptr);

    // The items, in their order.
    [[nodiscard]] QAction& backToMosaic() const { return *back_; }
    [[nodiscard]] QAction& playShow() const { return *play_; }
    [[nodiscard]] QAction& designIdeas() const { return *designIdeas_; }
    [[nodiscard]] QAction& more() const { return *more_; }
    [[nodiscard]] QAction& undo() const { return *undo_; }
    // The More menu and its commands.
    [[nodiscard]] QMenu& moreMenu() const { return *moreMenu_; }
    [[nodiscard]] QAction& saveComposition() const { return *saveComposition_; }
    [[nodiscard]] QAction& savedCompositions() const { return *savedCompositions_; }
    [[nodiscard]] QAction& exportVideo() const { return *exportVideo_; }
    [[nodiscard]] QAction& exportPackage() const { return *exportPackage_; }
    [[nodiscard]] QAction& savePreviewImage() const { return *savePreviewImage_; }
    // The button that shows an item (none for an item hidden from the start).
    [[nodiscard]] QToolButton* button(QAction& item) const;

    // "Save Preview Image…": a copy of the layout's preview, saved where the user chooses under the
    // poster's file name, or the session's notice that it is not ready yet.
    void savePreview();

    // Shows and enables the items for the session and the window as they are now.
    void refresh();

private:
    QAction* addItem(const char* image, const QString& title, const QString& help, Qt::ToolButtonStyle style);

    QPointer<NativeStudioView> view_;
    QPointer<StudioSession> session_;
    ShowCommands shows_;

    QAction* back_ = nullptr;
    QAction* play_ = nullptr;
    QAction* designIdeas_ = nullptr;
    QAction* more_ = nullptr;
    QAction* undo_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    QAction* saveComposition_ = nullptr;
    QAction* savedCompositions_ = nullptr;
    QAction* exportVideo_ = nullptr;
    QAction* exportPackage_ = nullptr;
    QAction* savePreviewImage_ = nullptr;
};

}  // namespace rirazovar
