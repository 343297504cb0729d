// The year filter: a subject's photos limited to one year of capture, in the time zone each photo was
// taken in.
#include "engine/photos/year_filter.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>

#include "engine/core/photo_id.h"
#include "engine/core/utf8.h"
#include "engine/photos/photos_library.h"
#include "engine/photos/sql_lists.h"

namespace rirazovar {

namespace {

bool accepted(std::int64_t year)
{
    return year >= YearFilter::firstYear && year <= YearFilter::lastYear;
}

// A decimal integer: an optional sign, then ASCII digits only.
std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // from_chars would take a second sign; only digits may follow the one sign.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return negative ? -value : value;
}

bool isHorizontalSpace(char32_t scalar)
{
    return u_isblank(static_cast<UChar32>(scalar)) != 0;
}

}  // namespace

std::optional<std::int64_t> YearFilter::year(const std::optional<JSON>& settings)
{
    if (!settings || !settings->asObject())
        return std::nullopt;
    const JSON* member = settings->find(settingsKey);
    if (member == nullptr)
        return std::nullopt;
    std::optional<std::int64_t> value;
    if (member->kind() == JSON::Kind::number)
        value = member->asInt();
    else if (const auto text = member->asString())
        value = decimalInteger(*text);
    return value && accepted(*value) ? value : std::nullopt;
}

std::optional<std::int64_t> YearFilter::occasionYear(std::string_view occasion)
{
    // Trim horizontal white space (not line breaks) scalar by scalar from both ends.
    std::size_t begin = 0;
    while (begin < occasion.size()) {
        std::size_t next = begin;
        if (!isHorizontalSpace(UTF8::decode(occasion, next)))
            break;
        begin = next;
    }
    std::size_t end = begin;
    for (std::size_t index = begin; index < occasion.size();) {
        if (!isHorizontalSpace(UTF8::decode(occasion, index)))
            end = index;
    }
    const std::string_view rest = occasion.substr(begin, end - begin);
    // Four ASCII characters; an ASCII text has one character per byte but for CR LF, which cannot read
    // as a number anyway.
    if (rest.size() != 4 || !UTF8::isASCII(rest))
        return std::nullopt;
    const auto value = decimalInteger(rest);
    return value && accepted(*value) ? value : std::nullopt;
}

std::vector<JSON> YearFilter::apply(std::span<const JSON> records, std::int64_t year,
                                    const std::unordered_map<std::string, std::int64_t>& captureYears)
{
    std::vector<JSON> kept;
    for (const auto& record : records) {
        const auto found = captureYears.find(photoID(record));
        if (found == captureYears.end() || found->second != year)
            continue;
        JSON marked = record;
        marked.set("capture_year", JSON(year));  // does nothing on a record that is no object
        kept.push_back(std::move(marked));
    }
    return kept;
}

PhotosLibrary::Catalog PhotosLibrary::catalog(const std::optional<Subject>& subject,
                                              const std::optional<std::string>& personUUID,
                                              const std::optional<std::string>& person,
                                              std::optional<std::int64_t> year) const
{
    Catalog made = subject ? catalog(*subject) : personCatalog(person, personUUID);
    if (!year)
        return made;
    std::vector<std::string> ids;
    ids.reserve(made.records.size());
    for (const auto& record : made.records)
        ids.push_back(photoID(record));
    made.records = YearFilter::apply(made.records, *year, captureYears(ids));
    return made;
}

std::unordered_map<std::string, std::int64_t> PhotosLibrary::captureYears(const std::vector<std::string>& uuids) const
{
    const bool zoned = SQLLists::hasName(columnNames("ZADDITIONALASSETATTRIBUTES"), "ZTIMEZONEOFFSET");
    const std::string head =
        zoned ? "SELECT a.ZUUID uuid,a.ZDATECREATED created,x.ZTIMEZONEOFFSET tz FROM ZASSET a LEFT JOIN "
                "ZADDITIONALASSETATTRIBUTES x ON x.ZASSET=a.Z_PK WHERE a.ZUUID IN ("
              : "SELECT a.ZUUID uuid,a.ZDATECREATED created FROM ZASSET a WHERE a.ZUUID IN (";
    std::unordered_map<std::string, std::int64_t> years;
    SQLLists::forEachRun<std::string>(uuids, [&](const std::string& placeholders,
                                                  const SQLiteDatabase::Arguments& arguments) {
        const auto rows = mappingSchemaErrors([&] { return database_->query(head + placeholders + ")", arguments); });
        for (const auto& row : rows) {
            auto uuid = row.string("uuid");
            const auto created = row.real("created");
            if (!uuid || !created)
                continue;
            // The year of the local time the photo was taken at, not of UTC.
            const std::string date = isoDate(*created, zoned ? row.integer("tz").value_or(0) : 0);
            const auto value = decimalInteger(std::string_view(date).substr(0, 4));
            if (value)
                years[std::move(*uuid)] = *value;
        }
    });
    return years;
}

YearFilter::Count PhotosLibrary::yearCount(const Subject& subject, std::int64_t year) const
{
    const auto made = catalog(subject, std::nullopt, std::nullopt, year);
    YearFilter::Count count{year, 0, static_cast<std::int64_t>(made.records.size())};
    for (const auto& record : made.records) {
        if (!record.asObject())
            continue;
        const auto keys = record.keys();
        const bool leftOut = std::find(keys.begin(), keys.end(), "left_out") != keys.end();
        const JSON* source = record.find("source_path");
        if (!leftOut && source != nullptr && !source->isNull())
            ++count.usable;
    }
    return count;
}

}  // namespace rirazovar
