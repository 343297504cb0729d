#include "app/access/people_model.h"

#include <QPointer>
#include <QThreadPool>
#include <mutex>

#include "app/access/access_platform.h"
#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/failure_text.h"
#include "app/base/gui_thread.h"
#include "app/base/localized.h"
#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/photos/photos_library.h"

namespace rirazovar {

struct PeopleModel::KeptIndex {
    explicit KeptIndex(PhotosSearchIndex index) : index(std::move(index)) {}
    // The index reads without a lock of its own and keeps what its first search loads.
    std::mutex reading;
    PhotosSearchIndex index;
};

namespace {

// Runs work and gives its value as a loaded state, or its failure as a failed one.
template <typename State, typename Work>
State stateOf(Work&& work)
{
    try {
        return State::loaded(std::forward<Work>(work)());
    } catch (...) {
        return State::failed(failureText(std::current_exception(), ui::localized("Something went wrong.")));
    }
}

std::optional<std::string> yearOf(const std::optional<std::string>& date)
{
    if (!date)
        return std::nullopt;
    return date->substr(0, 4);
}

std::optional<std::filesystem::path> coverOf(const PhotosLibrary& library, const std::optional<std::string>& keyPhoto)
{
    if (!keyPhoto)
        return std::nullopt;
    return library.localPreview(*keyPhoto);
}

std::vector<PeopleModel::Person> readPeople(const std::filesystem::path& libraryURL)
{
    const PhotosLibrary library = PhotosLibrary::open(libraryURL);
    std::vector<PeopleModel::Person> people;
    for (auto& [person, thumb] : library.peopleWithThumbnails(PeopleModel::peopleMinimum, cacheFolder() / "people"))
        people.push_back({person.uuid, person.name, person.photos, thumb});
    return people;
}

std::vector<PeopleModel::Album> readAlbums(const std::filesystem::path& libraryURL)
{
    const PhotosLibrary library = PhotosLibrary::open(libraryURL);
    std::vector<PeopleModel::Album> albums;
    for (const PhotosLibrary::Album& album : library.albums(PeopleModel::albumMinimum)) {
        // The reader gives titles stripped of surrounding spaces; an empty one is untitled.
        albums.push_back({album.uuid, album.title.empty() ? localized("Untitled album") : album.title, album.count,
                          coverOf(library, album.keyAssetUUID), PeopleModel::yearsText(album.firstDate, album.lastDate),
                          yearOf(album.lastDate)});
    }
    return albums;
}

std::vector<PeopleModel::Event> readEvents(const std::filesystem::path& libraryURL)
{
    const PhotosLibrary library = PhotosLibrary::open(libraryURL);
    std::vector<PeopleModel::Event> events;
    for (const PhotosLibrary::Event& event : library.events(PeopleModel::tripMinimum, PeopleModel::dayMinimum)) {
        events.push_back({event.uuid, event.scope, event.title, event.place, event.count,
                          coverOf(library, event.keyAssetUUID), yearOf(event.lastDate), event.start, event.end});
    }
    return events;
}

}  // namespace

std::string PeopleModel::Search::title() const
{
    std::string title;
    const auto append = [&title](const std::string& word) {
        if (!title.empty())
            title += ' ';
        title += word;
    };
    for (const PhotosSearchIndex::Term& term : result.terms)
        append(term.text);
    for (const std::int64_t year : result.years)
        append(std::to_string(year));
    return result.terms.empty() && result.years.empty() ? query : title;
}

PeopleModel::PeopleModel(PhotosAccess* access, QObject* parent)
    : QObject(parent),
      runner([](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); }),
      warmer([](const std::filesystem::path& library, std::function<void(bool)> then) {
          warmPhotoCache(library, std::move(then));
      }),
      access_(access)
{
}

PeopleModel::~PeopleModel() = default;

std::filesystem::path PeopleModel::library() const
{
    return (access_ != nullptr ? *access_ : PhotosAccess::shared()).library();
}

QString PeopleModel::trimmed(const QString& text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

std::string PeopleModel::yearsText(const std::optional<std::string>& firstDate, const std::optional<std::string>& lastDate)
{
    const std::optional<std::string> first = yearOf(firstDate);
    const std::optional<std::string> last = yearOf(lastDate);
    if (first && last && *first != *last)
        return *first + " \u2013 " + *last;
    // The reader gives both dates or neither; one alone stands for itself.
    if (last)
        return *last;
    return first.value_or(std::string());
}

void PeopleModel::loadPeople(bool quiet)
{
    if (!quiet)
        setState(PeopleState::loading());
    runner([model = QPointer<PeopleModel>(this), library = library(), quiet] {
        PeopleState result = stateOf<PeopleState>([&] { return readPeople(library); });
        onGuiThread(model, [result = std::move(result), quiet](PeopleModel& people) {
            people.setState(result);
            if (!quiet)
                people.warmCache();
        });
    });
}

void PeopleModel::loadAlbums(bool quiet)
{
    if (!quiet)
        setAlbums(AlbumsState::loading());
    runner([model = QPointer<PeopleModel>(this), library = library()] {
        AlbumsState result = stateOf<AlbumsState>([&] { return readAlbums(library); });
        onGuiThread(model, [result = std::move(result)](PeopleModel& people) { people.setAlbums(result); });
    });
}

void PeopleModel::loadEvents(bool quiet)
{
    if (!quiet)
        setEvents(EventsState::loading());
    runner([model = QPointer<PeopleModel>(this), library = library()] {
        EventsState result = stateOf<EventsState>([&] { return readEvents(library); });
        onGuiThread(model, [result = std::move(result)](PeopleModel& people) { people.setEvents(result); });
    });
}

void PeopleModel::warmCache()
{
    warmer(library(), [model = QPointer<PeopleModel>(this)](bool ok) {
        if (model)
            model->cacheWarmed(ok);
    });
}

void PeopleModel::cacheWarmed(bool ok)
{
    if (!ok)
        return;
    // Only what is shown is read again, without showing loading; a list that failed waits for the user.
    if (state_.value() != nullptr)
        loadPeople(true);
    if (albums_.value() != nullptr)
        loadAlbums(true);
    if (events_.value() != nullptr)
        loadEvents(true);
}

void PeopleModel::search(const QString& query)
{
    const std::string typed = trimmed(query).toStdString();
    if (typed.empty()) {
        // A search still running keeps its number: its answer is shown when it comes.
        setSearch(std::nullopt);
        return;
    }
    setSearch(SearchState::loading());
    const std::int64_t serial = ++searchSerial_;
    runner([model = QPointer<PeopleModel>(this), library = library(), kept = searchIndex_, typed, serial] {
        std::shared_ptr<KeptIndex> index = kept;
        SearchState result = stateOf<SearchState>([&] {
            if (!index) {
                const PhotosLibrary opened = PhotosLibrary::open(library);
                std::optional<PhotosSearchIndex> found = PhotosSearchIndex::open(opened);
                if (!found) {
                    throw EngineError(localized("This Photos library has no search index yet. Photos makes it on the "
                                                "Mac while it analyses the library: let it finish there, copy the "
                                                "library again, then try again."));
                }
                index = std::make_shared<KeptIndex>(std::move(*found));
            }
            const std::lock_guard reading(index->reading);
            Search search{typed, index->index.search(typed), {}};
            const std::size_t candidates = std::min(search.result.ids.size(), previewCandidates);
            for (std::size_t i = 0; i < candidates && search.previews.size() < previewLimit; ++i) {
                if (auto preview = index->index.library().localPreview(search.result.ids[i]))
                    search.previews.push_back(std::move(*preview));
            }
            return search;
        });
        onGuiThread(model, [index, serial, result = std::move(result)](PeopleModel& people) {
            // Kept also when this search failed: the index itself opened.
            if (index)
                people.searchIndex_ = index;
            if (people.searchSerial_ == serial)
                people.setSearch(result);
        });
    });
}

void PeopleModel::count(const std::vector<Person>& people)
{
    setCounts(std::nullopt);
    asked_.clear();
    for (const Person& person : people)
        asked_.push_back(person.uuid);
    if (asked_.size() < 2)
        return;
    runner([model = QPointer<PeopleModel>(this), library = library(), uuids = asked_] {
        Counts counts{uuids, 0, 0};
        try {
            const PhotosLibrary::PeopleCount found = PhotosLibrary::open(library).peopleCount(uuids);
            counts.together = found.together;
            counts.any = found.any;
        } catch (...) {
            // Shown as no photos together and none of anyone: a choice of these people is then refused as
            // one with too few photos would be, and nothing is lost.
        }
        onGuiThread(model, [counts = std::move(counts)](PeopleModel& owner) {
            if (owner.asked_ == counts.uuids)
                owner.setCounts(counts);
        });
    });
}

void PeopleModel::setState(PeopleState state)
{
    state_ = std::move(state);
    emit stateChanged();
}

void PeopleModel::setAlbums(AlbumsState albums)
{
    albums_ = std::move(albums);
    emit albumsChanged();
}

void PeopleModel::setEvents(EventsState events)
{
    events_ = std::move(events);
    emit eventsChanged();
}

void PeopleModel::setSearch(std::optional<SearchState> search)
{
    search_ = std::move(search);
    emit searchChanged();
}

void PeopleModel::setCounts(std::optional<Counts> counts)
{
    if (counts_ == counts)
        return;
    counts_ = std::move(counts);
    emit countsChanged();
}

}  // namespace rirazovar
