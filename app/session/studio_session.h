#pragma once
// One open project as the studio sees it: its documents (current layout, manifest, settings, saved
// compositions, removed photos, videos) as observable state, what the session is doing (the job) and
// last told the user (the notice), the studio's focus and selection, and the one road by which every
// edit reaches the engine: run(), which carries the action out off the GUI thread and then reads the
// documents again. Only the engine writes the documents; the session learns of every change through
// reload().
//
// Lives on the GUI thread: every member is read and changed there, and each published member is a
// property with a change signal. Work that leaves the GUI thread holds the session through a QPointer
// and comes back by a queued call; a session let go meanwhile is simply not told.
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/design_profiles.h"
#include "app/base/mac_notifications.h"
#include "app/base/sleep_inhibitor.h"
#include "app/session/completion.h"
#include "app/session/design_choice.h"
#include "app/session/icloud_import_request.h"
#include "app/session/journey_step.h"
#include "app/session/project_image_cache.h"
#include "app/session/project_reading.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/project/project_store.h"

class QThreadPool;

namespace rirazovar {

class OutcomeWaiters;
class PhotoPlaces;
class PrintWorker;
class SuggestionIndex;
class TaskCancellation;

class StudioSession : public QObject {
    Q_OBJECT
public:
    // What the session is doing or last did.
    struct Job {
        bool busy = false;              // an edit action runs
        QString message;                // "Ready", "Working…", the engine's progress, "Saved", "Could not finish"
        std::optional<QString> error;   // the last action's error text; none after a success
        std::optional<QString> action;  // the running action's name; none when idle
        friend bool operator==(const Job&, const Job&) = default;
    };
    // A status message for the user.
    struct Notice {
        QString text;
        bool isError = false;
        friend bool operator==(const Notice&, const Notice&) = default;
    };
    using PhotoIDs = std::set<std::string>;
    using Documents = JSON::Array;
    using SuggestedGrounds = std::vector<DesignProfiles::SuggestedGround>;

    // One edit action carried out on the project's files. Called on a worker thread; progress may be
    // called from any thread. Throws what the engine throws; returns when the files are written.
    struct ActionRequest {
        ProjectStore store;
        std::filesystem::path assets;
        std::string action;
        JSON payload;
    };
    using ActionCall = std::function<void(const ActionRequest& request, const StudioActions::Progress& progress)>;
    // What run() hands its caller on the GUI thread: true when the action succeeded.
    using ActionCompletion = std::function<void(bool succeeded)>;
    // Asks the user where to save a copy of a file, without blocking: answer is called on the GUI thread
    // with the chosen destination, or none when the user cancels.
    using SavePanel = std::function<void(const QString& suggestedName,
                                         std::function<void(std::optional<std::filesystem::path>)> answer)>;

    // One import of files into the project (importFilesTask()), with everything it needs: it outlives
    // the session that started it, which it holds only weakly.
    struct ImportRun {
        // Files, folders and zip archives, in the order given.
        std::vector<std::filesystem::path> items;
        // The user's own files: archives are opened and images are the user's own. Others' files are
        // taken as they come, as images from others.
        bool ownFiles = true;
        // A folder the run removes when it ends (the download folder of the feature that started it).
        std::optional<std::filesystem::path> cleanupFolder;
        // Told of the files' progress and the result, on the GUI thread, while it exists.
        QPointer<StudioSession> session;
        // Told on the GUI thread which files were imported or found already present, in the order
        // handled; also when the session is gone.
        std::function<void(const std::vector<std::filesystem::path>& processed)> completion;
        // Lower-case extensions, without the dot, of the files imported as videos.
        std::set<std::string> videoExtensions;
        // A tile that receives the first photo imported or found present, instead of the uploads.
        std::optional<std::int64_t> tile;
        ProjectStore store;
        // Per file as given: the date an image without one of its own is given, and who sent it.
        std::map<std::filesystem::path, std::string> dates;
        std::map<std::filesystem::path, std::string> senders;
        // One more sentence for the summary, which is then shown as an error.
        std::optional<QString> note;
    };

    Q_PROPERTY(rirazovar::JSON layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(rirazovar::JSON manifest READ manifest NOTIFY manifestChanged)
    Q_PROPERTY(rirazovar::JSON settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(Documents compositions READ compositions NOTIFY compositionsChanged)
    Q_PROPERTY(Documents removed READ removed NOTIFY removedChanged)
    Q_PROPERTY(Documents videos READ videos NOTIFY videosChanged)
    Q_PROPERTY(std::optional<rirazovar::JSON> printJob READ printJob WRITE setPrintJob NOTIFY printJobChanged)
    Q_PROPERTY(SuggestedGrounds suggestedGrounds READ suggestedGrounds NOTIFY suggestedGroundsChanged)
    Q_PROPERTY(Job job READ job WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(std::optional<Notice> notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeUndoable READ noticeUndoable WRITE setNoticeUndoable NOTIFY noticeUndoableChanged)
    Q_PROPERTY(PhotoIDs pendingRemoval READ pendingRemoval WRITE setPendingRemoval NOTIFY pendingRemovalChanged)
    Q_PROPERTY(PhotoIDs removingNow READ removingNow WRITE setRemovingNow NOTIFY removingNowChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError NOTIFY loadErrorChanged)
    Q_PROPERTY(std::optional<std::int64_t> selectedSlot READ selectedSlot WRITE setSelectedSlot NOTIFY selectedSlotChanged)
    Q_PROPERTY(std::optional<std::string> reviewingID READ reviewingID WRITE setReviewingID NOTIFY reviewingIDChanged)
    Q_PROPERTY(PhotoIDs selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(std::optional<rirazovar::ICloudImportRequest> iCloudImport READ iCloudImport WRITE setICloudImport
                   NOTIFY iCloudImportChanged)
    Q_PROPERTY(std::optional<std::string> swapIncoming READ swapIncoming WRITE setSwapIncoming NOTIFY swapIncomingChanged)
    Q_PROPERTY(std::optional<QString> requestedTab READ requestedTab WRITE setRequestedTab NOTIFY requestedTabChanged)
    Q_PROPERTY(bool editingWording READ editingWording WRITE setEditingWording NOTIFY editingWordingChanged)
    Q_PROPERTY(rirazovar::JourneyStep step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(std::optional<rirazovar::Completion> completion READ completion WRITE setCompletion NOTIFY completionChanged)
    Q_PROPERTY(QString orderFrame READ orderFrame WRITE setOrderFrame NOTIFY orderFrameChanged)
    Q_PROPERTY(std::shared_ptr<rirazovar::DesignChoice> designChoice READ designChoice WRITE setDesignChoice
                   NOTIFY designChoiceChanged)

    // The edit actions of the engine: StudioActions on the request's store and assets, with the press
    // colour profile color/ISOcoated_v2_eci.icc of the assets, reporting to progress.
    [[nodiscard]] static ActionCall studioActionsCall();
    // The platform's save dialog, shown over the active window and answering when it closes.
    [[nodiscard]] static SavePanel fileSavePanel();

    // Opens the project folder as its writer: what an edit cut short left settled, settings made when
    // missing, friends' old uploads sorted; then the documents read, a retired poster size moved. While
    // another writer holds the project the documents are read as its last whole edit left them, and the
    // rest waits for it. Never fails: what cannot be read becomes loadError. The actions of the session
    // (one at opening included) go through runAction.
    explicit StudioSession(std::filesystem::path project, ActionCall runAction = studioActionsCall(),
                           QObject* parent = nullptr);
    ~StudioSession() override;

    // --- The project ---

    [[nodiscard]] const std::filesystem::path& project() const { return project_; }
    [[nodiscard]] const ProjectStore& store() const { return store_; }
    // The engine's resources (fonts, colour profiles), handed to every engine object the session makes.
    [[nodiscard]] const std::filesystem::path& assets() const { return assets_; }

    // --- Published state ---

    // output/current.json; an empty object until it is read.
    [[nodiscard]] const JSON& layout() const { return layout_; }
    // The manifest without the removed photos.
    [[nodiscard]] const JSON& manifest() const { return manifest_; }
    [[nodiscard]] const JSON& settings() const { return settings_; }
    // The saved compositions, newest first.
    [[nodiscard]] const Documents& compositions() const { return compositions_; }
    // The removal records of data/removed.json.
    [[nodiscard]] const Documents& removed() const { return removed_; }
    [[nodiscard]] const Documents& videos() const { return videos_; }
    // The print worker's public job state; none without a job.
    [[nodiscard]] const std::optional<JSON>& printJob() const { return printJob_; }
    void setPrintJob(std::optional<JSON> printJob);
    // The background colours the design ideas suggest (loadSuggestedGrounds()).
    [[nodiscard]] const SuggestedGrounds& suggestedGrounds() const { return suggestedGrounds_; }
    [[nodiscard]] const Job& job() const { return job_; }
    void setJob(Job job);
    [[nodiscard]] const std::optional<Notice>& notice() const { return notice_; }
    // Every new notice, also one equal to the last, starts without an undo: code that offers one sets
    // noticeUndoable after the notice.
    void setNotice(std::optional<Notice> notice);
    [[nodiscard]] bool noticeUndoable() const { return noticeUndoable_; }
    void setNoticeUndoable(bool undoable);
    // Photos waiting to be removed, and photos whose removal runs.
    [[nodiscard]] const PhotoIDs& pendingRemoval() const { return pendingRemoval_; }
    void setPendingRemoval(PhotoIDs ids);
    [[nodiscard]] const PhotoIDs& removingNow() const { return removingNow_; }
    void setRemovingNow(PhotoIDs ids);
    // The text of the last failure to read the documents; none once they read.
    [[nodiscard]] const std::optional<QString>& loadError() const { return loadError_; }
    // The selected tile: after every reload none or an index into the layout's "tiles".
    [[nodiscard]] std::optional<std::int64_t> selectedSlot() const { return selectedSlot_; }
    void setSelectedSlot(std::optional<std::int64_t> slot);
    // The photo opened for review.
    [[nodiscard]] const std::optional<std::string>& reviewingID() const { return reviewingID_; }
    void setReviewingID(std::optional<std::string> id);
    // The photos chosen together.
    [[nodiscard]] const PhotoIDs& selection() const { return selection_; }
    void setSelection(PhotoIDs ids);
    // A request for the iCloud shared-album import sheet; the sheet sets it back to none.
    [[nodiscard]] const std::optional<ICloudImportRequest>& iCloudImport() const { return iCloudImport_; }
    void setICloudImport(std::optional<ICloudImportRequest> request);
    // A photo waiting to be put into a tile.
    [[nodiscard]] const std::optional<std::string>& swapIncoming() const { return swapIncoming_; }
    void setSwapIncoming(std::optional<std::string> id);
    // A tab the studio window is asked to show.
    [[nodiscard]] const std::optional<QString>& requestedTab() const { return requestedTab_; }
    void setRequestedTab(std::optional<QString> tab);
    [[nodiscard]] bool editingWording() const { return editingWording_; }
    void setEditingWording(bool editing);
    [[nodiscard]] JourneyStep step() const { return step_; }
    void setStep(JourneyStep step);
    [[nodiscard]] const std::optional<Completion>& completion() const { return completion_; }
    void setCompletion(std::optional<Completion> completion);
    // The frame of a print order; "none" for none.
    [[nodiscard]] const QString& orderFrame() const { return orderFrame_; }
    void setOrderFrame(QString frame);
    // The open design ideas; none while they are closed.
    [[nodiscard]] const std::shared_ptr<DesignChoice>& designChoice() const { return designChoice_; }
    void setDesignChoice(std::shared_ptr<DesignChoice> choice);

    // --- Members made on first use, kept for the session's life ---

    // The visual suggestion index of the project's photos. Shared: a search that runs off the GUI thread
    // holds it, so that closing the project meanwhile never frees it under the search or its build.
    [[nodiscard]] std::shared_ptr<SuggestionIndex> suggestionIndex();
    // The friend upload links of the project: a model the friends area makes (it holds the session
    // weakly); none while no area has registered a maker.
    [[nodiscard]] QObject* friendLinks();
    static void registerFriendLinksMaker(std::function<QObject*(StudioSession& session)> make);
    // The place labels of the project's photos, a child of the session.
    [[nodiscard]] PhotoPlaces& places();

    // --- Values derived from the documents, computed at each read ---

    // The poster's name, or "this person" when it has none.
    [[nodiscard]] QString displayName() const;
    // The file-name stem of the poster; "Vizuvo" when none can be made.
    [[nodiscard]] QString posterSlug() const;
    // The layout's occasion when it has a text (the empty one included), else the settings'.
    [[nodiscard]] QString occasion() const;
    // Favourite photos on at least one tile, each counted once.
    [[nodiscard]] std::int64_t favoritesInMosaic() const;
    // The file a project path of a document names: "/output/<path>" or "/data/<path>", the path staying
    // inside that folder after links are resolved. None for anything else; the file need not exist.
    [[nodiscard]] std::optional<std::filesystem::path> localURL(const JSON& reference) const;
    // The same for the project of a store, from any thread.
    [[nodiscard]] static std::optional<std::filesystem::path> localURL(const ProjectStore& store, const JSON& reference);
    // The layout's own background colour, when it has one.
    [[nodiscard]] std::optional<QString> ownBackground() const;
    // The current layout was made from an earlier one.
    [[nodiscard]] bool hasParentLayout() const;
    // Every photo record of the project: the manifest's photos in order, then the photo of each removal
    // record that has one, in the removal list's order.
    [[nodiscard]] std::vector<JSON> allPhotos() const;

    // --- Loading ---
    // Only the engine writes the documents; the session reads them again after every change. At the end
    // of an edit or an import they are read and compared on the worker that ran it, and the GUI thread
    // takes in only the documents that changed, each announced in the order they are read.

    // Reads the documents again on the GUI thread, as one state of the project (never half of an edit
    // another writer is making), and publishes each that changed, in order. A document that cannot be
    // read stops the reading: loadError tells why, and what was read before stays published.
    void reload();
    // The documents as published now, for a reading on another thread to compare with.
    [[nodiscard]] session::ProjectDocuments shownDocuments() const;
    // At opening: a poster of a size no longer printed moves to the size that replaces it, unless a print
    // job runs or an order for the old size is still open.
    void moveRetiredPaper();
    // The words a load or action failure is shown in: advice for a Photos library that cannot be found,
    // any other text unchanged.
    [[nodiscard]] static QString friendlyLoadError(const QString& message);

    // --- Edits ---

    // Runs an edit action unless one runs already or the print job is busy; returns at once. The job
    // shows the action's progress; at its end the documents are read again and the notice tells the
    // outcome. completion runs on the GUI thread, also when the session is gone by then.
    void run(const QString& action, const JSON& payload, ActionCompletion completion = {});
    // Publishes the end of an action: the job, the documents the action left, the notice.
    void finishAction(const QString& action, const std::optional<QString>& error, session::ProjectReading documents);
    // No action runs and the print job is not busy.
    [[nodiscard]] bool canEdit() const;
    // Whether a print job state holds one of the busy statuses ("queued", "preparing", "waiting",
    // "rendering", "pausing").
    [[nodiscard]] static bool printJobBusy(const std::optional<JSON>& printJob);

    // Saves a copy of an output file where the user chooses. The copy is written beside the destination
    // under a hidden name and then renamed over it, so a failed copy leaves the old file as it was.
    void download(const std::optional<std::filesystem::path>& file, const QString& suggestedName);
    // Asked by download(); replaceable.
    SavePanel savePanel = fileSavePanel();

    // Opens the design ideas and starts making them.
    void openDesignChoice();
    // Applies the design picked in the open ideas, or closes them when it is the poster's already.
    void applyDesignChoice();
    // Refreshes the suggested background colours; the future finishes once they are published.
    QFuture<void> loadSuggestedGrounds();

    // The edit actions, replaceable.
    ActionCall runAction;

    // --- Focus, selection and the review of uploads ---
    // At most one tile is selected or one photo outside the mosaic is under review; beside that a set
    // of photos may be selected together, and a photo may wait to be put into the next tile clicked.
    // The upload buckets: "used" (a tile shows it), "staged" (To review), "later" (every other upload).

    // The first tile that shows the photo.
    [[nodiscard]] std::optional<std::int64_t> slot(std::string_view photoID) const;
    // The photo of the tile; none for a slot outside the tiles or a tile without a text id.
    [[nodiscard]] std::optional<std::string> photoID(std::int64_t slot) const;
    // The photo of the selected tile, else the photo under review.
    [[nodiscard]] std::optional<std::string> focusedPhotoID() const;
    // Nothing in focus and nothing selected; a waiting photo keeps waiting.
    void clearSelection();
    // Puts a photo in focus: its tile when one shows it, else the photo for review. Only while edits are
    // possible; ends a waiting swap.
    void focus(const std::string& photoID);
    // A click on the poster: selects the tile (none for no tile), or puts the waiting photo into it.
    // Ignored while a job runs.
    void selectTile(std::optional<std::int64_t> slot);
    // Whether the window shows its drawer: a tile selected, a photo under review, or the selection panel.
    [[nodiscard]] bool drawerOpen() const;
    // Several photos selected, or one that is not among the manifest's photos (a removed one).
    [[nodiscard]] bool showsSelectionPanel() const;
    // Lets the photo wait for the next tile the user clicks.
    void beginSwap(const std::string& photoID);
    // Puts the photo into the tile through the edit entry; then reviews the next upload waiting in To
    // review, if any.
    void swapPhoto(const std::string& photoID, std::int64_t slot, const std::string& layoutID);
    // The uploads of the manifest in that bucket, in manifest order; none for a name that is no bucket.
    [[nodiscard]] std::vector<JSON> uploads(std::string_view bucket) const;
    // The bucket of an upload record: "used", "staged" or "later".
    [[nodiscard]] std::string bucket(const JSON& record) const;
    // Moves the upload under review to another review status ("staged" or "later") and goes on with the
    // upload that followed it in its bucket.
    void stageReviewedPhoto(const std::string& status);
    // Reviews the upload before (step −1) or after (+1) the one under review in its bucket, wrapping at
    // either end.
    void stepReview(std::int64_t step);
    // A notice that offers an undo.
    void showUndoableNotice(const QString& text);

    // --- Photo edits ---

    // The photos that may go into a tile: on no tile, not excluded, and approved when uploaded; in
    // candidateOrder.
    [[nodiscard]] std::vector<JSON> replacementCandidates() const;
    // Adds the photos of the set that the manifest lists and no tile shows to the mosaic.
    void addPhotos(const PhotoIDs& ids);
    // Gives the selected tile the photo, or one the engine chooses when none is given.
    void replaceSelectedTile(const std::optional<std::string>& photoID);
    // Gives a tile the caller saw (its "slot" and "id") the photo, unless the layout or that tile has
    // changed since; true when the replacement was sent.
    bool replaceTile(const JSON& tile, const std::string& photoID, const std::string& layoutID);
    // Removes one photo from the project.
    void removePhoto(const std::string& photoID);
    // Removes photos of the manifest from the project: at once when no job runs, else when it ends, all
    // removals made meanwhile in one action.
    void removePhotos(const PhotoIDs& ids);
    // Sends the removals that wait, unless a job runs.
    void flushPendingRemovals();
    // Brings removed photos back.
    void restorePhotos(const PhotoIDs& ids);
    // Puts photos back among those the automatic choice may place.
    void putBack(const PhotoIDs& ids);
    // "Removed 3 photos.", with "2 tiles in the mosaic now show other photos." when tiles changed.
    [[nodiscard]] static QString removalNotice(std::int64_t count, std::int64_t tiles);

    // --- Importing files ---

    // The extensions the studio imports as videos: mp4, mov, m4v, webm, mkv, avi.
    [[nodiscard]] static const std::set<std::string>& videoExtensions();
    // Imports the user's files, folders and zip archives off the GUI thread, into the uploads to review
    // or, given a slot, the first photo into that tile. Nothing while edits are impossible.
    void importFiles(const std::vector<std::filesystem::path>& items, std::optional<std::int64_t> slot = std::nullopt);
    // Asks for one photo file for the selected tile in a file dialog of its own, without blocking, and
    // imports it into that tile.
    void chooseFileForSelectedTile();
    // The import itself, on the calling thread (a worker's): one file after another, each under the
    // project's lock, the session told on the GUI thread; then the documents read again and one
    // summary. Never throws. The documents are compared with shown (shownDocuments() as the run began)
    // on this thread; without them the GUI thread compares.
    static void importFilesTask(ImportRun run, std::optional<session::ProjectDocuments> shown = std::nullopt);

    // --- Candidates for a tile ---

    // The order photos are offered in for a tile: uploads first, then favourites, then by score, highest
    // first. True when a goes before b.
    [[nodiscard]] static bool candidateOrder(const JSON& a, const JSON& b);
    // Sorts photo records by candidateOrder, keeping the order of records that compare equal.
    static void sortCandidates(std::vector<JSON>& photos);

    // --- The print job ---
    // Every project has one background job that makes its full-resolution (300 ppi) print: the
    // session's print worker, made as the session opens and kept for its life. Its reports come back to
    // the GUI thread one by one; while the job is busy, edits wait and the computer is kept from
    // sleeping on its own.

    // What print-file delivery ends with while the 300 ppi print is not made yet: the file goes to the
    // print partner later, without the user. It has no text of its own.
    class PrintStillPreparing : public std::exception {
    public:
        [[nodiscard]] const char* what() const noexcept override { return ""; }
    };

    // Makes the print worker of a project, on its store and the engine's resources. Called once, on the
    // GUI thread, as the session opens.
    using PrintWorkerFactory =
        std::function<std::shared_ptr<PrintWorker>(const ProjectStore& store, const std::filesystem::path& assets)>;
    // The engine's worker: originals copied out of the Photos library folder the manifest names, the
    // print rendered by printRender(), the current layout read from output/current.json.
    [[nodiscard]] static PrintWorkerFactory projectPrintWorker();
    // Renders a job's layout again, tile for tile, at print size as the run named by the job. The print
    // goes into its run folder only: the worker alone makes it the current layout, and only while the
    // poster is still the one printed.
    using PrintRender = std::function<JSON(const JSON& manifest, const JSON& layout, const std::string& run)>;
    [[nodiscard]] static PrintRender printRender(const ProjectStore& store, const std::filesystem::path& assets);
    // The factory of the sessions opened from now on: projectPrintWorker() unless replaced (tests).
    [[nodiscard]] static PrintWorkerFactory& printWorkerFactory();

    // Part of opening: makes the worker, hands its reports to receivePrintStatus on the GUI thread,
    // recovers a job an earlier run left and publishes its state.
    void setUpPrintWorker();
    // None only when the factory made none.
    [[nodiscard]] const std::shared_ptr<PrintWorker>& printWorker() const { return printWorker_; }
    // Starts or resumes the print of the current composition, unless an edit runs. With the print panel
    // folded, a notice says where to follow it. A print of the composition made already is given to the
    // current layout when it names none (attachFinishedPrint).
    void prepareFullResolutionPrint();
    // The current layout of a composition whose print is finished, that names no print of its own (an
    // undo back to the printed poster, the printed poster restored from the saved compositions), gets
    // that print off the GUI thread; then the documents are read again and the orders followed, so
    // that a paid order waiting for the print gets it. A failure to write the layout is a notice.
    void attachFinishedPrint();
    // The print job is of another composition than the current layout and is not moving: its print,
    // when it has one, shows an earlier version of the poster. A job state that names no composition
    // is taken as the current one's.
    [[nodiscard]] bool printJobOutOfDate() const;
    // "pause", "resume" or "retry"; a refusal becomes an error notice.
    void controlPrintWorker(std::string_view command);
    // One report of the worker: publishes it, keeps or lets go the computer, and on the step to
    // "complete" reads the documents again, announces the print and follows the print orders.
    void receivePrintStatus(const std::optional<JSON>& state);
    // Saves the press-ready printer PDF of the current print where the user chooses, exporting it first
    // when the layout names none.
    void downloadPrinterPDF();
    // Whether the session keeps the computer from sleeping for its print job.
    [[nodiscard]] bool holdsPrintActivity() const { return printActivity_ != nullptr; }
    // As the project closes: the worker asked to stop (its thread saves its progress; this waits a
    // bounded time), its later reports left unheard, and the computer let go.
    void stopPrintWork();

    // Shows a desktop notification; replaceable.
    using Notify = std::function<void(const MacNotifications::Notice& notice)>;
    // The desktop's notifications (MacNotifications::shared()).
    [[nodiscard]] static Notify desktopNotifications();
    Notify notify = desktopNotifications();

    // --- Print orders and the print file ---
    // data/print-orders.json holds the project's orders. Each refresh asks the shop about every order
    // whose file is not sent and, once one is paid and waits for it, makes the print partner's PDF and
    // uploads it: one delivery per order, and no order record ever lost.

    // The shop's order-status answer for a checkout, finishing on the GUI thread.
    using CheckoutStatusCall =
        std::function<QFuture<JSON>(const std::string& checkout, const std::shared_ptr<TaskCancellation>& cancellation)>;
    // Sends a checkout's print file to the upload target the shop names, finishing on the GUI thread.
    using PrintFileUpload =
        std::function<QFuture<void>(const std::filesystem::path& file, const std::string& checkout,
                                    const std::string& profile, const std::shared_ptr<TaskCancellation>& cancellation)>;
    // The shop's two calls, which the ordering area gives at launch (tests give theirs). Without them a
    // request fails at once.
    static void registerShop(CheckoutStatusCall checkoutStatus, PrintFileUpload uploadPrintPDF);

    // Writes a partner's PDF of a layout's print into the output folder and gives its report; runs on
    // the outputs queue.
    using PartnerExport = std::function<JSON(const JSON& layout, const std::filesystem::path& output,
                                             const JSON& settings, const std::string& profile)>;
    // PartnerPDF::exportPDF, its progress unheard.
    [[nodiscard]] static PartnerExport partnerPDFExport();
    PartnerExport exportPartner = partnerPDFExport();
    // The one thread every partner export of the process runs on, so that two never overlap.
    [[nodiscard]] static QThreadPool& outputsQueue();

    // The orders worth listing, newest first: paid, printing, shipped or delivered, or with an
    // "order_status" at all.
    [[nodiscard]] JSON::Array printOrders() const;
    // Merges one record into the orders file (into the first record with the same checkout id, else at
    // the end) and announces printOrdersChanged. A file that is there but cannot be read first moves
    // aside as print-orders.unreadable-<time>.json. Throws EngineError, writing nothing, when the file
    // cannot be moved aside or written.
    void recordPrintOrder(const JSON& record);
    // Follows every order whose print file is not sent, newest first and one after another, and
    // delivers the file of one that is paid and waits for it. Never fails. One refresh runs at a time:
    // asked while one runs, it runs once more after it (one more run for every ask meanwhile), reading
    // the file afresh; the future, each caller's own, finishes when the run that serves this ask has
    // ended. A delivery of an order already under way is waited for, and when it fails the refresh
    // delivers the order itself.
    QFuture<void> refreshPrintOrders();
    // Receives a delivery's progress line, localised.
    using DeliveryStatus = std::function<void(const QString& text)>;
    // The order's print file is recorded as sent: its record (the first of the checkout in the orders
    // file, the one merges reach) says "file_sent" true.
    [[nodiscard]] bool printFileSent(const std::string& checkout) const;
    // Makes the partner PDF of the current print for the profile, uploads it for the checkout, marks the
    // order "file_sent" and announces it; for an order whose file is recorded as sent it sends nothing
    // and succeeds at once. Fails with PrintStillPreparing while there is no print (and starts it unless
    // the print job is busy), or with the export's, the copy's or the upload's error. A second call for a
    // checkout being delivered joins that delivery: it hears its progress from then on (the last line at
    // once) and gets its outcome, in a future of its own as every caller does.
    QFuture<void> sendPrintFile(const std::string& checkout, const std::string& profile, DeliveryStatus status = {});
    // The partner PDF of the current print, made on the outputs queue.
    QFuture<std::filesystem::path> exportPartnerPDF(const std::string& profile);
    // A copy of the file in a new folder "rirazovar-<UUID>" (mode 0700) of the private temporary folder;
    // the folder goes again when the copy fails.
    [[nodiscard]] static std::filesystem::path temporaryCopy(const std::filesystem::path& file);
    // Removes the folder of such a copy; errors are ignored.
    static void removeTemporaryCopy(const std::filesystem::path& copy);

    // --- The project image cache ---

    // The cache every session shares, made on first use.
    [[nodiscard]] static ProjectImageCache& imageCache();
    // The image of a file in the project folder, from the cache or read off the GUI thread.
    [[nodiscard]] static QFuture<std::optional<QImage>> cachedImage(const std::filesystem::path& path);

signals:
    void layoutChanged();
    void manifestChanged();
    void settingsChanged();
    void compositionsChanged();
    void removedChanged();
    void videosChanged();
    void printJobChanged();
    void suggestedGroundsChanged();
    void jobChanged();
    void noticeChanged();
    void noticeUndoableChanged();
    void pendingRemovalChanged();
    void removingNowChanged();
    void loadErrorChanged();
    void selectedSlotChanged();
    void reviewingIDChanged();
    void selectionChanged();
    void iCloudImportChanged();
    void swapIncomingChanged();
    void requestedTabChanged();
    void editingWordingChanged();
    void stepChanged();
    void completionChanged();
    void orderFrameChanged();
    void designChoiceChanged();
    // The orders file changed: views that show the orders read them again.
    void printOrdersChanged();

private:
    // Assigns and announces the change; nothing when the value is the same.
    template <typename Value>
    void publish(Value& member, Value value, void (StudioSession::*changed)());

    void setLoadError(std::optional<QString> error);
    // Publishes the documents of a reading that changed, in reading order, then the load error, the
    // selected tile and the print job as reload() does. A reading that began before the one published
    // last saw older files: only the print job is refreshed then.
    void publishReading(session::ProjectReading reading);
    void setSuggestedGrounds(SuggestedGrounds grounds);
    // The writer's part of opening (the journal settled, settings made, uploads migrated), when another
    // writer held the project: waits for it off the GUI thread, then reads the documents again and
    // moves a retired size.
    void migrateWhenFree();

    // Begins the activity while the print job is busy, ends it otherwise.
    void applyPrintActivityRule();
    void savePrinterPDF();
    struct OrdersRefresh;
    struct Delivery;
    void runOrdersRefresh(std::shared_ptr<OutcomeWaiters> done);
    void followNextOrder(const std::shared_ptr<OrdersRefresh>& refresh);
    // Delivers a paid order's file for the refresh, then follows the next order. A delivery of the order
    // already under way is waited for; when it fails and mayTryAgain, the refresh makes its own attempt.
    void deliverForRefresh(const std::shared_ptr<OrdersRefresh>& refresh, const std::string& checkout,
                           const std::string& profile, bool mayTryAgain);
    void endOrdersRefresh(const std::shared_ptr<OrdersRefresh>& refresh);
    void deliverFile(const std::shared_ptr<Delivery>& delivery, const std::filesystem::path& pdf);
    // Ends the delivery, and forgets it while its session is still there.
    static void finishDelivery(const QPointer<StudioSession>& session, const std::shared_ptr<Delivery>& delivery);
    // The cancellation of the session's shop requests, cancelled as the session goes.
    [[nodiscard]] const std::shared_ptr<TaskCancellation>& shopRequests();

    std::filesystem::path project_;
    ProjectStore store_;
    std::filesystem::path assets_;
    JSON layout_ = JSON::object();
    std::string layoutKey_;  // the composition key of layout_, set before layout_ is announced
    JSON manifest_ = JSON::object();
    JSON settings_ = JSON::object();
    Documents compositions_;
    Documents removed_;
    Documents videos_;
    std::uint64_t readingShown_ = 0;  // the reading the documents were last published from
    std::optional<JSON> printJob_;
    SuggestedGrounds suggestedGrounds_;
    Job job_;
    std::optional<Notice> notice_;
    bool noticeUndoable_ = false;
    PhotoIDs pendingRemoval_;
    PhotoIDs removingNow_;
    std::optional<QString> loadError_;
    std::optional<std::int64_t> selectedSlot_;
    std::optional<std::string> reviewingID_;
    PhotoIDs selection_;
    std::optional<ICloudImportRequest> iCloudImport_;
    QObject* friendLinks_ = nullptr;  // a child of the session
    std::optional<std::string> swapIncoming_;
    std::optional<QString> requestedTab_;
    bool editingWording_ = false;
    JourneyStep step_ = JourneyStep::mosaic;
    std::optional<Completion> completion_;
    QString orderFrame_ = QStringLiteral("none");
    std::shared_ptr<DesignChoice> designChoice_;
    std::shared_ptr<SuggestionIndex> suggestionIndex_;
    PhotoPlaces* places_ = nullptr;  // a child of the session
    std::shared_ptr<PrintWorker> printWorker_;
    std::unique_ptr<SleepInhibitor::Hold> printActivity_;
    bool printWorkStopped_ = false;  // the project closes: reports already on their way go unheard
    bool ordersRefreshing_ = false;
    std::shared_ptr<OutcomeWaiters> nextOrdersRefresh_;      // the run asked for while one runs
    std::map<std::string, std::shared_ptr<Delivery>> deliveries_;  // by checkout id, while they run
    std::shared_ptr<TaskCancellation> shopRequests_;      // ends the shop's transfers with the session
};

}  // namespace rirazovar
