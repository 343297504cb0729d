// Searching Photos' own search index: opening it with its UUID layout, finding the groups of a query's
// words, and turning their photos into the library's visible UUIDs by capture date.
#include "engine/photos/photos_search_index.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <set>
#include <system_error>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/core/unicode_text.h"
#include "engine/photos/photo_cache.h"
#include "engine/photos/sql_lists.h"

namespace rirazovar {

namespace {

// Rows of the index sampled to find its UUID layout.
constexpr int sampleSize = 24;
// Groups one word may stand for.
constexpr std::size_t groupsPerWord = 40;
// Seconds from 1970-01-01 to 2001-01-01, both UTC.
constexpr double referenceDate = 978307200.0;

// A year word: exactly four ASCII digits from 1900 to 2100.
std::optional<std::int64_t> yearOf(std::string_view piece)
{
    if (piece.size() != 4 || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::int64_t year = std::stoll(std::string(piece));
    if (year < 1900 || year > 2100)
        return std::nullopt;
    return year;
}

std::vector<std::string> piecesOf(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t space = text.find(' ', start);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const auto& piece : pieces)
        text += (text.empty() ? "" : " ") + piece;
    return text;
}

}  // namespace

std::string_view PhotosSearchIndex::rawValue(Encoding encoding)
{
    switch (encoding) {
    case Encoding::bigEndian: return "bigEndian";
    case Encoding::littleEndian: return "littleEndian";
    case Encoding::swappedBigEndian: return "swappedBigEndian";
    case Encoding::swappedLittleEndian: return "swappedLittleEndian";
    }
    return "bigEndian";
}

std::optional<PhotosSearchIndex::Encoding> PhotosSearchIndex::encodingOf(std::string_view raw)
{
    for (const Encoding encoding : allEncodings) {
        if (rawValue(encoding) == raw)
            return encoding;
    }
    return std::nullopt;
}

std::string PhotosSearchIndex::Term::kind() const
{
    switch (category) {
    case 1: return localized("place");
    case 2: return localized("street");
    case 3: return localized("area");
    case 5: return localized("city");
    case 6:
    case 7: return localized("region");
    case 1400:
    case 1401: return localized("person");
    case 1500:
    case 1501:
    case 1510:
    case 1520: return localized("scene");
    case 1700:
    case 1701: return localized("venue");
    default: return {};
    }
}

// ---- UUIDs --------------------------------------------------------------------------------------------

std::string PhotosSearchIndex::uuidText(std::int64_t u0, std::int64_t u1, Encoding encoding)
{
    const bool swapped = encoding == Encoding::swappedBigEndian || encoding == Encoding::swappedLittleEndian;
    const bool mostSignificantFirst = encoding == Encoding::bigEndian || encoding == Encoding::swappedBigEndian;
    const std::uint64_t halves[2] = {static_cast<std::uint64_t>(swapped ? u1 : u0),
                                     static_cast<std::uint64_t>(swapped ? u0 : u1)};
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t byte = 0; byte < 16; ++byte) {
        if (byte == 4 || byte == 6 || byte == 8 || byte == 10)
            text += '-';
        const std::size_t within = byte % 8;
        const unsigned shift = static_cast<unsigned>(8 * (mostSignificantFirst ? 7 - within : within));
        const auto value = static_cast<unsigned>((halves[byte / 8] >> shift) & 0xFF);
        text += hex[value >> 4];
        text += hex[value & 0xF];
    }
    return text;
}

std::array<std::pair<std::string, std::string>, 4> PhotosSearchIndex::uuidCandidates(std::int64_t u0, std::int64_t u1)
{
    std::array<std::pair<std::string, std::string>, 4> candidates;
    for (std::size_t i = 0; i < allEncodings.size(); ++i)
        candidates[i] = {std::string(rawValue(allEncodings[i])), uuidText(u0, u1, allEncodings[i])};
    return candidates;
}

// ---- opening ------------------------------------------------------------------------------------------

std::filesystem::path PhotosSearchIndex::url(const PhotosLibrary& library)
{
    return library.url() / "database" / "search" / "psi.sqlite";
}

std::optional<PhotosSearchIndex> PhotosSearchIndex::open(const PhotosLibrary& library)
{
    const auto path = url(library);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;  // Photos has not built its index yet

    std::optional<SQLiteDatabase> index;
    try {
        index = SQLiteDatabase::openReadOnly(path, PhotosLibrary::busyTimeout);
    } catch (const SQLiteError& error) {
        if (error.isBusy())
            throw EngineError(PhotosLibrary::busyMessage());
        throw EngineError(localized("Photos’ search index could not be read."));
    } catch (const std::exception&) {
        throw EngineError(localized("Photos’ search index could not be read."));
    }

    const auto columnsOf = [&](std::string_view table) {
        try {
            return index->columns(table);
        } catch (const SQLiteError& error) {
            if (error.isBusy())
                throw EngineError(PhotosLibrary::busyMessage());
            return std::vector<std::string>{};  // a table that cannot be read has no columns
        }
    };
    const std::pair<std::string_view, std::vector<std::string_view>> required[] = {
        {"assets", {"uuid_0", "uuid_1"}}, {"groups", {"normalized_string"}}, {"ga", {"groupid"}}};
    for (const auto& [table, names] : required) {
        const auto present = columnsOf(table);
        for (const auto name : names) {
            if (!SQLLists::hasName(present, name))
                throw EngineError(localized("Photos’ search index has a layout the app does not know."));
        }
    }

    // The layout whose readings of a sample of the index's photos the library knows best. The test
    // treats failing queries as empty answers; on equal counts the earlier layout wins.
    std::vector<SQLiteRow> sample;
    try {
        sample = index->query("SELECT uuid_0, uuid_1 FROM assets LIMIT " + std::to_string(sampleSize));
    } catch (const SQLiteError&) {
    }
    std::array<std::int64_t, 4> hits{};
    for (const auto& row : sample) {
        const auto candidates = uuidCandidates(row.integer("uuid_0").value_or(0), row.integer("uuid_1").value_or(0));
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            try {
                const auto rows = library.database().query("SELECT count(*) n FROM ZASSET WHERE ZUUID=?",
                                                           {SQLiteValue::text(candidates[i].second)});
                if (!rows.empty() && rows.front().integer("n").value_or(0) >= 1)
                    ++hits[i];
            } catch (const SQLiteError&) {
            }
        }
    }
    const auto best = static_cast<std::size_t>(std::max_element(hits.begin(), hits.end()) - hits.begin());
    if (hits[best] == 0)
        throw EngineError(localized("Photos’ search index does not match this library."));
    return PhotosSearchIndex(std::move(*index), library, allEncodings[best]);
}

// ---- queries and words ----------------------------------------------------------------------------------

std::string PhotosSearchIndex::normalized(std::string_view text)
{
    return joined(UnicodeText::alphanumericRuns(UnicodeText::folded(text)));
}

std::pair<double, double> PhotosSearchIndex::yearRange(std::int64_t year)
{
    const auto startOf = [](std::int64_t y) {
        std::tm moment{};
        moment.tm_year = static_cast<int>(y - 1900);
        moment.tm_mday = 1;
        moment.tm_isdst = -1;  // whatever daylight saving time says on that day
        return static_cast<double>(std::mktime(&moment)) - referenceDate;
    };
    return {startOf(year), startOf(year + 1)};
}

std::vector<PhotosSearchIndex::Group> PhotosSearchIndex::groups(const std::string& text) const
{
    // Normalised texts hold only letters, marks, numbers and spaces, so nothing in them is a wildcard.
    for (const std::string& pattern : {text, text + "%", "% " + text + "%"}) {
        const auto rows = index_.query(
            "SELECT g.rowid id, g.category category, g.content_string text FROM groups g WHERE "
            "g.normalized_string LIKE ? AND g.category NOT IN (2100,1203) LIMIT 400",
            {SQLiteValue::text(pattern)});
        std::vector<std::int64_t> ids;
        for (const auto& row : rows) {
            if (const auto id = row.integer("id"))
                ids.push_back(*id);
        }
        if (ids.empty())
            continue;
        SQLiteDatabase::Arguments arguments;
        for (const auto id : ids)
            arguments.push_back(SQLiteValue::integer(id));
        std::unordered_map<std::int64_t, std::int64_t> counts;
        for (const auto& row : index_.query("SELECT groupid, count(*) n FROM ga WHERE groupid IN (" +
                                                SQLLists::placeholders(ids.size()) + ") GROUP BY groupid",
                                            arguments)) {
            if (const auto id = row.integer("groupid"))
                counts[*id] = row.integer("n").value_or(0);
        }
        std::vector<Group> found;
        for (const auto& row : rows) {
            const auto id = row.integer("id");
            const auto count = id ? counts.find(*id) : counts.end();
            if (count == counts.end() || count->second < 1)
                continue;
            found.push_back({*id, Term{row.integer("category").value_or(0), row.string("text").value_or(text),
                                       count->second}});
        }
        if (found.empty())
            continue;
        std::stable_sort(found.begin(), found.end(),
                         [](const Group& a, const Group& b) { return a.term.assets > b.term.assets; });
        if (found.size() > groupsPerWord)
            found.resize(groupsPerWord);
        return found;
    }
    return {};
}

std::vector<std::int64_t> PhotosSearchIndex::assetIDs(const std::vector<Group>& groups) const
{
    SQLiteDatabase::Arguments arguments;
    for (const auto& group : groups)
        arguments.push_back(SQLiteValue::integer(group.rowid));
    std::vector<std::int64_t> ids;
    for (const auto& row : index_.query(
             "SELECT DISTINCT assetid FROM ga WHERE groupid IN (" + SQLLists::placeholders(groups.size()) + ")",
             arguments)) {
        if (const auto id = row.integer("assetid"))
            ids.push_back(*id);
    }
    return ids;
}

std::vector<PhotosSearchIndex::Term> PhotosSearchIndex::suggestions(std::string_view prefix, std::size_t limit) const
{
    const std::string text = normalized(prefix);
    if (UnicodeText::leadingCharacters(text, 1).size() == text.size())
        return {};  // fewer than two characters
    std::vector<Term> terms;
    for (auto& group : groups(text)) {
        if (terms.size() >= limit)
            break;
        terms.push_back(std::move(group.term));
    }
    return terms;
}

// ---- the search ---------------------------------------------------------------------------------------

const std::unordered_map<std::string, double>& PhotosSearchIndex::dates()
{
    if (dates_)
        return *dates_;
    if (const auto cache = PhotoCache::shared(library_); cache && cache->isUsable(library_)) {
        try {
            auto cached = cache->dates();
            if (!cached.empty()) {
                dates_ = std::move(cached);
                return *dates_;
            }
        } catch (const SQLiteError&) {
            // A cache that cannot be read leaves the dates to the library.
        }
    }
    std::unordered_map<std::string, double> made;
    library_.database().forEachRow(
        "SELECT a.ZUUID uuid, a.ZDATECREATED d FROM ZASSET a WHERE " + std::string(PhotosLibrary::visibilityFilter), {},
        [&](const SQLiteRow& row) {
            if (auto uuid = row.string("uuid"))
                made.insert_or_assign(std::move(*uuid), row.real("d").value_or(0.0));
        });
    dates_ = std::move(made);
    return *dates_;
}

std::unordered_set<std::string> PhotosSearchIndex::visible(const std::vector<std::string>& uuids) const
{
    std::unordered_set<std::string> shown;
    SQLLists::forEachRun<std::string>(uuids, [&](const std::string& placeholders, const SQLiteDatabase::Arguments& arguments) {
        library_.database().forEachRow("SELECT a.ZUUID uuid FROM ZASSET a WHERE a.ZUUID IN (" + placeholders + ") AND " +
                                           std::string(PhotosLibrary::visibilityFilter),
                                       arguments, [&](const SQLiteRow& row) {
                                           if (auto uuid = row.string("uuid"))
                                               shown.insert(std::move(*uuid));
                                       });
    });
    return shown;
}

PhotosSearchIndex::Result PhotosSearchIndex::search(std::string_view query)
{
    using Steady = std::chrono::steady_clock;
    auto clock = Steady::now();
    // Each reported duration covers one step: the clock starts again after every point, traced or not.
    const auto point = [&](const std::string& label) {
        if (trace_)
            trace_(label, std::chrono::duration<double>(Steady::now() - clock).count());
        clock = Steady::now();
    };

    Result result;
    std::vector<std::string> words;
    for (auto& piece : piecesOf(normalized(query))) {
        if (const auto year = yearOf(piece))
            result.years.push_back(*year);
        else
            words.push_back(std::move(piece));
    }
    if (words.empty() && result.years.empty())
        return result;

    // The photos of the words: the largest group of the whole phrase when it has one, else the
    // intersection of each matched word's groups. A word without a group narrows nothing.
    std::optional<std::set<std::int64_t>> working;
    if (words.size() >= 2) {
        const auto found = groups(joined(words));
        if (!found.empty()) {
            result.terms.push_back(found.front().term);
            const auto ids = assetIDs({found.front()});
            working.emplace(ids.begin(), ids.end());
        }
    }
    if (!working) {
        for (const auto& word : words) {
            const auto found = groups(word);
            point("groups for " + word);
            if (found.empty()) {
                result.unmatched.push_back(word);
                continue;
            }
            result.terms.push_back(found.front().term);
            const auto ids = assetIDs(found);
            point("assets for " + word);
            const std::set<std::int64_t> these(ids.begin(), ids.end());
            if (!working) {
                working = these;
            } else {
                std::set<std::int64_t> both;
                std::set_intersection(working->begin(), working->end(), these.begin(), these.end(),
                                      std::inserter(both, both.end()));
                working = std::move(both);
            }
        }
        if (!words.empty() && !working)
            return result;  // no word matched: nothing to narrow by years either
    }

    std::vector<std::string> uuids;
    if (working) {
        const std::vector<std::int64_t> ids(working->begin(), working->end());  // ascending
        SQLLists::forEachRun<std::int64_t>(ids, [&](const std::string& placeholders, const SQLiteDatabase::Arguments& arguments) {
            for (const auto& row :
                 index_.query("SELECT uuid_0, uuid_1 FROM assets WHERE rowid IN (" + placeholders + ")", arguments))
                uuids.push_back(uuidText(row.integer("uuid_0").value_or(0), row.integer("uuid_1").value_or(0), encoding_));
        });
    }
    point("uuids");

    std::vector<std::pair<double, double>> ranges;
    for (const auto year : result.years)
        ranges.push_back(yearRange(year));
    const auto inYears = [&](double date) {
        return ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
                   return range.first <= date && date < range.second;
               });
    };
    const auto& captured = dates();
    std::vector<std::pair<std::string, double>> kept;
    if (working) {
        for (auto& uuid : uuids) {
            const auto found = captured.find(uuid);
            if (found != captured.end() && inYears(found->second))
                kept.emplace_back(std::move(uuid), found->second);
        }
    } else {
        for (const auto& [uuid, date] : captured) {
            if (inYears(date))
                kept.emplace_back(uuid, date);
        }
        // The map has no order of its own: photos taken at the same moment come by UUID.
        std::sort(kept.begin(), kept.end());
    }

    // The capture dates may come from a cache built before a photo was trashed or hidden: only what the
    // library shows now is counted.
    std::vector<std::string> candidates;
    candidates.reserve(kept.size());
    for (const auto& entry : kept)
        candidates.push_back(entry.first);
    const auto shown = visible(candidates);
    std::erase_if(kept, [&](const auto& entry) { return !shown.contains(entry.first); });
    point("dates");

    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    result.count = static_cast<std::int64_t>(kept.size());
    if (result.count <= cap) {
        for (auto& entry : kept)
            result.ids.push_back(std::move(entry.first));
    } else {
        // Evenly across the dates, the first photo always among them.
        const double step = static_cast<double>(result.count) / static_cast<double>(cap);
        result.ids.reserve(static_cast<std::size_t>(cap));
        for (std::int64_t i = 0; i < cap; ++i)
            result.ids.push_back(std::move(kept[static_cast<std::size_t>(step * static_cast<double>(i))].first));
    }
    return result;
}

}  // namespace rirazovar
