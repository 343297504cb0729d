#include "engine/core/subject.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "engine/core/json_members.h"
#include "engine/core/overloaded.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"

namespace rirazovar {

namespace {

// Horizontal white space only: space separators and the tab.
bool isHorizontalSpace(char32_t c) { return c == 0x09 || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

// The string elements of an array member, other elements skipped; empty when it is no array.
std::vector<std::string> strings(const JSON& object, std::string_view key)
{
    std::vector<std::string> result;
    if (const JSON* value = object.find(key))
        if (const auto elements = value->asArray())
            for (const JSON& element : *elements)
                if (auto text = element.asString())
                    result.push_back(std::move(*text));
    return result;
}

JSON stringArray(const std::vector<std::string>& texts)
{
    JSON::Array elements(texts.begin(), texts.end());
    return JSON(std::move(elements));
}

std::optional<Subject> decode(const JSON& subject, std::string_view kind)
{
    const std::vector<std::string> persons = strings(subject, "persons");
    if (kind == "person")
        return persons.size() == 1 ? std::optional<Subject>(Subject::Person{persons[0]}) : std::nullopt;
    if (kind == "pair" || kind == "people") {
        if (kind == "people" && persons.size() == 1)
            return Subject(Subject::Person{persons[0]});
        if ((kind == "pair" && persons.size() == 2) || (kind == "people" && persons.size() >= 2)) {
            const JSON* together = subject.find("together_only");
            const bool togetherOnly = together != nullptr ? together->asBool().value_or(true) : true;
            return Subject(Subject::People{persons, togetherOnly});
        }
        return std::nullopt;
    }
    if (kind == "album") {
        auto uuid = stringMember(subject, "album");
        if (!uuid)
            return std::nullopt;
        return Subject(Subject::Album{std::move(*uuid), stringMember(subject, "title").value_or("")});
    }
    if (kind == "event") {
        auto uuid = stringMember(subject, "highlight");
        if (!uuid)
            return std::nullopt;
        const auto number = [&](std::string_view key) -> std::optional<double> {
            const JSON* value = subject.find(key);
            return value ? value->asDouble() : std::nullopt;
        };
        return Subject(Subject::Event{std::move(*uuid), stringMember(subject, "scope").value_or("trip"),
                                      stringMember(subject, "title").value_or(""), number("start"), number("end")});
    }
    if (kind == "search") {
        auto query = stringMember(subject, "query");
        if (!query)
            return std::nullopt;
        std::string title = stringMember(subject, "title").value_or(*query);
        return Subject(Subject::Search{std::move(*query), std::move(title), strings(subject, "ids")});
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, 9> nameSeparators{"&", "+", ",", " and ", " en ", " und ", " et ", " y ", " e "};

}  // namespace

std::optional<Subject> Subject::fromManifest(const JSON& manifest)
{
    if (manifest.kind() != JSON::Kind::object)
        return std::nullopt;
    if (const JSON* subject = manifest.find("subject"); subject != nullptr && subject->kind() == JSON::Kind::object) {
        // Once a subject names its kind, the kind decides; the older "person_uuid" is not consulted.
        if (const auto kind = stringMember(*subject, "kind"))
            return decode(*subject, *kind);
    }
    if (auto uuid = stringMember(manifest, "person_uuid"); uuid && !uuid->empty())
        return Subject(Person{std::move(*uuid)});
    return std::nullopt;
}

JSON Subject::json() const
{
    return std::visit(
        Overloaded{
            [](const Person& p) { return JSON::object({{"kind", "person"}, {"persons", JSON::array({p.uuid})}}); },
            [](const People& p) {
                return JSON::object(
                    {{"kind", "people"}, {"persons", stringArray(p.uuids)}, {"together_only", p.togetherOnly}});
            },
            [](const Album& a) { return JSON::object({{"kind", "album"}, {"album", a.uuid}, {"title", a.title}}); },
            [](const Event& e) {
                return JSON::object({{"kind", "event"},
                                     {"highlight", e.uuid},
                                     {"scope", e.scope},
                                     {"title", e.title},
                                     {"start", JSON::orNull(e.start)},
                                     {"end", JSON::orNull(e.end)}});
            },
            [](const Search& s) {
                return JSON::object(
                    {{"kind", "search"}, {"query", s.query}, {"title", s.title}, {"ids", stringArray(s.ids)}});
            },
        },
        value_);
}

bool Subject::isPerson() const { return std::holds_alternative<Person>(value_); }

bool Subject::isAlbum() const
{
    return std::holds_alternative<Album>(value_) || std::holds_alternative<Event>(value_) ||
           std::holds_alternative<Search>(value_);
}

std::vector<std::string> Subject::personUUIDs() const
{
    if (const auto* person = std::get_if<Person>(&value_))
        return {person->uuid};
    if (const auto* people = std::get_if<People>(&value_))
        return people->uuids;
    return {};
}

std::optional<std::vector<std::string>> Subject::sharedPeople() const
{
    if (const auto* people = std::get_if<People>(&value_); people != nullptr && !people->togetherOnly)
        return people->uuids;
    return std::nullopt;
}

std::optional<Subject> Subject::people(std::span<const std::string> uuids, bool togetherOnly)
{
    std::vector<std::string> kept;
    for (const std::string& uuid : uuids)
        if (!uuid.empty() && std::find(kept.begin(), kept.end(), uuid) == kept.end())
            kept.push_back(uuid);
    if (kept.empty())
        return std::nullopt;
    if (kept.size() == 1)
        return Subject(Person{kept.front()});
    return Subject(People{std::move(kept), togetherOnly});
}

std::string Subject::joinedNames(std::span<const std::string> names)
{
    std::vector<std::string_view> kept;
    for (const std::string& name : names)
        if (const auto text = trimmedBy(name, isSpaceOrLineBreak); !text.empty())
            kept.push_back(text);
    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            joined += i + 1 == kept.size() ? " & " : ", ";
        joined += kept[i];
    }
    return joined;
}

bool Subject::namesSeveral(std::string_view name, std::int64_t people)
{
    if (people >= 2)
        return true;
    const std::string text = UnicodeText::lowercased(trimmedBy(name, isSpaceOrLineBreak));
    for (const std::string_view separator : nameSeparators) {
        int pieces = 0;
        std::size_t begin = 0;
        while (true) {
            const std::size_t found = text.find(separator, begin);
            const std::size_t end = found == std::string::npos ? text.size() : found;
            if (!trimmedBy(std::string_view(text).substr(begin, end - begin), isHorizontalSpace).empty())
                ++pieces;
            if (found == std::string::npos)
                break;
            begin = found + separator.size();
        }
        if (pieces >= 2)
            return true;
    }
    return false;
}

}  // namespace rirazovar
