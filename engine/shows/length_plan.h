#pragma once
// The lengths a show video is offered in: the full show with every photo and, when that runs long, a
// short cut that keeps the best photos from across the years within about three minutes a scene. The
// user's choice is kept in the project's settings ("video_length" in the "show" object).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar {
class ProjectStore;
}

namespace rirazovar::ShowVideo {

// The length of a video; its raw texts are "short" and "full".
enum class Length { shortCut, full };

[[nodiscard]] std::string_view rawValue(Length length);
// The length of exactly one of the two raw texts.
[[nodiscard]] std::optional<Length> length(std::string_view rawValue);

// The member of the settings' "show" object that keeps the length.
inline constexpr std::string_view settingsKey = "video_length";
// The most seconds a scene of the short cut may last, and the seconds a scene of the full show must pass
// before a short cut is offered.
inline constexpr std::int64_t shortSeconds = 180;
inline constexpr std::int64_t shortOfferedAbove = 240;

// Full only when the settings' "show" object says "full"; short for everything else (no settings, no
// such object or member, another kind, another text).
[[nodiscard]] Length lengthFromSettings(const std::optional<JSON>& settings);
// The same for the stored settings; settings that cannot be read count as none.
[[nodiscard]] Length lengthFromStore(const ProjectStore& store);
// Writes the length into the settings' "show" object (made afresh when it is missing or no object), the
// rest of the settings unchanged. Throws what reading or writing the settings throws.
void saveLength(Length length, const ProjectStore& store);

// One cut of the show: its photos in show order, and the estimated seconds of each scene.
struct Cut {
    std::vector<std::string> ids;
    std::vector<std::int64_t> sceneSeconds;

    [[nodiscard]] std::int64_t count() const { return static_cast<std::int64_t>(ids.size()); }
    [[nodiscard]] std::int64_t seconds() const;

    friend bool operator==(const Cut&, const Cut&) = default;
};

struct LengthPlan {
    std::int64_t total = 0;  // distinct photos
    std::optional<Cut> shortCut;
    Cut full;

    // short and full when there is a short cut, else full alone.
    [[nodiscard]] std::vector<Length> lengths() const;
    // The short cut for short when there is one, else the full cut.
    [[nodiscard]] const Cut& cut(Length length) const;
    // The photos the page brings forward: the short cut's for short, none for full (or without a cut).
    [[nodiscard]] std::vector<std::string> featured(Length length) const;

    friend bool operator==(const LengthPlan&, const LengthPlan&) = default;
};

// The plan for photo records: those with a non-empty text "id", the first record of each id, in order;
// no scenes count as "classic". The short cut is offered for two photos or more when the full show
// lasts longer than shortOfferedAbove a scene; it is the largest selection (found by halving) whose
// scenes fit shortSeconds each, or a selection of one when none does.
[[nodiscard]] LengthPlan lengthPlan(std::span<const JSON> photos, std::span<const std::string> scenes,
                                    std::int64_t pace, bool places);

// `count` of the records, spread over the years (the first four digits of "date"; undated records form
// the last group) in proportion to their photos, each year's chosen by the photo maths' preferred
// selection (the year's first records when that fails). The chosen records in their input order; all
// of them when there are no more than `count`.
[[nodiscard]] std::vector<JSON> shortSelection(std::span<const JSON> photos, std::int64_t count);

}  // namespace rirazovar::ShowVideo
