#pragma once
// How long the show page spends on a project's photos, scene by scene, before anything is recorded: the
// seconds of each kind of moment at a pace, and the seconds of a scene's whole pass over a list of photo
// records. An estimate for the export's lengths and progress totals; in a whole-pass recording the page
// itself decides when a scene ends. Pure functions.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::ShowVideo {

// The seconds the page gives each kind of moment at an integer pace (the seconds one photo stays).
// Slow paces scale every moment; from pace 10 on most moments keep a fixed length, so the table steps
// between 9 and 10 (a journey's travel takes 16 s at pace 9 and 9 s at pace 10).
struct PaceTimes {
    explicit PaceTimes(std::int64_t pace);

    double memory = 0;           // one photo of "classic"
    double overview = 0;         // one overview of "classic"
    double travel = 0;           // the move to a story of "journey"
    double storyBase = 0;        // the first photo of a story
    double storyExtra = 0;       // each further photo of a story
    double journeyOverview = 0;  // one overview of "journey"
    double city = 0;             // one photo of "city"

    // One story of that many photos: its first photo and the extra of each further one.
    [[nodiscard]] double story(std::int64_t photos) const;

    friend bool operator==(const PaceTimes&, const PaceTimes&) = default;
};

// The whole seconds (rounded up) of one pass of a scene over `photos` photos that make `groups` stories;
// 0 without photos. "journey" and "city" have passes of their own; any other mode is timed as "classic".
[[nodiscard]] std::int64_t passSeconds(std::string_view mode, std::int64_t photos, std::int64_t groups,
                                       std::int64_t pace);

// The event a photo belongs to: its day and its place, "2019-07-14|rome, italy" (lower case; "day|" with
// no place), or "single:" and the id when the first ten characters of its date are no day of the
// calendar (year 1 and later), so that the photo is an event of its own.
[[nodiscard]] std::string eventKey(std::string_view id, std::optional<std::string_view> date,
                                   std::optional<std::string_view> city, std::optional<std::string_view> country);

// The stories the events make: one per three photos of an event, or part of three.
[[nodiscard]] std::int64_t journeyGroups(std::span<const std::string> events);

// The stories of photo records, each the event of its "id", "date" and, with places, the "city" and
// "country" of its "location"; a record that is no object is an event of its own with an empty id.
[[nodiscard]] std::int64_t storyCount(std::span<const JSON> photos, bool places);

// The estimated seconds of each scene, in the order given (the scenes are not checked against those
// offered): every scene passes over all the records.
[[nodiscard]] std::vector<std::int64_t> sceneSeconds(std::span<const JSON> photos, std::span<const std::string> scenes,
                                                     std::int64_t pace, bool places);

}  // namespace rirazovar::ShowVideo
