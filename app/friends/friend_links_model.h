#pragma once
// The upload links of the open project: it makes links on the drops service, keeps them in the keyring,
// polls each one for what friends sent, decrypts that into the private temporary folder, hands it to
// the project's file import, deletes on the service what the project took, and closes links.
//
// One model per open project, made by the session on first use (StudioSession::friendLinks()) and held
// weakly the other way. Lives on the GUI thread: every member is read and changed there; the service's
// calls and the decryption run on workers and come back to it. The service is the shop's
// (Purchases::apiBase(), https only, with the shop's trust), so the owner tokens go nowhere else;
// without it no call is made. Polling runs every 120 seconds while a link is less than an hour old,
// else every 600, each tick followed by a pass and by the pass of its rescheduling; a pass runs only
// while the project can be edited, and never beside another.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/friends/friend_link.h"
#include "app/studio/studio_timers.h"
#include "engine/selection/uploads.h"
#include "engine/sharing/drops_api.h"

namespace rirazovar {

class StudioSession;

// What the links model takes from around it; tests give their own.
struct FriendLinksSurroundings {
    // The polling timer's ticks are calls after a wait.
    TimerSource timers = singleShotTimers();
    std::function<FriendLink::Time()> now = [] { return std::chrono::system_clock::now(); };
    // The most files one import is given: more are imported in batches of this size, one after another.
    std::size_t importBatch = Uploads::maxFilesAtOnce;
};

class FriendLinksModel : public QObject {
    Q_OBJECT
public:
    // The last listing the service gave for a link in this run.
    struct Status {
        bool open = false;  // the link still takes uploads
        std::int64_t photos = 0;
        std::int64_t videos = 0;
        std::optional<FriendLink::Time> checked;  // when the listing came
        friend bool operator==(const Status&, const Status&) = default;
    };
    using Links = std::vector<FriendLink>;
    using Statuses = std::map<std::string, Status>;  // by drop id
    using FileIDs = std::map<std::string, std::set<std::string>>;

    using Surroundings = FriendLinksSurroundings;

    static constexpr std::chrono::seconds youngLinkInterval{120};
    static constexpr std::chrono::seconds pollingInterval{600};
    static constexpr std::chrono::seconds youngLinkAge{3600};
    // The temporary folder of a link's decrypted files is this prefix and its drop id.
    static constexpr const char* folderPrefix = "drop-";

    Q_PROPERTY(Links links READ links NOTIFY linksChanged)
    Q_PROPERTY(Statuses status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool wantsCreate READ wantsCreate WRITE setWantsCreate NOTIFY wantsCreateChanged)

    // Loads the project's links from the keyring and starts polling when there are any.
    explicit FriendLinksModel(StudioSession& session, Surroundings surroundings = {}, QObject* parent = nullptr);
    // Ends the service's transfers that still run; the timer goes with the model.
    ~FriendLinksModel() override;

    // Has every session make its model with the default surroundings (the application does so at
    // launch).
    static void registerWithSessions();
    // The session's model; none while no maker is registered.
    [[nodiscard]] static FriendLinksModel* of(StudioSession& session);

    // --- Published state ---

    // Newest first.
    [[nodiscard]] const Links& links() const { return links_; }
    [[nodiscard]] const Statuses& status() const { return status_; }
    // A link is being made or a pass runs.
    [[nodiscard]] bool busy() const { return busy_; }
    // The last failure to show: of a making, or of a link's listing in a pass. Cleared when a making
    // starts.
    [[nodiscard]] const std::optional<QString>& error() const { return error_; }
    // A request to open the making sheet, which the links view answers and sets back to false.
    [[nodiscard]] bool wantsCreate() const { return wantsCreate_; }
    void setWantsCreate(bool wanted);

    // --- Not published ---

    // Per link, the files tried in this run and not taken (not decrypted, or refused by the import):
    // later passes of this run leave them on the service.
    [[nodiscard]] const FileIDs& failedFiles() const { return failedFiles_; }
    // The polling timer's interval; none while there is no timer.
    [[nodiscard]] std::optional<std::chrono::seconds> timerInterval() const;

    // --- Operations ---
    // Each future finishes on the GUI thread when the operation is over (at once when it does nothing).

    // Makes a link open for `days` days under the title. Nothing without the session or a service. The
    // keyring is asked first: a link that could not be kept is not made; and when the new record cannot
    // be stored after all, the link is closed on the service again and nothing is published.
    QFuture<void> create(std::int64_t days, const QString& title);
    // Closes the link on the service (a failure there is ignored), forgets it in the keyring and drops
    // it from the list and the statuses.
    QFuture<void> close(const FriendLink& link);
    // One polling pass over every link, newest first: list and decrypt what is new, hand it to the
    // file import and wait for it, then delete on the service what the project took. Does nothing
    // without the session or a service, without links, while busy, or while the project cannot be
    // edited.
    QFuture<void> fetch();
    // Replaces the timer with one of the interval the links' ages give (none without links) and starts
    // a pass after what the GUI thread is doing now.
    void schedulePolling();

    // The text of a service's refusal: its own sentence for "too_many_drops" and "not_found", the
    // service's message for any other code.
    [[nodiscard]] static QString serverMessage(const std::string& code, const std::string& message);
    // What a making shows when the keyring cannot keep the link.
    [[nodiscard]] static QString keyringFailureText();

signals:
    void linksChanged();
    void statusChanged();
    void busyChanged();
    void errorChanged();
    void wantsCreateChanged();

private:
    struct Pass;
    struct LinkFetch;
    struct Import;

    void setLinks(Links links);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setStatus(const std::string& dropID, Status status);
    void forget(const std::string& dropID);

    [[nodiscard]] std::optional<DropsAPI> dropsAPI() const;
    [[nodiscard]] std::string projectID() const;
    void tick();

    void nextLink(const std::shared_ptr<Pass>& pass);
    void receiveFetch(const std::shared_ptr<Pass>& pass, const FriendLink& link, LinkFetch fetched);
    void importNextBatch(const std::shared_ptr<Pass>& pass, const std::shared_ptr<Import>& import);
    void importTaken(const std::shared_ptr<Import>& import, std::size_t first, std::size_t end,
                     const std::vector<std::filesystem::path>& processed);
    void endPass(const std::shared_ptr<Pass>& pass);

    QPointer<StudioSession> session_;
    Surroundings surroundings_;
    Links links_;
    Statuses status_;
    bool busy_ = false;
    std::optional<QString> error_;
    FileIDs failedFiles_;
    bool wantsCreate_ = false;
    std::unique_ptr<PendingCall> timer_;
    std::optional<std::chrono::seconds> timerInterval_;
    // Set as the model goes: the transfers of its passes, makings and closings end.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace rirazovar

Q_DECLARE_METATYPE(rirazovar::FriendLink)
