#pragma once
// Which six design ideas a poster is offered. One profile per kind of poster (birthdays, mothers,
// fathers, grandparents, anniversaries, years, Christmas, memorial and star posters, everything else)
// lists six ideas, each with an orientation hint, a ground, a lettering style and whether the shape
// stands behind the number. The kind of a project comes from its stored kind and its occasion; the
// ideas become designs with grounds taken from the project's own photos where a slot asks for them.
// Pure functions over constant tables, safe on any thread.
#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/composition/poster_design.h"
#include "engine/composition/print_proof.h"
#include "engine/core/json.h"

namespace rirazovar::DesignProfiles {

inline constexpr std::array<std::string_view, 10> kinds{"birthday", "mother", "father",    "grandparent", "anniversary",
                                                        "year",     "christmas", "memory", "star",        "other"};

// The settings key under which the poster maker stores a project's kind.
inline constexpr std::string_view settingsKey = "occasion_kind";

// Where the ground of an idea comes from.
struct Ground {
    enum class Kind {
        palette,     // text: a palette name
        suggestion,  // text: the id of a suggested ground colour
        photos,      // text: the named ground used when no colour of the photos fits
    };
    Kind kind = Kind::palette;
    std::string text;

    [[nodiscard]] static Ground palette(std::string name) { return {Kind::palette, std::move(name)}; }
    [[nodiscard]] static Ground suggestion(std::string id) { return {Kind::suggestion, std::move(id)}; }
    [[nodiscard]] static Ground photos(std::string fallback) { return {Kind::photos, std::move(fallback)}; }

    friend bool operator==(const Ground&, const Ground&) = default;
};

// One idea of a profile.
struct Slot {
    bool portrait = false;
    Ground ground;
    std::string style;  // a lettering style id
    bool shape = true;  // the shape behind the number shows
    friend bool operator==(const Slot&, const Slot&) = default;
};

struct Profile {
    std::string kind;
    // The kind's grounds and lettering styles in order, for the poster maker's own choices.
    std::vector<std::string> grounds;
    std::vector<std::string> styles;
    bool photoTones = true;  // a slot may take its ground from the photos
    std::array<Slot, 6> slots;
    friend bool operator==(const Profile&, const Profile&) = default;
};

// The photos' own grounds are kept at least this far (OKLab distance) from the fixed grounds of the
// same profile, so that no two ideas show nearly one colour.
inline constexpr double minimumToneDistance = 0.035;

// A suggested ground of the designs: the ground's name and its colour.
struct SuggestedGround {
    std::string ground;
    std::string hex;
    friend bool operator==(const SuggestedGround&, const SuggestedGround&) = default;
};

// Kind → profile, one for each of the kinds. Built once.
[[nodiscard]] const std::map<std::string, Profile, std::less<>>& profiles();

// The kind of a project: a background shape decides (tree "christmas", heart "memory", star "star");
// else the stored kind, unless it is one of those three shape kinds; else a guess from the occasion:
// a number of four digits is a "year", another number (or nothing) a "birthday", a word for a
// mother, father or grandparent that family, anything else "other".
[[nodiscard]] std::string kind(const JSON& settings, std::string_view occasion);

// The six designs of the kind ("other" for an unknown kind) in slot order. photoColours are the
// measured colours of the photos on the tiles; the proof judges the grounds made from them.
[[nodiscard]] std::vector<PosterDesign> designs(std::string_view kind, std::string_view occasion,
                                                std::span<const std::vector<double>> photoColours,
                                                const PrintProof& proof);

// The designs of the kind for grounds already made from the photos (most prominent first): a slot
// that asks for the photos takes the first ground far enough from every fixed ground of the profile,
// else its fallback.
[[nodiscard]] std::vector<PosterDesign> designsWithTones(std::string_view kind, std::string_view occasion,
                                                         std::span<const std::string> tones);

// The distance of two colours "#rrggbb" in OKLab. A text whose digits do not read as one hexadecimal
// number counts as black.
[[nodiscard]] double colourDistance(std::string_view first, std::string_view second);

// The own background colours of the designs in order, each colour once (the first design with it
// names the ground); designs without a background are left out.
[[nodiscard]] std::vector<SuggestedGround> suggestedGrounds(std::span<const PosterDesign> designs);

}  // namespace rirazovar::DesignProfiles
