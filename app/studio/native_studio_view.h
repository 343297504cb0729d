#pragma once
// The window of an open project: three columns side by side (the settings sidebar, the content column
// and the drawer), the toolbar above them, the status toast at the foot of the content, and the sheets.
// What the content column holds follows the session's journey step and the chosen tab: the tab's view
// and the bar that leads on to the gift choice while the poster is tuned, the storefront and then the
// done screen after that. When the window is narrow, the drawer folds the sidebar away while it shows.
//
// The view owns no project data: it observes one session and changes it only by setting its step,
// resetting requestedTab, designChoice, editingWording and iCloudImport, and clearing the selection.
// Like the platform's views, it reacts once to what the session published in one turn of the event
// loop (a focus that moves from a tile to a photo under review passes through "nothing in focus").
#include <QPointer>
#include <QWidget>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/session/completion.h"
#include "app/session/journey_step.h"
#include "app/session/studio_session.h"
#include "app/studio/studio_tab.h"
#include "app/studio/studio_timers.h"
#include "app/studio/studio_toolbar.h"
#include "app/studio/studio_views.h"

class QAction;
class QSplitter;

namespace rirazovar {

class GiftBar;
class StatusToast;
class StudioSheet;

class NativeStudioView : public QWidget {
    Q_OBJECT
public:
    // The tabs of the content column (the sidebar's tab switch shows their titles).
    using StudioTab = rirazovar::StudioTab;
    // Which columns of the split view show: the sidebar beside the content, or the content alone. The
    // drawer shows while the session has something in focus, whatever this says.
    enum class Columns { all, detailOnly };
    Q_ENUM(Columns)
    // The sheets the window presents.
    enum class Sheet { saveComposition, savedCompositions, wording, iCloudImport, videoExport, designIdeas };
    Q_ENUM(Sheet)

    struct ColumnWidths {
        int minimum;
        int ideal;
        int maximum;
    };
    static constexpr ColumnWidths sidebarWidths{270, 300, 360};
    static constexpr int contentMinimumWidth = 320;
    static constexpr ColumnWidths drawerWidths{300, 340, 420};
    // Below this width (device-independent pixels, strictly) an opening drawer folds the sidebar away.
    static constexpr double foldWidth = 1340;
    // The status toast's distance from the foot of the content column: above the gift bar, or alone.
    static constexpr int toastLiftOverBar = 66;
    static constexpr int toastLiftAlone = 18;
    // After the return to the mosaic, the window goes back to its earlier width this much later.
    static constexpr std::chrono::milliseconds widthCorrectionDelay{300};

    // The window of the session, its views from the application's table (StudioViews::shared()).
    explicit NativeStudioView(StudioSession& session, QWidget* parent = nullptr);
    NativeStudioView(StudioSession& session, StudioViews views, QWidget* parent = nullptr);
    ~NativeStudioView() override;

    [[nodiscard]] StudioSession& session() const { return *session_; }
    // The poster's name when it has one, else the application's name; the window's title.
    [[nodiscard]] QString title() const;

    // --- The view's own state ---

    // The tab the content column shows at the mosaic step.
    [[nodiscard]] StudioTab tab() const { return tab_; }
    void setTab(StudioTab tab);
    // The save-composition, saved-compositions and video-export sheets are asked for.
    [[nodiscard]] bool saving() const { return saving_; }
    void setSaving(bool saving);
    [[nodiscard]] bool browsingSaved() const { return browsingSaved_; }
    void setBrowsingSaved(bool browsing);
    [[nodiscard]] bool exportingVideo() const { return exportingVideo_; }
    void setExportingVideo(bool exporting);
    [[nodiscard]] Columns columns() const { return columns_; }
    // The user's own change of the columns (the sidebar action, the splitter handle).
    void setColumns(Columns columns);
    // The split view's last measured width; 0 until it is first laid out.
    [[nodiscard]] double measuredWidth() const { return width_; }
    // The window hid the sidebar for the drawer and shows it again when the drawer closes.
    [[nodiscard]] bool foldedForDrawer() const { return foldedForDrawer_; }
    // The first-time tips show; once dismissed they stay away for every later project.
    [[nodiscard]] bool tips() const { return tips_; }
    void setTips(bool shown);
    // The user asked to go on while an edit was still being saved.
    [[nodiscard]] bool waitedForSave() const { return waitedForSave_; }

    // "Next: choose your gift": on to the gift choice, or, while an edit is still being saved, the
    // reason the window waits.
    void chooseGift();

    // --- Places of the studio's own views ---
    // Until a view is given, its place shows a placeholder naming it. The view given is owned by the
    // window; the one before it goes.

    void setSidebar(QWidget* sidebar);
    void setPosterView(QWidget* poster);
    // Laid over the top centre of the poster view, at its own size; nothing until given.
    void setSwapBanner(QWidget* banner);
    void setDrawer(QWidget* drawer);
    void setSaveCompositionSheet(StudioViews::SheetView view);
    void setSavedCompositionsSheet(StudioViews::SheetView view);

    // --- Parts, for the toolbar, the shell and tests ---

    // The window's toolbar: the sidebar action at its leading end, then the studio's items. At the
    // window's own top, or in the main window that holds the window while it shows there.
    [[nodiscard]] StudioToolbar& toolbar() const { return *toolbar_; }
    // Checked while the sidebar column shows; the user's way to show or hide it.
    [[nodiscard]] QAction& sidebarAction() const { return *sidebarAction_; }
    [[nodiscard]] QSplitter& splitter() const { return *splitter_; }
    [[nodiscard]] QWidget& sidebarColumn() const { return *sidebarColumn_; }
    [[nodiscard]] QWidget& contentColumn() const { return *contentColumn_; }
    [[nodiscard]] QWidget& drawerColumn() const { return *drawerColumn_; }
    [[nodiscard]] StatusToast& toast() const { return *toast_; }
    [[nodiscard]] GiftBar& giftBar() const { return *giftBar_; }
    // The sheet presented for `which`, none while it is not.
    [[nodiscard]] StudioSheet* sheet(Sheet which) const;

    // The delayed width correction's timer; replaceable (tests move time by hand).
    TimerSource timers = singleShotTimers();

    // Reads the session now instead of at the end of this turn of the event loop.
    void sync();

signals:
    void tabChanged();
    void savingChanged();
    void browsingSavedChanged();
    void exportingVideoChanged();
    void columnsChanged();
    void tipsChanged();
    void waitedForSaveChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Slot;
    struct PresentedSheet {
        QPointer<StudioSheet> sheet;
        QString key;        // which request the sheet shows (an item's id)
        bool quietly = false;  // closed by the window itself: the trigger is not reset
    };

    void scheduleSync();
    void buildColumns();
    void buildContent();

    // The rules.
    void followStep(JourneyStep step);
    void followDrawer(bool open);
    void followRequestedTab(const std::optional<QString>& request);
    void setColumnsByWindow(Columns columns);
    void applyColumns();
    void scheduleWidthCorrection();
    void splitterMoved();

    // What shows.
    void updateContent();
    void updateDrawer();
    void updateTitle();
    void updateSheets();
    // Presents the sheet while it is wanted for this key (an item's id), made by `make`, or a placeholder
    // naming it when there is no maker; reset puts the trigger back when the user or the sheet ends it.
    void present(Sheet which, bool wanted, const QString& key, bool dismissible, const QString& name,
                 const std::function<QWidget*(StudioSheet&)>& make, const std::function<void()>& reset);
    // Gives a column back its ideal width after the splitter handle had collapsed it.
    void restoreWidth(int index, const ColumnWidths& widths);

    QPointer<StudioSession> session_;
    StudioViews views_;
    StudioViews::SheetView saveCompositionSheet_;
    StudioViews::SheetView savedCompositionsSheet_;

    StudioTab tab_ = StudioTab::mosaic;
    bool saving_ = false;
    bool browsingSaved_ = false;
    bool exportingVideo_ = false;
    Columns columns_ = Columns::all;
    double width_ = 0;
    bool foldedForDrawer_ = false;
    bool tips_ = true;
    bool waitedForSave_ = false;

    // What the rules saw last: they act on changes only.
    JourneyStep seenStep_;
    bool seenDrawerOpen_;
    std::optional<QString> seenRequestedTab_;
    bool syncScheduled_ = false;

    // Handed to the main window while the window shows in one, which then owns it.
    QPointer<StudioToolbar> toolbar_;
    QAction* sidebarAction_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* sidebarColumn_ = nullptr;
    QWidget* contentColumn_ = nullptr;
    QWidget* drawerColumn_ = nullptr;
    StatusToast* toast_ = nullptr;
    GiftBar* giftBar_ = nullptr;

    Slot* printPanel_ = nullptr;
    Slot* storefront_ = nullptr;
    Slot* doneScreen_ = nullptr;
    std::optional<Completion> doneFor_;
    Slot* tipsStrip_ = nullptr;
    Slot* mosaicTab_ = nullptr;
    Slot* collectionTab_ = nullptr;
    Slot* uploadsTab_ = nullptr;
    QWidget* bottom_ = nullptr;
    QWidget* posterArea_ = nullptr;

    std::array<PresentedSheet, 6> sheets_;

    struct WidthCorrection {
        std::unique_ptr<PendingCall> call;
        std::shared_ptr<bool> spent = std::make_shared<bool>(false);
    };
    std::vector<WidthCorrection> widthCorrections_;
};

}  // namespace rirazovar
