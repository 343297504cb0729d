#include "app/friends/friend_links_model.h"

#include <QMetaObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <system_error>
#include <utility>

#include "app/base/failure_text.h"
#include "app/base/localized.h"
#include "app/friends/friend_link_store.h"
#include "app/ordering/purchases.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "app/studio/error_text.h"
#include "engine/core/confined_path.h"
#include "engine/core/private_temporary.h"
#include "engine/sharing/drop_fetcher.h"
#include "engine/sharing/keychain_items.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;

QFuture<void> nothingToDo() { return QtFuture::makeReadyFuture(); }

// A future of the caller's and the promise that finishes it. A promise let go unfinished (its model
// went) cancels the future, which finishes all the same.
std::pair<std::shared_ptr<QPromise<void>>, QFuture<void>> started()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return {promise, promise->future()};
}

// A failure as the user reads it: a refusal of the service in its own words, a lost connection in the
// words the ordering screens use for it, anything else as every screen words it.
QString failureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DropsAPI::Failure& refusal) {
        return QString::fromStdString(refusal.message);
    } catch (const TransportError& lost) {
        return ErrorText::friendly(QString::fromStdString(Purchases::TransportError::from(lost, false).message));
    } catch (...) {
        return failureText(failure, ui::localized("Something went wrong."));
    }
}

// The answer of a call that runs on a worker: its value, or why there is none.
template <typename Value>
struct Outcome {
    std::optional<Value> value;
    std::exception_ptr failure;
};

template <typename Work>
auto outcomeOf(Work&& work) -> Outcome<decltype(work())>
{
    Outcome<decltype(work())> outcome;
    try {
        outcome.value = std::forward<Work>(work)();
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// Closes a link on the service. A failure is left unanswered: the link is forgotten here all the same,
// and the service ends it at its expiry.
void closeOnService(const DropsAPI& api, const FriendLink& link)
{
    try {
        api.close(link.dropID, link.ownerToken);
    } catch (...) {
    }
}

}  // namespace

// What a pass learned of one link, on a worker.
struct FriendLinksModel::LinkFetch {
    // None when the drop id names no folder of its own: the link is passed over.
    std::optional<fs::path> folder;
    std::optional<DropFetcher::Result> result;
    std::exception_ptr failure;
};

struct FriendLinksModel::Pass {
    Pass(Links links, DropsAPI api) : links(std::move(links)), api(std::move(api)) { promise.start(); }

    QPromise<void> promise;
    Links links;  // as they were when the pass began
    DropsAPI api;
    std::size_t next = 0;
};

// The decrypted files of one link in a pass, imported batch after batch.
struct FriendLinksModel::Import {
    FriendLink link;
    fs::path folder;
    std::vector<DropFetcher::Fetched> files;
    std::optional<QString> note;  // for the last batch's summary
    std::size_t next = 0;         // the first file of the next batch
};

FriendLinksModel::FriendLinksModel(StudioSession& session, Surroundings surroundings, QObject* parent)
    : QObject(parent), session_(&session), surroundings_(std::move(surroundings))
{
    // Other areas read the links through the property, as a sequence.
    qRegisterMetaType<Links>();
    links_ = loadUploadLinks(projectID());
    schedulePolling();
}

FriendLinksModel::~FriendLinksModel() { stop_->store(true); }

void FriendLinksModel::registerWithSessions()
{
    StudioSession::registerFriendLinksMaker([](StudioSession& session) -> QObject* { return new FriendLinksModel(session); });
}

FriendLinksModel* FriendLinksModel::of(StudioSession& session)
{
    return qobject_cast<FriendLinksModel*>(session.friendLinks());
}

// --- State ---

void FriendLinksModel::setLinks(Links links)
{
    if (links == links_)
        return;
    links_ = std::move(links);
    emit linksChanged();
}

void FriendLinksModel::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    emit busyChanged();
}

void FriendLinksModel::setError(std::optional<QString> error)
{
    if (error == error_)
        return;
    error_ = std::move(error);
    emit errorChanged();
}

void FriendLinksModel::setWantsCreate(bool wanted)
{
    if (wanted == wantsCreate_)
        return;
    wantsCreate_ = wanted;
    emit wantsCreateChanged();
}

void FriendLinksModel::setStatus(const std::string& dropID, Status status)
{
    status_[dropID] = status;
    emit statusChanged();
}

void FriendLinksModel::forget(const std::string& dropID)
{
    Links kept = links_;
    std::erase_if(kept, [&](const FriendLink& link) { return link.dropID == dropID; });
    setLinks(std::move(kept));
    if (status_.erase(dropID) > 0)
        emit statusChanged();
}

std::optional<std::chrono::seconds> FriendLinksModel::timerInterval() const { return timerInterval_; }

std::optional<DropsAPI> FriendLinksModel::dropsAPI() const
{
    const auto base = Purchases::apiBase();
    if (!base)
        return std::nullopt;
    TransferSettings settings;
    settings.certificateAuthorities = Purchases::configuration().certificateAuthorities;
    settings.cancelFlag = stop_;
    return DropsAPI(*base, {}, std::move(settings));
}

std::string FriendLinksModel::projectID() const
{
    return session_ ? friendLinkProjectID(session_->project()) : std::string();
}

QString FriendLinksModel::serverMessage(const std::string& code, const std::string& message)
{
    if (code == "too_many_drops")
        return ui::localized("Three links can be open at a time. Close one first.");
    if (code == "not_found")
        return ui::localized("This link no longer exists.");
    return QString::fromStdString(message);
}

QString FriendLinksModel::keyringFailureText()
{
    return ui::localized("This link could not be kept in your keyring, so it was not made. Unlock your keyring and try "
                         "again.");
}

// --- Polling ---

void FriendLinksModel::schedulePolling()
{
    timer_.reset();
    timerInterval_.reset();
    if (links_.empty())
        return;
    const FriendLink::Time now = surroundings_.now();
    const bool young = std::any_of(links_.begin(), links_.end(),
                                   [&](const FriendLink& link) { return now - link.created < youngLinkAge; });
    timerInterval_ = young ? youngLinkInterval : pollingInterval;
    timer_ = surroundings_.timers(*timerInterval_, [this] {
        // The tick runs after the wait's own call has returned: it replaces the wait.
        QMetaObject::invokeMethod(this, &FriendLinksModel::tick, Qt::QueuedConnection);
    });
    // After what the GUI thread is doing now: a making ends (and is no longer busy) before its pass.
    QMetaObject::invokeMethod(this, [this] { static_cast<void>(fetch()); }, Qt::QueuedConnection);
}

void FriendLinksModel::tick()
{
    // The timer repeats; the pass's rescheduling then replaces it with one of a fresh interval.
    if (timerInterval_) {
        timer_ = surroundings_.timers(*timerInterval_, [this] {
            QMetaObject::invokeMethod(this, &FriendLinksModel::tick, Qt::QueuedConnection);
        });
    }
    fetch().then(this, [this] { schedulePolling(); });
}

// --- Making and closing ---

QFuture<void> FriendLinksModel::create(std::int64_t days, const QString& title)
{
    const auto api = dropsAPI();
    if (!session_ || !api)
        return nothingToDo();
    setBusy(true);
    setError(std::nullopt);
    // A link that cannot be kept would be lost at the next start while friends still upload to it.
    if (!canWriteKeychainItems()) {
        setError(keyringFailureText());
        setBusy(false);
        return nothingToDo();
    }

    const std::string project = projectID();
    const std::string installID = Purchases::installID().toStdString();
    const LinkKey key = LinkKey::generate();
    auto [promise, future] = started();
    QtConcurrent::run([api = *api, project, installID, publicKey = key.publicKeyX963(), days] {
        return outcomeOf([&] { return api.create(project, installID, publicKey, days); });
    }).then(this, [this, api = *api, key, project, title = title.toStdString(), promise](Outcome<DropsAPI::Created> made) {
        if (!made.value) {
            try {
                std::rethrow_exception(made.failure);
            } catch (const DropsAPI::Failure& refusal) {
                setError(serverMessage(refusal.code, refusal.message));
            } catch (...) {
                setError(failureMessage(made.failure));
            }
            setBusy(false);
            promise->finish();
            return;
        }
        const FriendLink link{made.value->dropID,     project,
                              key.raw(),               made.value->ownerToken,
                              title,                   made.value->expiresAt,
                              std::chrono::floor<std::chrono::microseconds>(surroundings_.now())};
        if (!storeLink(link)) {
            // Kept nowhere, the link would outlive this run on the service with no way to collect it.
            QtConcurrent::run([api, link] { closeOnService(api, link); }).then(this, [this, promise] {
                setError(keyringFailureText());
                setBusy(false);
                promise->finish();
            });
            return;
        }
        Links links = links_;
        links.insert(links.begin(), link);
        setLinks(std::move(links));
        schedulePolling();
        setBusy(false);
        promise->finish();
    });
    return future;
}

QFuture<void> FriendLinksModel::close(const FriendLink& link)
{
    const auto forgetLink = [this, link] {
        deleteStoredLink(link);
        forget(link.dropID);
    };
    const auto api = dropsAPI();
    if (!api) {
        forgetLink();
        return nothingToDo();
    }
    auto [promise, future] = started();
    QtConcurrent::run([api = *api, link] { closeOnService(api, link); }).then(this, [forgetLink, promise] {
        forgetLink();
        promise->finish();
    });
    return future;
}

// --- A pass ---

QFuture<void> FriendLinksModel::fetch()
{
    if (!session_)
        return nothingToDo();
    auto api = dropsAPI();
    if (!api || links_.empty() || busy_ || !session_->canEdit())
        return nothingToDo();
    setBusy(true);
    const auto pass = std::make_shared<Pass>(links_, std::move(*api));
    QFuture<void> future = pass->promise.future();
    nextLink(pass);
    return future;
}

void FriendLinksModel::nextLink(const std::shared_ptr<Pass>& pass)
{
    while (pass->next < pass->links.size()) {
        const FriendLink link = pass->links[pass->next++];
        auto key = link.key();
        // A stored key that is no key is passed over in every pass.
        if (!key)
            continue;
        const auto failed = failedFiles_.find(link.dropID);
        const std::set<std::string> skip = failed != failedFiles_.end() ? failed->second : std::set<std::string>();
        QtConcurrent::run([api = pass->api, link, key = std::move(*key), skip] {
            LinkFetch fetched;
            try {
                fetched.folder = confinedPath(privateTemporaryFolder(), folderPrefix + link.dropID);
                if (!fetched.folder)
                    return fetched;
                fetched.result = DropFetcher(api).fetch(link.dropID, link.ownerToken, key, *fetched.folder, skip);
                if (fetched.result->fetched.empty()) {
                    std::error_code ignored;  // an empty folder left behind harms nothing
                    fs::remove_all(*fetched.folder, ignored);
                }
            } catch (...) {
                fetched.failure = std::current_exception();
            }
            return fetched;
        }).then(this, [this, pass, link](LinkFetch fetched) { receiveFetch(pass, link, std::move(fetched)); });
        return;
    }
    endPass(pass);
}

void FriendLinksModel::receiveFetch(const std::shared_ptr<Pass>& pass, const FriendLink& link, LinkFetch fetched)
{
    if (fetched.failure) {
        try {
            std::rethrow_exception(fetched.failure);
        } catch (const DropsAPI::Failure& refusal) {
            // A link the service no longer knows is forgotten without a word.
            if (refusal.code == "not_found") {
                deleteStoredLink(link);
                forget(link.dropID);
                nextLink(pass);
                return;
            }
        } catch (...) {
        }
        setError(failureMessage(fetched.failure));
        nextLink(pass);
        return;
    }
    if (!fetched.result) {
        nextLink(pass);
        return;
    }

    const DropFetcher::Result& result = *fetched.result;
    failedFiles_[link.dropID].insert(result.failed.begin(), result.failed.end());
    // A link closed while the pass listed it keeps no status; what it brought is still taken in.
    const bool listed = std::any_of(links_.begin(), links_.end(),
                                    [&](const FriendLink& kept) { return kept.dropID == link.dropID; });
    if (listed)
        setStatus(link.dropID, Status{result.listing.open, result.listing.photos, result.listing.videos, surroundings_.now()});
    // With nothing new, or while the project cannot take files, nothing is imported and nothing is
    // deleted on the service; decrypted files wait in the folder for a later pass.
    if (result.fetched.empty() || !session_ || !session_->canEdit()) {
        nextLink(pass);
        return;
    }

    auto import = std::make_shared<Import>();
    import->link = link;
    import->folder = *fetched.folder;
    import->files = result.fetched;
    if (!result.failed.empty()) {
        const auto count = static_cast<double>(result.failed.size());
        import->note = ui::localizedCount("%lld files from friends could not be opened and stay on the server.", count,
                                          {QString::number(result.failed.size())});
    }
    importNextBatch(pass, import);
}

void FriendLinksModel::importNextBatch(const std::shared_ptr<Pass>& pass, const std::shared_ptr<Import>& import)
{
    const std::size_t first = import->next;
    const std::size_t end = std::min(import->files.size(), first + std::max<std::size_t>(1, surroundings_.importBatch));
    import->next = end;
    const bool last = end == import->files.size();

    StudioSession::ImportRun run{
        .items = {},
        // Others' files, taken as they come: no archive is opened.
        .ownFiles = false,
        .cleanupFolder = last ? std::optional(import->folder) : std::nullopt,
        .session = session_,
        .completion = {},
        .videoExtensions = StudioSession::videoExtensions(),
        .tile = std::nullopt,
        .store = session_->store(),
        .dates = {},
        .senders = {},
        .note = last ? import->note : std::nullopt,
    };
    for (std::size_t index = first; index < end; ++index) {
        const DropFetcher::Fetched& file = import->files[index];
        run.items.push_back(file.file);
        if (auto date = file.date())
            run.dates.emplace(file.file, std::move(*date));
        if (file.header.sender)
            run.senders.emplace(file.file, *file.header.sender);
    }
    run.completion = [self = QPointer(this), pass, import, first, end](const std::vector<fs::path>& processed) {
        if (!self)
            return;
        self->importTaken(import, first, end, processed);
        // The import tells the session of its end after this call: the next batch, or the next link,
        // comes after that.
        QMetaObject::invokeMethod(
            self,
            [self, pass, import] {
                if (import->next < import->files.size() && self->session_ && self->session_->canEdit())
                    self->importNextBatch(pass, import);
                else
                    self->nextLink(pass);
            },
            Qt::QueuedConnection);
    };

    session_->setJob(StudioSession::Job{true, ui::localized("Adding files…"), std::nullopt, std::nullopt});
    session::inBackground([run = std::move(run)]() mutable { StudioSession::importFilesTask(std::move(run)); });
}

void FriendLinksModel::importTaken(const std::shared_ptr<Import>& import, std::size_t first, std::size_t end,
                                   const std::vector<fs::path>& processed)
{
    std::map<fs::path, std::string> given;
    for (std::size_t index = first; index < end; ++index)
        given.emplace(import->files[index].file, import->files[index].fileID);
    std::vector<std::string> taken;
    for (const fs::path& file : processed) {
        if (const auto found = given.find(file); found != given.end()) {
            taken.push_back(found->second);
            given.erase(found);
        }
    }
    // What the import was given and did not take stays on the service, and is passed over for the rest
    // of the run instead of being downloaded and refused again at every pass.
    for (const auto& [file, fileID] : given)
        failedFiles_[import->link.dropID].insert(fileID);

    const auto api = dropsAPI();
    if (taken.empty() || !api)
        return;
    // Not awaited: a following pass may list files whose deletion is still under way, and imports them
    // as already there. A failed deletion is not repeated.
    session::inBackground([api = *api, link = import->link, taken] {
        for (const std::string& fileID : taken) {
            try {
                api.deleteFile(link.dropID, fileID, link.ownerToken);
            } catch (...) {
            }
        }
    });
}

void FriendLinksModel::endPass(const std::shared_ptr<Pass>& pass)
{
    setBusy(false);
    pass->promise.finish();
}

}  // namespace rirazovar
