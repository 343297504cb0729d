#pragma once
// Who or what a project is about: one person of the Photos library, several people (optionally only
// the photos where they appear together), an album, an event (a trip or a day) or a search. The
// importer records it in the manifest under "subject"; every later reader recovers it from there.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar {

class Subject {
public:
    struct Person {
        std::string uuid;
        friend bool operator==(const Person&, const Person&) = default;
    };
    struct People {
        std::vector<std::string> uuids;  // two or more
        bool togetherOnly = false;       // only photos that show all of them
        friend bool operator==(const People&, const People&) = default;
    };
    struct Album {
        std::string uuid;
        std::string title;
        friend bool operator==(const Album&, const Album&) = default;
    };
    // A trip or a day; the uuid is the library's highlight, start and end its time span.
    struct Event {
        std::string uuid;
        std::string scope;  // "trip", "day" …
        std::string title;
        std::optional<double> start;
        std::optional<double> end;
        friend bool operator==(const Event&, const Event&) = default;
    };
    struct Search {
        std::string query;
        std::string title;
        std::vector<std::string> ids;  // the photos found
        friend bool operator==(const Search&, const Search&) = default;
    };
    using Case = std::variant<Person, People, Album, Event, Search>;

    Subject(Person value) : value_(std::move(value)) {}
    Subject(People value) : value_(std::move(value)) {}
    Subject(Album value) : value_(std::move(value)) {}
    Subject(Event value) : value_(std::move(value)) {}
    Subject(Search value) : value_(std::move(value)) {}

    // The subject recorded in a manifest: its "subject" object, or for manifests without one its
    // "person_uuid". Absent when neither gives a subject.
    [[nodiscard]] static std::optional<Subject> fromManifest(const JSON& manifest);

    // The manifest's "subject" object.
    [[nodiscard]] JSON json() const;

    [[nodiscard]] const Case& value() const { return value_; }
    [[nodiscard]] bool isPerson() const;
    // Albums, events and searches: subjects that are a set of photos rather than people.
    [[nodiscard]] bool isAlbum() const;
    [[nodiscard]] std::vector<std::string> personUUIDs() const;
    // The people of a subject whose photos need not show them together; absent otherwise.
    [[nodiscard]] std::optional<std::vector<std::string>> sharedPeople() const;

    // The non-empty uuids without repeats (first occurrence wins): none gives absent, one a person,
    // more a group of people.
    [[nodiscard]] static std::optional<Subject> people(std::span<const std::string> uuids, bool togetherOnly);
    // "A", "A & B", "A, B & C" from the trimmed, non-empty names.
    [[nodiscard]] static std::string joinedNames(std::span<const std::string> names);
    // Whether a poster name speaks of several people: more than one chosen, or two names joined by
    // "&", "+", "," or "and" in one of a few languages.
    [[nodiscard]] static bool namesSeveral(std::string_view name, std::int64_t people);

    friend bool operator==(const Subject&, const Subject&) = default;

private:
    Case value_;
};

}  // namespace rirazovar
