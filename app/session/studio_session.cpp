// The session's state, its opening and reloading, and the values derived from its documents.
#include "app/base/qt_text.h"
#include "app/session/studio_session.h"

#include <QDebug>
#include <QPointer>
#include <array>
#include <string_view>
#include <utility>

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/task_cancellation.h"
#include "app/session/photo_documents.h"
#include "app/session/photo_places.h"
#include "app/session/print_orders.h"
#include "app/session/session_tasks.h"
#include "engine/composition/poster_colours.h"
#include "engine/core/confined_path.h"
#include "engine/core/json_members.h"
#include "engine/print/catalog.h"
#include "engine/print/composition_key.h"
#include "engine/print/print_worker.h"
#include "engine/project/poster_settings.h"
#include "engine/selection/suggestion_index.h"

namespace rirazovar {

using session::failureOf;
using session::inBackground;
using session::onGuiThread;
using session::ProjectReading;

namespace {

bool isOneOf(const std::optional<std::string>& value, std::initializer_list<std::string_view> texts)
{
    if (!value)
        return false;
    for (const std::string_view candidate : texts)
        if (*value == candidate)
            return true;
    return false;
}

std::function<QObject*(StudioSession&)>& friendLinksMaker()
{
    static std::function<QObject*(StudioSession&)> make;
    return make;
}

}  // namespace

template <typename Value>
void StudioSession::publish(Value& member, Value value, void (StudioSession::*changed)())
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
}

// --- Opening ---

StudioSession::StudioSession(std::filesystem::path project, ActionCall runAction, QObject* parent)
    : QObject(parent),
      runAction(std::move(runAction)),
      project_(std::move(project)),
      store_(project_),
      assets_(appResourcesFolder() / "assets")
{
    job_.message = ui::localized("Ready");

    bool migrationWaits = false;
    if (auto failure = failureOf([&] {
            // Opening settles what an edit cut short left before anything is read. Another writer (an
            // import that outlived an earlier session of this project, a second instance) may hold the
            // project: the documents are then read as the last whole edit left them, and the opening
            // waits for the writer off the GUI thread.
            migrationWaits = !StudioActions(store_, assets_, std::nullopt).tryOpenProject();
        })) {
        setLoadError(std::move(failure));
    }
    reload();
    setUpPrintWorker();
    if (migrationWaits)
        migrateWhenFree();
    else
        moveRetiredPaper();
}

StudioSession::~StudioSession()
{
    // The print job saves its progress and stops: it resumes when the project opens again. The shop's
    // transfers end with the session.
    stopPrintWork();
    if (shopRequests_)
        shopRequests_->cancel();
}

void StudioSession::migrateWhenFree()
{
    setJob(Job{true, ui::localized("Working…"), std::nullopt, std::nullopt});
    QPointer<StudioSession> self(this);
    inBackground([self, actions = StudioActions(store_, assets_, std::nullopt)] {
        // As at opening, a failure's text would last only until the reload that follows.
        static_cast<void>(failureOf([&] { actions.openProject(); }));
        onGuiThread([self] {
            if (!self)
                return;
            self->setJob(Job{false, ui::localized("Ready"), std::nullopt, std::nullopt});
            self->reload();
            self->moveRetiredPaper();
        });
    });
}

void StudioSession::reload() { publishReading(ProjectReading::read(store_, shownDocuments())); }

session::ProjectDocuments StudioSession::shownDocuments() const
{
    return {manifest_, settings_, layout_, compositions_, removed_, videos_, readingShown_};
}

void StudioSession::publishReading(ProjectReading reading)
{
    // A reading that began before the one shown saw older files.
    if (reading.number > readingShown_) {
        // The reading's own comparison holds while the documents are still those it compared with.
        const bool compared = reading.comparedWith == readingShown_;
        readingShown_ = reading.number;
        // A slot of a change signal may publish a newer reading meanwhile; this one then stops.
        const auto overtaken = [&] { return readingShown_ != reading.number; };
        // The documents replaced go to a worker: freeing a large document takes about as long as reading it.
        std::vector<JSON> replaced;
        const auto take = [&]<typename Value>(Value& member, std::optional<ProjectReading::Document<Value>>& read,
                                              void (StudioSession::*changed)()) {
            if (!read || overtaken())
                return false;
            if (compared ? read->changed : member != read->value) {
                replaced.emplace_back(std::exchange(member, std::move(read->value)));
                if constexpr (std::is_same_v<Value, JSON>) {
                    if (changed == &StudioSession::layoutChanged)
                        layoutKey_ = compositionKey(member);
                }
                emit(this->*changed)();
            }
            return true;
        };
        // In reading order, up to the first document a failure left unread.
        static_cast<void>(take(manifest_, reading.manifest, &StudioSession::manifestChanged) &&
                          take(settings_, reading.settings, &StudioSession::settingsChanged) &&
                          take(layout_, reading.layout, &StudioSession::layoutChanged) &&
                          take(compositions_, reading.compositions, &StudioSession::compositionsChanged) &&
                          take(removed_, reading.removed, &StudioSession::removedChanged) &&
                          take(videos_, reading.videos, &StudioSession::videosChanged));
        if (!overtaken()) {
            setLoadError(reading.failure);
            const auto tiles = static_cast<std::int64_t>(arrayMember(layout_, "tiles").size());
            if (!reading.failure && selectedSlot_ && (*selectedSlot_ < 0 || *selectedSlot_ >= tiles))
                setSelectedSlot(std::nullopt);
        }
        if (!replaced.empty())
            inBackground([replaced = std::move(replaced)] {});
    }
    // What else the reading holds (documents equal to those shown, or not published) goes the same way.
    inBackground([reading = std::move(reading)] {});
    setPrintJob(printWorker_ ? printWorker_->publicState() : std::nullopt);
}

void StudioSession::moveRetiredPaper()
{
    if (loadError_)
        return;
    const std::string paper = stringMember(layout_, "paper").value_or("A2");
    const auto tiles = arrayMember(layout_, "tiles").size();
    const JSON::Array orders = readPrintOrders(store_.data(), PrintOrderSequence::fileOrder);
    if (tiles == 0 || printJobBusy(printJob_))
        return;
    const auto replacement = Catalog::movedSize(paper, PaperSystem::current() == PaperSystem::us);
    if (!replacement)
        return;
    for (const JSON& order : orders) {
        if (stringMember(order, "paper") != paper)
            continue;
        const JSON* sent = order.find("file_sent");
        const bool finished = (sent != nullptr && *sent == JSON(true)) ||
                              isOneOf(stringMember(order, "status"), {"expired", "refunded"}) ||
                              isOneOf(stringMember(order, "order_status"), {"cancelled", "delivered", "shipped", "failed"});
        // An order of the old size is still on its way: its print must stay the size that was paid for.
        if (!finished)
            return;
    }
    // The old size is the one read before the move: after it the layout names the new one.
    run(QStringLiteral("render"), JSON::object({{"paper", *replacement}}),
        [from = qtext(paper), to = qtext(*replacement)](bool succeeded) {
            qInfo().noquote() << QStringLiteral("Rirazovar: poster size %1 → %2 %3")
                                     .arg(from, to, succeeded ? QStringLiteral("done")
                                                              : QStringLiteral("failed; kept as it was"));
        });
}

QString StudioSession::friendlyLoadError(const QString& message)
{
    // The Photos library's own error, in English or in the language the engine speaks now.
    const QString notFound = ui::localized("Photos library not found: ");
    if (message.startsWith(QLatin1String("Photos library not found")) ||
        (!notFound.isEmpty() && message.startsWith(notFound)))
        return ui::localized("Rirazovar can’t find your Photos library.") + ' ' +
               ui::localized("Connect or mount the disk that holds the library folder, then try again.");
    return message;
}

// --- Published state ---

void StudioSession::setPrintJob(std::optional<JSON> printJob)
{
    publish(printJob_, std::move(printJob), &StudioSession::printJobChanged);
}

void StudioSession::setSuggestedGrounds(SuggestedGrounds grounds)
{
    publish(suggestedGrounds_, std::move(grounds), &StudioSession::suggestedGroundsChanged);
}

void StudioSession::setJob(Job job) { publish(job_, std::move(job), &StudioSession::jobChanged); }

void StudioSession::setNotice(std::optional<Notice> notice)
{
    notice_ = std::move(notice);
    // A notice is news also when its text is the last one's: the window shows it again.
    emit noticeChanged();
    setNoticeUndoable(false);
}

void StudioSession::setNoticeUndoable(bool undoable)
{
    publish(noticeUndoable_, undoable, &StudioSession::noticeUndoableChanged);
}

void StudioSession::setPendingRemoval(PhotoIDs ids)
{
    publish(pendingRemoval_, std::move(ids), &StudioSession::pendingRemovalChanged);
}

void StudioSession::setRemovingNow(PhotoIDs ids) { publish(removingNow_, std::move(ids), &StudioSession::removingNowChanged); }

void StudioSession::setLoadError(std::optional<QString> error)
{
    publish(loadError_, std::move(error), &StudioSession::loadErrorChanged);
}

void StudioSession::setSelectedSlot(std::optional<std::int64_t> slot)
{
    publish(selectedSlot_, slot, &StudioSession::selectedSlotChanged);
}

void StudioSession::setReviewingID(std::optional<std::string> id)
{
    publish(reviewingID_, std::move(id), &StudioSession::reviewingIDChanged);
}

void StudioSession::setSelection(PhotoIDs ids) { publish(selection_, std::move(ids), &StudioSession::selectionChanged); }

void StudioSession::setICloudImport(std::optional<ICloudImportRequest> request)
{
    publish(iCloudImport_, std::move(request), &StudioSession::iCloudImportChanged);
}

void StudioSession::setSwapIncoming(std::optional<std::string> id)
{
    publish(swapIncoming_, std::move(id), &StudioSession::swapIncomingChanged);
}

void StudioSession::setRequestedTab(std::optional<QString> tab)
{
    publish(requestedTab_, std::move(tab), &StudioSession::requestedTabChanged);
}

void StudioSession::setEditingWording(bool editing)
{
    publish(editingWording_, editing, &StudioSession::editingWordingChanged);
}

void StudioSession::setStep(JourneyStep step) { publish(step_, step, &StudioSession::stepChanged); }

void StudioSession::setCompletion(std::optional<Completion> completion)
{
    publish(completion_, std::move(completion), &StudioSession::completionChanged);
}

void StudioSession::setOrderFrame(QString frame) { publish(orderFrame_, std::move(frame), &StudioSession::orderFrameChanged); }

void StudioSession::setDesignChoice(std::shared_ptr<DesignChoice> choice)
{
    publish(designChoice_, std::move(choice), &StudioSession::designChoiceChanged);
}

// --- Members made on first use ---

std::shared_ptr<SuggestionIndex> StudioSession::suggestionIndex()
{
    if (!suggestionIndex_)
        suggestionIndex_ = std::make_shared<SuggestionIndex>(store_.data());
    return suggestionIndex_;
}

QObject* StudioSession::friendLinks()
{
    if (friendLinks_ == nullptr && friendLinksMaker()) {
        friendLinks_ = friendLinksMaker()(*this);
        if (friendLinks_ != nullptr)
            friendLinks_->setParent(this);
    }
    return friendLinks_;
}

PhotoPlaces& StudioSession::places()
{
    if (places_ == nullptr)
        places_ = new PhotoPlaces(PhotoPlaces::showDataLocations(), this);
    return *places_;
}

void StudioSession::registerFriendLinksMaker(std::function<QObject*(StudioSession& session)> make)
{
    friendLinksMaker() = std::move(make);
}

// --- Derived values ---

QString StudioSession::displayName() const
{
    if (auto name = stringMember(Engine::showTexts(settings_), "name"); name && !name->empty())
        return qtext(*name);
    return ui::localized("this person");
}

QString StudioSession::posterSlug() const
{
    try {
        return qtext(Engine::posterSlug(layout_, settings_));
    } catch (const std::exception&) {
        // A poster whose texts cannot be read still needs a file name.
        return QStringLiteral("Vizuvo");
    }
}

QString StudioSession::occasion() const
{
    if (auto occasion = stringMember(layout_, "occasion"))
        return qtext(*occasion);
    return qtext(stringMember(Engine::showTexts(settings_), "occasion").value_or(std::string()));
}

std::int64_t StudioSession::favoritesInMosaic() const
{
    const auto onTiles = session::tileIDs(layout_);
    std::int64_t count = 0;
    for (const JSON& photo : arrayMember(manifest_, "photos")) {
        const JSON* favorite = photo.find("favorite");
        if (favorite == nullptr || !favorite->truthy())
            continue;
        if (const auto id = stringMember(photo, "id"); id && onTiles.contains(*id))
            ++count;
    }
    return count;
}

std::optional<std::filesystem::path> StudioSession::localURL(const JSON& reference) const
{
    return localURL(store_, reference);
}

std::optional<std::filesystem::path> StudioSession::localURL(const ProjectStore& store, const JSON& reference)
{
    const auto path = reference.asStringView();
    if (!path)
        return std::nullopt;
    const std::array<std::pair<std::string_view, std::filesystem::path>, 2> folders{
        std::pair{std::string_view("/output/"), store.output()},
        std::pair{std::string_view("/data/"), store.data()},
    };
    for (const auto& [prefix, folder] : folders)
        if (path->starts_with(prefix))
            return confinedRelativePath(folder, path->substr(prefix.size()));
    return std::nullopt;
}

std::optional<QString> StudioSession::ownBackground() const
{
    if (!Engine::hasOwnBackground(layout_))
        return std::nullopt;
    const auto background = stringMember(layout_, "background");
    return background ? std::optional<QString>(qtext(*background)) : std::nullopt;
}

bool StudioSession::hasParentLayout() const
{
    const auto parent = stringMember(layout_, "parent");
    return parent && !parent->empty();
}

// --- The project image cache ---

ProjectImageCache& StudioSession::imageCache()
{
    static ProjectImageCache cache;
    return cache;
}

QFuture<std::optional<QImage>> StudioSession::cachedImage(const std::filesystem::path& path)
{
    return imageCache().load(path);
}

}  // namespace rirazovar
