#pragma once
// What the choice of a poster's subject lists, loaded on demand from the Photos library that Photos access
// names: the people Photos recognises (with their face portraits), the albums, the trips and days, the
// photos a few remembered words find, and how many photos several chosen people share. Loading the people
// also warms the photo cache, after which the lists already shown are read again, quietly.
//
// Lives on the GUI thread. Every load, search and count runs away from it through one runner, with copies
// of what it needs taken when it starts, and publishes on the GUI thread; a model let go in the meantime
// gets nothing. Nothing is cancelled: an answer that no longer applies is dropped (searches by their
// number, counts by the people asked).
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/photos/photos_search_index.h"

namespace rirazovar {

class PhotosAccess;

class PeopleModel : public QObject {
    Q_OBJECT
public:
    // A list as the chooser shows it: still loading (also a list never asked for), loaded, or failed with
    // the text to show.
    template <typename T>
    class State {
    public:
        struct Loading {
            friend bool operator==(const Loading&, const Loading&) = default;
        };
        struct Failed {
            QString message;
            friend bool operator==(const Failed&, const Failed&) = default;
        };

        State() = default;
        [[nodiscard]] static State loading() { return State(Loading{}); }
        [[nodiscard]] static State loaded(T value) { return State(std::move(value)); }
        [[nodiscard]] static State failed(QString message) { return State(Failed{std::move(message)}); }

        [[nodiscard]] bool isLoading() const { return std::holds_alternative<Loading>(value_); }
        // The loaded value; none while loading or after a failure.
        [[nodiscard]] const T* value() const { return std::get_if<T>(&value_); }
        // The failure's text; none unless failed.
        [[nodiscard]] const QString* failure() const
        {
            const auto* failed = std::get_if<Failed>(&value_);
            return failed != nullptr ? &failed->message : nullptr;
        }

        friend bool operator==(const State&, const State&) = default;

    private:
        explicit State(std::variant<Loading, T, Failed> value) : value_(std::move(value)) {}
        std::variant<Loading, T, Failed> value_;
    };

    // A person of the library's People album; identified by uuid.
    struct Person {
        std::string uuid{};
        std::optional<std::string> name{};  // none for a person without a name
        std::int64_t photos = 0;
        std::optional<std::filesystem::path> thumb{};  // the face portrait; none when none could be made
        friend bool operator==(const Person&, const Person&) = default;
    };

    // An album of the library; identified by uuid.
    struct Album {
        std::string uuid{};
        std::string title{};  // "Untitled album" for an empty title
        std::int64_t photos = 0;
        std::optional<std::filesystem::path> cover{};  // the key photo's local preview, when on this computer
        std::string years{};                    // "2019 – 2023", "2021" or empty
        std::optional<std::string> lastYear{};  // the newest photo's year
        friend bool operator==(const Album&, const Album&) = default;
    };

    // A trip or a day of the library; identified by uuid.
    struct Event {
        std::string uuid{};
        std::string scope{};  // "trip" or "day", as the library reader names it
        std::string title{};
        std::string place{};
        std::int64_t photos = 0;
        std::optional<std::filesystem::path> cover{};
        std::optional<std::string> lastYear{};
        std::optional<double> start{};  // as the library reader gives them
        std::optional<double> end{};
        friend bool operator==(const Event&, const Event&) = default;
    };

    // A finished search.
    struct Search {
        std::string query{};  // as searched: trimmed
        PhotosSearchIndex::Result result{};
        std::vector<std::filesystem::path> previews{};  // at most 48, of the first photos found, in their order

        // The matched terms' texts, then the years, joined by spaces; the query when there are neither.
        [[nodiscard]] std::string title() const;
        friend bool operator==(const Search&, const Search&) = default;
    };

    // The photos of the asked people: together (all of them on one photo) and any (at least one).
    struct Counts {
        std::vector<std::string> uuids{};  // in the order asked
        std::int64_t together = 0;
        std::int64_t any = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };

    using PeopleState = State<std::vector<Person>>;
    using AlbumsState = State<std::vector<Album>>;
    using EventsState = State<std::vector<Event>>;
    using SearchState = State<Search>;

    // Runs a task away from the GUI thread. By default a task of Qt's global thread pool; tests keep the
    // tasks and run them in the order they choose.
    using Runner = std::function<void(std::function<void()> task)>;
    // Warms the library's photo cache; `then` follows on the GUI thread with true when the cache was
    // rebuilt. By default the photo cache with the application's cache status.
    using Warmer = std::function<void(const std::filesystem::path& library, std::function<void(bool)> then)>;

    Q_PROPERTY(PeopleState state READ state NOTIFY stateChanged)
    Q_PROPERTY(AlbumsState albums READ albums NOTIFY albumsChanged)
    Q_PROPERTY(EventsState events READ events NOTIFY eventsChanged)
    Q_PROPERTY(std::optional<SearchState> search READ search NOTIFY searchChanged)
    Q_PROPERTY(std::optional<Counts> counts READ counts NOTIFY countsChanged)

    // Who a list needs at least: people with 20 photos, albums and trips with 30, days with 150.
    static constexpr std::int64_t peopleMinimum = 20;
    static constexpr std::int64_t albumMinimum = 30;
    static constexpr std::int64_t tripMinimum = 30;
    static constexpr std::int64_t dayMinimum = 150;
    // A search looks for local previews among its first photos and keeps a few of them.
    static constexpr std::size_t previewCandidates = 120;
    static constexpr std::size_t previewLimit = 48;

    // Every list loading, no search and no counts. `access` names the library (none: the application's
    // Photos access).
    explicit PeopleModel(PhotosAccess* access = nullptr, QObject* parent = nullptr);
    ~PeopleModel() override;

    [[nodiscard]] const PeopleState& state() const { return state_; }
    [[nodiscard]] const AlbumsState& albums() const { return albums_; }
    [[nodiscard]] const EventsState& events() const { return events_; }
    [[nodiscard]] const std::optional<SearchState>& search() const { return search_; }
    [[nodiscard]] const std::optional<Counts>& counts() const { return counts_; }

    // Each returns at once and publishes later. Unless quiet, the list shows loading first; a load of the
    // people that is not quiet then warms the photo cache, whether it succeeded or not.
    void loadPeople(bool quiet = false);
    void loadAlbums(bool quiet = false);
    void loadEvents(bool quiet = false);
    // Searches the query trimmed of spaces and tabs; an empty one clears the search at once. Only the
    // newest search is shown; one still running when the query was emptied is shown when it ends.
    void search(const QString& query);
    // Counts the photos of these people, when there are at least two; until the answer for exactly these
    // people comes, there are no counts.
    void count(const std::vector<Person>& people);

    // Spaces and tabs gone from both ends (line breaks stay): a query or a name as typed.
    [[nodiscard]] static QString trimmed(const QString& text);
    // The years of an album: "first – last", one year when both are equal or only one is known, else
    // empty. A year is the first four characters of the reader's date.
    [[nodiscard]] static std::string yearsText(const std::optional<std::string>& firstDate,
                                               const std::optional<std::string>& lastDate);

    Runner runner;
    Warmer warmer;

signals:
    void stateChanged();
    void albumsChanged();
    void eventsChanged();
    void searchChanged();
    void countsChanged();

private:
    // The search index, kept once opened and shared by every later search; one search at a time reads it.
    struct KeptIndex;

    [[nodiscard]] std::filesystem::path library() const;
    void warmCache();
    void cacheWarmed(bool ok);
    void setState(PeopleState state);
    void setAlbums(AlbumsState albums);
    void setEvents(EventsState events);
    void setSearch(std::optional<SearchState> search);
    void setCounts(std::optional<Counts> counts);

    PhotosAccess* access_;
    PeopleState state_ = PeopleState::loading();
    AlbumsState albums_ = AlbumsState::loading();
    EventsState events_ = EventsState::loading();
    std::optional<SearchState> search_;
    std::optional<Counts> counts_;
    std::int64_t searchSerial_ = 0;
    std::shared_ptr<KeptIndex> searchIndex_;
    std::vector<std::string> asked_;
};

}  // namespace rirazovar
