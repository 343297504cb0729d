#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/subject.h"

namespace rirazovar {
namespace {

using Texts = std::vector<std::string>;

TEST(Subject, DecodesTheManifest)
{
    const struct {
        const char* manifest;
        std::optional<Subject> expected;
    } cases[] = {
        {R"({"subject": {"kind": "person", "persons": ["A"]}})", Subject::Person{"A"}},
        // Once the kind is named it decides: no fall back on "person_uuid".
        {R"({"subject": {"kind": "person", "persons": ["A", "B"]}, "person_uuid": "A"})", std::nullopt},
        {R"({"subject": {"kind": "people", "persons": ["A"]}})", Subject::Person{"A"}},
        {R"({"subject": {"kind": "people", "persons": ["A", 7, "B"]}})", Subject::People{{"A", "B"}, true}},
        {R"({"subject": {"kind": "people", "persons": []}})", std::nullopt},
        {R"({"subject": {"kind": "people", "persons": "A"}})", std::nullopt},
        {R"({"subject": {"kind": "pair", "persons": ["A", "B"], "together_only": false}})",
         Subject::People{{"A", "B"}, false}},
        {R"({"subject": {"kind": "pair", "persons": ["A", "B"], "together_only": "no"}})",
         Subject::People{{"A", "B"}, true}},
        {R"({"subject": {"kind": "pair", "persons": ["A", "B", "C"]}})", std::nullopt},
        {R"({"subject": {"kind": "album", "album": "L1"}})", Subject::Album{"L1", ""}},
        {R"({"subject": {"kind": "album", "album": 5, "title": "T"}})", std::nullopt},
        {R"({"subject": {"kind": "event", "highlight": "H", "title": "Rome", "start": "1", "end": 7.5e8}})",
         Subject::Event{"H", "trip", "Rome", std::nullopt, 7.5e8}},
        {R"({"subject": {"kind": "event", "highlight": "H", "scope": "day", "start": null, "end": 2}})",
         Subject::Event{"H", "day", "", std::nullopt, 2.0}},
        {R"({"subject": {"kind": "search", "query": "beach"}})", Subject::Search{"beach", "beach", {}}},
        {R"({"subject": {"kind": "search", "query": "beach", "title": "Sea", "ids": ["p1", 2, "p3"]}})",
         Subject::Search{"beach", "Sea", {"p1", "p3"}}},
        {R"({"subject": {"kind": "trip", "highlight": "H"}, "person_uuid": "X"})", std::nullopt},
        // Without a usable "subject" the older "person_uuid" names the person.
        {R"({"person_uuid": "X"})", Subject::Person{"X"}},
        {R"({"subject": {"kind": 3}, "person_uuid": "X"})", Subject::Person{"X"}},
        {R"({"subject": ["kind"], "person_uuid": "X"})", Subject::Person{"X"}},
        {R"({"person_uuid": ""})", std::nullopt},
        {R"({"person_uuid": 4})", std::nullopt},
        {R"({"subject": {"kind": "person", "persons": ["A"]}, "subject": {"kind": "person", "persons": ["B"]}})",
         Subject::Person{"B"}},  // the last pair with a key counts
        {R"(["person_uuid", "X"])", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Subject::fromManifest(JSON::parse(c.manifest)), c.expected) << c.manifest;
}

TEST(Subject, WritesItsManifestObject)
{
    const struct {
        Subject subject;
        const char* json;
    } cases[] = {
        {Subject::Person{"A"}, R"({"kind": "person", "persons": ["A"]})"},
        {Subject::People{{"A", "B"}, false}, R"({"kind": "people", "persons": ["A", "B"], "together_only": false})"},
        {Subject::Album{"L", "Summer"}, R"({"kind": "album", "album": "L", "title": "Summer"})"},
        {Subject::Event{"H", "trip", "Rome", std::nullopt, 7.5e8},
         R"({"kind": "event", "highlight": "H", "scope": "trip", "title": "Rome", "start": null, "end": 750000000.0})"},
        {Subject::Search{"beach", "Sea", {"p1"}}, R"({"kind": "search", "query": "beach", "title": "Sea", "ids": ["p1"]})"},
    };
    for (const auto& c : cases) {
        const JSON written = c.subject.json();
        EXPECT_EQ(written.pythonFileText(), JSON::parse(c.json).pythonFileText()) << c.json;
        // What is written reads back as the same subject.
        EXPECT_EQ(Subject::fromManifest(JSON::object({{"subject", written}})), c.subject) << c.json;
    }
}

TEST(Subject, DerivedProperties)
{
    const struct {
        Subject subject;
        bool isPerson, isAlbum;
        Texts personUUIDs;
        std::optional<Texts> sharedPeople;
    } cases[] = {
        {Subject::Person{"A"}, true, false, {"A"}, std::nullopt},
        {Subject::People{{"A", "B"}, false}, false, false, {"A", "B"}, Texts{"A", "B"}},
        {Subject::People{{"A", "B"}, true}, false, false, {"A", "B"}, std::nullopt},
        {Subject::Album{"L", ""}, false, true, {}, std::nullopt},
        {Subject::Event{"H", "day", "", 1.0, 2.0}, false, true, {}, std::nullopt},
        {Subject::Search{"q", "q", {"p"}}, false, true, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string what = c.subject.json().pythonCanonicalText();
        EXPECT_EQ(c.subject.isPerson(), c.isPerson) << what;
        EXPECT_EQ(c.subject.isAlbum(), c.isAlbum) << what;
        EXPECT_EQ(c.subject.personUUIDs(), c.personUUIDs) << what;
        EXPECT_EQ(c.subject.sharedPeople(), c.sharedPeople) << what;
    }
}

TEST(Subject, Equality)
{
    EXPECT_EQ(Subject(Subject::Event{"H", "trip", "T", 1.0, std::nullopt}),
              Subject(Subject::Event{"H", "trip", "T", 1.0, std::nullopt}));
    EXPECT_NE(Subject(Subject::Event{"H", "trip", "T", 1.0, std::nullopt}),
              Subject(Subject::Event{"H", "trip", "T", std::nullopt, std::nullopt}));
    EXPECT_NE(Subject(Subject::People{{"A", "B"}, true}), Subject(Subject::People{{"B", "A"}, true}));
    EXPECT_NE(Subject(Subject::Album{"X", ""}), Subject(Subject::Person{"X"}));
}

TEST(Subject, PeopleFromChosenUUIDs)
{
    const struct {
        Texts uuids;
        bool togetherOnly;
        std::optional<Subject> expected;
    } cases[] = {
        {{"A", "", "A"}, true, Subject::Person{"A"}},
        {{"", ""}, false, std::nullopt},
        {{}, false, std::nullopt},
        {{"A", "B", "A"}, false, Subject::People{{"A", "B"}, false}},
        {{"B", " A", "A"}, true, Subject::People{{"B", " A", "A"}, true}},  // not trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(Subject::people(c.uuids, c.togetherOnly), c.expected) << c.uuids.size();
}

TEST(Subject, JoinedNames)
{
    const struct {
        Texts names;
        const char* joined;
    } cases[] = {
        {{}, ""},
        {{"  ", "Ann "}, "Ann"},
        {{"A", "B"}, "A & B"},
        {{"A", "\n", "B", "C"}, "A, B & C"},
        {{"\u00a0Oma\u2028", " Opa\t"}, "Oma & Opa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Subject::joinedNames(c.names), c.joined) << c.joined;
}

TEST(Subject, NamesSeveral)
{
    const struct {
        const char* name;
        std::int64_t people;
        bool several;
    } cases[] = {
        {"Mum", 2, true},          {"Mum", 1, false},        {"Oma en Opa", 0, true},   {"ANN AND BOB", 1, true},
        {"Ann & Bob", 1, true},    {"Ann+Bob", 1, true},     {"Ann, Bob", 1, true},     {"& Bob", 1, false},
        {"Sandy", 1, false},       {"Brand", 1, false},      {"Ann und Bob", 1, true},  {"Ann et Bob", 1, true},
        {"Ana y Luis", 1, true},   {"Ana e Luis", 1, true},  {"Ann &  \t", 1, false},   {"  and Bob", 1, false},
        {"Ann &\nBob", 1, true},   {"", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Subject::namesSeveral(c.name, c.people), c.several) << '"' << c.name << "\" " << c.people;
}

}  // namespace
}  // namespace rirazovar
