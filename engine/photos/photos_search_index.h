#pragma once
// Free-text search ("beach 2019") in the search index that Photos keeps beside its database,
// database/search/psi.sqlite: the words find the index's groups (places, people, scenes, venues), the
// groups' photos become the library's UUIDs, years narrow them to their capture dates, and the answer is
// the visible photos oldest first, thinned evenly to at most `cap`. Read-only; takes no lock, so one
// search at a time on one index.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/sqlite_database.h"
#include "engine/photos/photos_library.h"

namespace rirazovar {

class PhotosSearchIndex {
public:
    // How the index stores a UUID's 16 bytes in its two 64-bit integers u0 and u1: in order or swapped,
    // each integer written most significant byte first (big-endian) or least significant first.
    enum class Encoding { bigEndian, littleEndian, swappedBigEndian, swappedLittleEndian };
    static constexpr std::array<Encoding, 4> allEncodings{Encoding::bigEndian, Encoding::littleEndian,
                                                          Encoding::swappedBigEndian, Encoding::swappedLittleEndian};
    // "bigEndian" … "swappedLittleEndian".
    [[nodiscard]] static std::string_view rawValue(Encoding encoding);
    [[nodiscard]] static std::optional<Encoding> encodingOf(std::string_view raw);

    // One matched group of the index as the user sees it.
    struct Term {
        std::int64_t category = 0;
        std::string text;
        std::int64_t assets = 0;  // photos of the index in the group

        // The localised word of the category ("place", "person", "scene" …), or the empty text.
        [[nodiscard]] std::string kind() const;
        friend bool operator==(const Term&, const Term&) = default;
    };

    // The answer of one search.
    struct Result {
        std::vector<std::string> ids;  // photo UUIDs, oldest capture first, at most cap
        std::int64_t count = 0;        // photos matched before thinning
        std::vector<Term> terms;       // the group each matched word (or the whole phrase) stands for
        std::vector<std::int64_t> years;
        std::vector<std::string> unmatched;  // normalised words that matched no group
        friend bool operator==(const Result&, const Result&) = default;
    };

    // Called after each step of a search with its label and its seconds.
    using Trace = std::function<void(const std::string& label, double seconds)>;

    // The most photos one search returns.
    static constexpr std::int64_t cap = 6000;

    // The library's index, with its UUID layout detected from a sample of its photos; none, without an
    // error, when Photos has not built the index yet. Throws EngineError when the file cannot be read,
    // has a layout this system does not know, or belongs to another library.
    [[nodiscard]] static std::optional<PhotosSearchIndex> open(const PhotosLibrary& library);
    // <library>/database/search/psi.sqlite.
    [[nodiscard]] static std::filesystem::path url(const PhotosLibrary& library);

    // The photos the query finds. Throws SQLiteError when a query fails; nothing partial is returned.
    [[nodiscard]] Result search(std::string_view query);
    // The terms of the groups a prefix of at least two characters finds, at most limit.
    [[nodiscard]] std::vector<Term> suggestions(std::string_view prefix, std::size_t limit) const;

    // The four readings of one stored UUID, (raw value of the encoding, UUID text), in the order of
    // allEncodings.
    [[nodiscard]] static std::array<std::pair<std::string, std::string>, 4> uuidCandidates(std::int64_t u0,
                                                                                           std::int64_t u1);
    // The UUID text of one stored pair in one layout: upper-case hexadecimal, 8-4-4-4-12.
    [[nodiscard]] static std::string uuidText(std::int64_t u0, std::int64_t u1, Encoding encoding);

    [[nodiscard]] const PhotosLibrary& library() const { return library_; }
    [[nodiscard]] Encoding encoding() const { return encoding_; }
    [[nodiscard]] const Trace& trace() const { return trace_; }
    void setTrace(Trace trace) { trace_ = std::move(trace); }

    // The lower-case, accent-free form in which queries meet the index: folded, split at everything
    // but letters, marks and numbers, the pieces joined with single spaces.
    [[nodiscard]] static std::string normalized(std::string_view text);
    // Seconds since 2001-01-01 00:00:00 UTC from 1 January of the year, 00:00 in the machine's time
    // zone, to the same moment of the next year, the end excluded.
    [[nodiscard]] static std::pair<double, double> yearRange(std::int64_t year);

private:
    // A group found for a word, its row id and its term.
    struct Group {
        std::int64_t rowid = 0;
        Term term;
    };

    PhotosSearchIndex(SQLiteDatabase index, PhotosLibrary library, Encoding encoding)
        : index_(std::move(index)), library_(std::move(library)), encoding_(encoding)
    {
    }

    // At most 40 groups of a word or phrase, largest first: exact matches, else prefixes, else the
    // start of a later word.
    [[nodiscard]] std::vector<Group> groups(const std::string& text) const;
    [[nodiscard]] std::vector<std::int64_t> assetIDs(const std::vector<Group>& groups) const;
    // Capture time by UUID: loaded by the first search from the photo cache when it is usable, else
    // from the library, and kept.
    const std::unordered_map<std::string, double>& dates();
    // The UUIDs among these that the library still shows (not trashed, not hidden, a photo).
    [[nodiscard]] std::unordered_set<std::string> visible(const std::vector<std::string>& uuids) const;

    SQLiteDatabase index_;
    PhotosLibrary library_;
    Encoding encoding_;
    Trace trace_;
    std::optional<std::unordered_map<std::string, double>> dates_;
};

}  // namespace rirazovar
