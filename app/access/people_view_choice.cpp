// The choice the subject chooser makes of its state: the derived values, the cards' texts and what the
// lists show, as plain functions of a state.
#include <QLocale>
#include <algorithm>

#include "app/access/people_view.h"
#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/poster_tiles.h"
#include "app/base/qt_text.h"
#include "engine/core/unicode_text.h"
#include "engine/print/catalog.h"

namespace rirazovar {

namespace {

QString number(std::int64_t value) { return QString::number(value); }

QString photosText(std::int64_t photos) { return ui::localizedCount("%lld photos", photos, {number(photos)}); }

// The parts that are not empty, joined by a middle dot between spaces.
QString dotted(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(QStringLiteral(" \u00B7 "));
}

std::vector<std::string> uuidsOf(const std::vector<PeopleView::Person>& people)
{
    std::vector<std::string> uuids;
    uuids.reserve(people.size());
    for (const PeopleView::Person& person : people)
        uuids.push_back(person.uuid);
    return uuids;
}

const PeopleView::Search* loadedSearch(const PeopleView::State& state)
{
    return state.found ? state.found->value() : nullptr;
}

bool searching(const PeopleView::State& state)
{
    return state.mode == PeopleView::Mode::event && !PeopleModel::trimmed(state.search).isEmpty();
}

// The place of a trip or day, or its title when it has no place.
QString placeOrTitle(const PeopleView::Event& event) { return qtext(event.place.empty() ? event.title : event.place); }

}  // namespace

QString PeopleView::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::people: return QStringLiteral("people");
    case Mode::album: return QStringLiteral("album");
    case Mode::event: return QStringLiteral("event");
    }
    return {};
}

std::optional<PeopleView::Mode> PeopleView::modeFromRawValue(const QString& text)
{
    for (const Mode mode : allModes) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

QString PeopleView::title(Mode mode)
{
    switch (mode) {
    case Mode::people: return ui::localized("People");
    case Mode::album: return ui::localized("An album");
    case Mode::event: return ui::localized("An event");
    }
    return {};
}

std::optional<QString> PeopleView::searchTitle(const State& state)
{
    if (const Search* search = loadedSearch(state))
        return qtext(search->title());
    return std::nullopt;
}

QString PeopleView::defaultPosterName(const State& state)
{
    switch (state.mode) {
    case Mode::people: {
        std::vector<std::string> names;
        for (const Person& person : state.chosenPeople) {
            if (person.name)
                names.push_back(*person.name);
        }
        return qtext(Subject::joinedNames(names));
    }
    case Mode::album:
        return state.album ? qtext(state.album->title) : QString();
    case Mode::event:
        if (PeopleModel::trimmed(state.search).isEmpty())
            return state.event ? placeOrTitle(*state.event) : QString();
        return searchTitle(state).value_or(QString());
    }
    return {};
}

std::optional<PeopleView::Counts> PeopleView::chosenCounts(const State& state)
{
    if (state.chosenPeople.size() < 2 || !state.counts || state.counts->uuids != uuidsOf(state.chosenPeople))
        return std::nullopt;
    return state.counts;
}

std::optional<std::int64_t> PeopleView::peoplePhotoCount(const State& state)
{
    if (state.chosenPeople.empty())
        return std::nullopt;
    if (state.chosenPeople.size() == 1)
        return state.chosenPeople.front().photos;
    const auto counts = chosenCounts(state);
    if (!counts)
        return std::nullopt;
    return state.togetherOnly ? counts->together : counts->any;
}

std::optional<QString> PeopleView::shortfallMessage(const State& state)
{
    if (state.mode != Mode::people)
        return std::nullopt;
    const auto photos = peoplePhotoCount(state);
    if (!photos || *photos >= minimumPhotos)
        return std::nullopt;
    const auto counts = chosenCounts(state);
    if (state.chosenPeople.size() >= 2 && state.togetherOnly && counts && counts->any >= minimumPhotos)
        return ui::localized("Too few for a poster, which needs at least 20. Untick the box to use the photos of each "
                             "of them.");
    return ui::localized("Too few photos for a poster, which needs at least 20. Choose more people.");
}

std::optional<ChosenSubject> PeopleView::chosenSubject(const State& state)
{
    const std::string name = PeopleModel::trimmed(state.posterName).toStdString();
    if (name.empty())
        return std::nullopt;
    switch (state.mode) {
    case Mode::people: {
        const std::vector<std::string> uuids = uuidsOf(state.chosenPeople);
        auto subject = Subject::people(uuids, state.togetherOnly);
        const auto photos = peoplePhotoCount(state);
        if (!subject || !photos || shortfallMessage(state))
            return std::nullopt;
        return ChosenSubject{std::move(*subject), name, *photos, std::nullopt};
    }
    case Mode::album: {
        if (!state.album)
            return std::nullopt;
        const Album& album = *state.album;
        return ChosenSubject{Subject::Album{album.uuid, album.title}, name, album.photos, album.lastYear};
    }
    case Mode::event: {
        if (!searching(state)) {
            if (!state.event)
                return std::nullopt;
            const Event& event = *state.event;
            return ChosenSubject{Subject::Event{event.uuid, event.scope, event.title, event.start, event.end}, name,
                                 event.photos, event.lastYear};
        }
        const Search* search = loadedSearch(state);
        if (search == nullptr || search->result.count < minimumPhotos)
            return std::nullopt;
        std::optional<std::string> lastYear;
        if (!search->result.years.empty())
            lastYear = std::to_string(*std::max_element(search->result.years.begin(), search->result.years.end()));
        // The subject carries the ids found (at most the index's cap); its photos are every match.
        return ChosenSubject{Subject::Search{search->query, search->title(), search->result.ids}, name,
                             search->result.count, std::move(lastYear)};
    }
    }
    return std::nullopt;
}

bool PeopleView::showsNameField(const State& state)
{
    switch (state.mode) {
    case Mode::people:
        return std::any_of(state.chosenPeople.begin(), state.chosenPeople.end(),
                           [](const Person& person) { return !person.name; });
    case Mode::album:
        return false;
    case Mode::event:
        return searching(state) && chosenSubject(state).has_value();
    }
    return false;
}

PeopleView::StatusLine PeopleView::statusLine(const State& state)
{
    using Look = StatusLine::Look;
    switch (state.mode) {
    case Mode::people: {
        if (state.chosenPeople.empty())
            return {Look::plain, ui::localized("Choose one or more people")};
        const Person& first = state.chosenPeople.front();
        if (state.chosenPeople.size() == 1 && first.name)
            return {Look::plain, ui::localizedCount("%lld photos of %@", first.photos, {number(first.photos), qtext(*first.name)})};
        if (state.explaining && PeopleModel::trimmed(state.posterName).isEmpty())
            return {Look::prominent, ui::localized("Type the name on the poster")};
        return {};
    }
    case Mode::album:
        if (!state.album)
            return {Look::plain, ui::localized("Choose an album")};
        return {Look::plain, ui::localizedCount("%lld photos in %@", state.album->photos, {number(state.album->photos), qtext(state.album->title)}),
                true};
    case Mode::event: {
        if (!searching(state)) {
            if (!state.event)
                return {Look::plain, ui::localized("Choose a trip or a day, or type what you remember")};
            return {Look::plain,
                    ui::localizedCount("%lld photos in %@", state.event->photos, {number(state.event->photos), placeOrTitle(*state.event)}), true};
        }
        if (const Search* search = loadedSearch(state)) {
            if (search->result.count < minimumPhotos)
                return {Look::plain, ui::localized("Not enough photos yet")};
            return {Look::plain, photosText(search->result.count)};
        }
        if (state.found && state.found->failure() != nullptr)
            return {Look::plain, ui::localized("The search could not run")};
        return {Look::progress, QString()};
    }
    }
    return {};
}

QString PeopleView::searchHeadline(const Search& search)
{
    const PhotosSearchIndex::Result& result = search.result;
    if (result.count <= 0)
        return ui::localized("No photos for “%@”.", {qtext(search.query)});
    QStringList parts;
    for (const PhotosSearchIndex::Term& term : result.terms) {
        const std::string kind = term.kind();
        parts << (kind.empty() ? qtext(term.text) : qtext(term.text + " (" + kind + ")"));
    }
    for (const std::int64_t year : result.years)
        parts << number(year);
    return ui::localizedCount("%lld photos: %@.", result.count, {number(result.count), parts.join(QStringLiteral(", "))});
}

std::optional<QString> PeopleView::sizeNote(const State& state, std::int64_t tiles)
{
    if (!state.togetherOnly || shortfallMessage(state))
        return std::nullopt;
    const auto counts = chosenCounts(state);
    if (!counts || counts->together >= tiles || counts->together >= counts->any)
        return std::nullopt;
    return ui::localizedCount("Fewer than the %lld photos a poster holds, so the tiles get larger. Untick the box for more.", tiles,
                         {number(tiles)});
}

std::int64_t PeopleView::posterTiles()
{
    return firstPosterTiles(Catalog::recommendedSize(PaperSystem::current() == PaperSystem::us));
}

bool PeopleView::nextEnabled(const State& state)
{
    return chosenSubject(state).has_value() || (state.mode == Mode::people && !state.chosenPeople.empty());
}

SubjectCard PeopleView::personCard(const Person& person)
{
    SubjectCard card;
    card.kind = SubjectCard::Kind::person;
    card.uuid = person.uuid;
    card.title = person.name ? qtext(*person.name) : ui::localized("Not named yet");
    card.quietTitle = !person.name;
    card.detail = photosText(person.photos);
    card.initial = person.name ? qtext(std::string(UnicodeText::leadingCharacters(*person.name, 1))) : QStringLiteral("?");
    if (card.initial.trimmed().isEmpty())
        card.initial = QStringLiteral("?");
    card.image = person.thumb;
    card.accessibleName = ui::localizedCount(
        "%@, %lld photos", person.photos, {person.name ? qtext(*person.name) : ui::localized("Unnamed person"), number(person.photos)});
    return card;
}

SubjectCard PeopleView::albumCard(const Album& album)
{
    SubjectCard card;
    card.kind = SubjectCard::Kind::cover;
    card.uuid = album.uuid;
    card.title = qtext(album.title);
    card.detail = dotted({photosText(album.photos), qtext(album.years)});
    card.symbol = "photo.on.rectangle";
    card.image = album.cover;
    card.accessibleName = ui::localizedCount("%@, %lld photos", album.photos, {qtext(album.title), number(album.photos)});
    return card;
}

SubjectCard PeopleView::eventCard(const Event& event)
{
    SubjectCard card;
    card.kind = SubjectCard::Kind::cover;
    card.uuid = event.uuid;
    card.title = placeOrTitle(event);
    // The title is the first row when there is no place: the detail does not repeat it.
    card.detail = dotted({event.place.empty() ? QString() : qtext(event.title), photosText(event.photos)});
    card.symbol = event.scope == "trip" ? "airplane" : "calendar";
    card.image = event.cover;
    card.accessibleName =
        ui::localizedCount("%@ %@, %lld photos", event.photos, {qtext(event.place), qtext(event.title), number(event.photos)}).trimmed();
    return card;
}

PeopleView::ShownPeople PeopleView::shownPeople(const std::vector<Person>& people, const QString& search)
{
    const QString query = PeopleModel::trimmed(search).toLower();
    ShownPeople shown;
    for (const Person& person : people) {
        if (person.name) {
            if (query.isEmpty() || qtext(*person.name).toLower().contains(query))
                shown.named.push_back(person);
        } else if (query.isEmpty() && person.thumb) {
            shown.nameless.push_back(person);
        }
    }
    return shown;
}

std::vector<PeopleView::Album> PeopleView::shownAlbums(const std::vector<Album>& albums, const QString& search)
{
    const QString query = PeopleModel::trimmed(search).toLower();
    std::vector<Album> shown;
    for (const Album& album : albums) {
        if (query.isEmpty() || qtext(album.title).toLower().contains(query))
            shown.push_back(album);
    }
    return shown;
}

}  // namespace rirazovar
