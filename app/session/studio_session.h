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
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/base/design_profiles.h"
#include "app/session/completion.h"
#include "app/session/design_choice.h"
#include "app/session/icloud_import_request.h"
#include "app/session/journey_step.h"
#include "app/session/project_image_cache.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar {

class SuggestionIndex;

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

    // Opens the project folder: settings made when missing, friends' old uploads sorted, the documents
    // read, a retired poster size moved. Never fails: what cannot be read becomes loadError. The actions
    // of the session (one at opening included) go through runAction.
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

    // The visual suggestion index of the project's photos.
    [[nodiscard]] SuggestionIndex& suggestionIndex();
    // The friend upload links of the project: a model the friends area makes (it holds the session
    // weakly); none while no area has registered a maker.
    [[nodiscard]] QObject* friendLinks();
    static void registerFriendLinksMaker(std::function<QObject*(StudioSession& session)> make);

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
    // The layout's own background colour, when it has one.
    [[nodiscard]] std::optional<QString> ownBackground() const;
    // The current layout was made from an earlier one.
    [[nodiscard]] bool hasParentLayout() const;

    // --- Loading ---

    // Reads the documents again and publishes each as soon as it is read. A document that cannot be
    // read stops the reading: loadError tells why, and what was read before stays published.
    void reload();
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
    // Publishes the end of an action: the job, the documents again, the notice.
    void finishAction(const QString& action, const std::optional<QString>& error);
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

    // --- Candidates for a tile ---

    // The order photos are offered in for a tile: uploads first, then favourites, then by score, highest
    // first. True when a goes before b.
    [[nodiscard]] static bool candidateOrder(const JSON& a, const JSON& b);
    // Sorts photo records by candidateOrder, keeping the order of records that compare equal.
    static void sortCandidates(std::vector<JSON>& photos);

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

private:
    // Assigns and announces the change; nothing when the value is the same.
    template <typename Value>
    void publish(Value& member, Value value, void (StudioSession::*changed)());

    void setLoadError(std::optional<QString> error);
    void setSuggestedGrounds(SuggestedGrounds grounds);
    // The upload migration of opening, when another writer held the project: waits for it off the GUI
    // thread, then reads the documents again and moves a retired size.
    void migrateWhenFree();

    std::filesystem::path project_;
    ProjectStore store_;
    std::filesystem::path assets_;
    JSON layout_ = JSON::object();
    JSON manifest_ = JSON::object();
    JSON settings_ = JSON::object();
    Documents compositions_;
    Documents removed_;
    Documents videos_;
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
    std::unique_ptr<SuggestionIndex> suggestionIndex_;
};

}  // namespace rirazovar
