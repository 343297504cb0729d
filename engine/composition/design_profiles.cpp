#include "engine/composition/design_profiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/composition/occasion_words.h"
#include "engine/composition/photo_colours.h"
#include "engine/composition/poster_colours.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"

namespace rirazovar::DesignProfiles {

namespace {

// At most this many colours of the photos are tried, the most prominent first.
constexpr std::int64_t toneCount = 3;

constexpr bool P = true;   // portrait
constexpr bool L = false;  // landscape

Slot slot(bool portrait, Ground ground, std::string style, bool shape)
{
    return {portrait, std::move(ground), std::move(style), shape};
}

Ground palette(std::string name) { return Ground::palette(std::move(name)); }
Ground suggestion(std::string id) { return Ground::suggestion(std::move(id)); }
Ground photos(std::string fallback) { return Ground::photos(std::move(fallback)); }

std::map<std::string, Profile, std::less<>> makeProfiles()
{
    const std::vector<Profile> table{
        {"birthday",
         {"ivory", "butter", "white", "soft-pink", "sea-blue", "midnight"},
         {"modern", "festive", "classic"},
         true,
         {slot(L, palette("ivory"), "modern", true), slot(L, suggestion("butter"), "festive", true),
          slot(L, photos("sea-blue"), "classic", true), slot(L, palette("white"), "modern", false),
          slot(L, suggestion("soft-pink"), "classic", true), slot(L, palette("midnight"), "festive", true)}},
        {"anniversary",
         {"ivory", "soft-pink", "sand", "white", "midnight"},
         {"classic", "modern", "quiet"},
         true,
         {slot(L, palette("ivory"), "classic", true), slot(L, suggestion("soft-pink"), "classic", true),
          slot(L, photos("sand"), "modern", true), slot(L, palette("white"), "modern", false),
          slot(L, suggestion("sand"), "quiet", true), slot(L, palette("midnight"), "classic", true)}},
        {"year",
         {"white", "ivory", "butter", "sea-blue", "sand", "midnight"},
         {"modern", "classic", "festive"},
         true,
         {slot(L, palette("white"), "modern", true), slot(L, palette("ivory"), "classic", true),
          slot(L, photos("sand"), "modern", true), slot(L, suggestion("butter"), "festive", true),
          slot(L, suggestion("sea-blue"), "classic", false), slot(L, palette("midnight"), "modern", true)}},
        {"mother",
         {"soft-pink", "ivory", "sand", "white", "butter", "midnight"},
         {"classic", "modern", "festive"},
         true,
         {slot(L, suggestion("soft-pink"), "classic", true), slot(L, palette("ivory"), "modern", true),
          slot(L, photos("sand"), "classic", true), slot(L, palette("white"), "modern", false),
          slot(L, suggestion("butter"), "festive", true), slot(L, palette("midnight"), "classic", true)}},
        {"father",
         {"sea-blue", "ivory", "sand", "white", "midnight"},
         {"modern", "classic", "festive"},
         true,
         {slot(L, suggestion("sea-blue"), "modern", true), slot(L, palette("ivory"), "classic", true),
          slot(L, photos("sand"), "modern", true), slot(L, palette("white"), "festive", true),
          slot(L, suggestion("sand"), "classic", false), slot(L, palette("midnight"), "modern", true)}},
        {"grandparent",
         {"sand", "ivory", "soft-pink", "white", "sea-blue", "midnight"},
         {"classic", "modern", "quiet"},
         true,
         {slot(L, suggestion("sand"), "classic", true), slot(L, palette("ivory"), "modern", true),
          slot(L, photos("soft-pink"), "classic", true), slot(L, palette("white"), "modern", false),
          slot(L, suggestion("sea-blue"), "quiet", true), slot(L, palette("midnight"), "classic", true)}},
        {"christmas",
         {"christmas-green", "midnight", "white", "ivory", "butter", "sand"},
         {"classic", "festive", "modern"},
         true,
         {slot(P, suggestion("christmas-green"), "classic", true), slot(P, palette("midnight"), "festive", true),
          slot(P, palette("white"), "modern", true), slot(L, palette("ivory"), "festive", true),
          slot(L, photos("sand"), "classic", true), slot(L, suggestion("butter"), "modern", false)}},
        {"memory",
         {"white", "light-grey", "soft-black"},
         {"quiet", "classic"},
         false,
         {slot(P, palette("white"), "quiet", true), slot(P, suggestion("light-grey"), "classic", true),
          slot(P, suggestion("soft-black"), "quiet", true), slot(L, palette("white"), "classic", false),
          slot(L, suggestion("light-grey"), "quiet", false), slot(L, suggestion("soft-black"), "classic", true)}},
        {"star",
         {"sea-blue", "midnight", "white", "ivory", "butter", "soft-pink"},
         {"modern", "classic", "festive"},
         true,
         {slot(P, suggestion("sea-blue"), "modern", true), slot(P, palette("midnight"), "classic", true),
          slot(P, palette("white"), "festive", true), slot(L, palette("ivory"), "classic", true),
          slot(L, photos("butter"), "modern", true), slot(L, suggestion("soft-pink"), "festive", false)}},
        {"other",
         {"ivory", "soft-pink", "white", "butter", "sea-blue", "midnight"},
         {"modern", "classic", "festive"},
         true,
         {slot(L, palette("ivory"), "modern", true), slot(L, suggestion("soft-pink"), "classic", true),
          slot(L, photos("sea-blue"), "modern", true), slot(L, palette("white"), "festive", true),
          slot(L, suggestion("butter"), "classic", false), slot(L, palette("midnight"), "modern", true)}},
    };
    std::map<std::string, Profile, std::less<>> byKind;
    for (const Profile& profile : table)
        byKind.emplace(profile.kind, profile);
    return byKind;
}

bool hasPortraitSlot(const Profile& profile)
{
    return std::any_of(profile.slots.begin(), profile.slots.end(), [](const Slot& s) { return s.portrait; });
}

std::string shapeKind(const Shapes::Shape& shape)
{
    if (shape.id == "tree")
        return "christmas";
    if (shape.id == "heart")
        return "memory";
    return "star";
}

// The kind a plain occasion suggests: numbers are birthdays or years, family words their family.
std::string guessedKind(std::string_view occasion)
{
    if (occasion.find_first_not_of("0123456789") == std::string_view::npos)
        return occasion.size() == 4 ? "year" : "birthday";
    for (const auto family : OccasionWords::allFamilies)
        for (const auto& [language, families] : OccasionWords::table()) {
            const auto words = families.find(family);
            if (words != families.end() &&
                std::find(words->second.begin(), words->second.end(), occasion) != words->second.end())
                return std::string(OccasionWords::rawValue(family));
        }
    return "other";
}

std::optional<std::string_view> suggestedHex(std::string_view id)
{
    for (const auto& entry : PosterColours::suggestions)
        if (entry.id == id)
            return entry.hex;
    return std::nullopt;
}

// The colour of a named ground: a suggested colour, else a palette's background, else ivory's.
std::string namedColour(std::string_view name)
{
    if (const auto hex = suggestedHex(name))
        return std::string(*hex);
    const auto& palettes = Engine::palettes();
    const auto entry = palettes.find(name);
    return entry != palettes.end() ? entry->second.bg : palettes.at("ivory").bg;
}

// A colour text "#rrggbb" in OKLab; text that does not read as a hexadecimal number is black.
PosterColours::Triple oklab(std::string_view colour)
{
    std::uint64_t value = 0;
    const std::string_view digits = colour.empty() ? colour : colour.substr(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        value = 0;
    const auto channel = [&](int shift) { return static_cast<double>((value >> shift) & 0xff) / 255.0; };
    return PosterColours::srgbToOKLab(channel(16), channel(8), channel(0));
}

double distance(const PosterColours::Triple& a, const PosterColours::Triple& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The profile of the kind; "other" for a kind without one.
const Profile& profileOf(std::string_view kind)
{
    const auto& table = profiles();
    const auto found = table.find(kind);
    return found != table.end() ? found->second : table.at("other");
}

PosterDesign namedDesign(const std::string& orientation, const Slot& slot, const std::string& name)
{
    if (Engine::palettes().contains(name))
        return {orientation, name, std::nullopt, slot.style, slot.shape, name};
    if (const auto hex = suggestedHex(name))
        return {orientation, "ivory", std::string(*hex), slot.style, slot.shape, name};
    return {orientation, "ivory", std::nullopt, slot.style, slot.shape, name};
}

}  // namespace

const std::map<std::string, Profile, std::less<>>& profiles()
{
    static const auto table = makeProfiles();
    return table;
}

std::string kind(const JSON& settings, std::string_view occasion)
{
    const auto shape = Shapes::shape(occasion);
    const auto stored = stringMember(settings, settingsKey);
    const auto& table = profiles();
    const auto profile = stored ? table.find(*stored) : table.end();
    if (shape)
        return shapeKind(*shape);
    // The shape kinds hold only while the occasion is their shape.
    if (profile != table.end() && !hasPortraitSlot(profile->second))
        return profile->first;
    return guessedKind(occasion);
}

std::vector<PosterDesign> designs(std::string_view kind, std::string_view occasion,
                                  std::span<const std::vector<double>> photoColours, const PrintProof& proof)
{
    const Profile& profile = profileOf(kind);
    if (!profile.photoTones)
        return designsWithTones(kind, occasion, {});
    const auto tones = PhotoColours::tones(photoColours, proof, toneCount);
    return designsWithTones(kind, occasion, tones);
}

std::vector<PosterDesign> designsWithTones(std::string_view kind, std::string_view occasion,
                                           std::span<const std::string> tones)
{
    const Profile& profile = profileOf(kind);
    const bool shaped = Shapes::shape(occasion).has_value();
    // A shape on a kind without portrait ideas: the first three ideas stand upright.
    const bool byPosition = shaped && !hasPortraitSlot(profile);

    std::vector<PosterColours::Triple> fixed;
    for (const Slot& s : profile.slots)
        if (s.ground.kind != Ground::Kind::photos)
            fixed.push_back(oklab(namedColour(s.ground.text)));

    std::vector<PosterDesign> result;
    result.reserve(profile.slots.size());
    for (std::size_t i = 0; i < profile.slots.size(); ++i) {
        const Slot& s = profile.slots[i];
        const bool portrait = shaped && (byPosition ? i < 3 : s.portrait);
        const std::string orientation = portrait ? "portrait" : "landscape";
        if (s.ground.kind != Ground::Kind::photos) {
            result.push_back(namedDesign(orientation, s, s.ground.text));
            continue;
        }
        const auto tone = std::find_if(tones.begin(), tones.end(), [&](const std::string& candidate) {
            const auto lab = oklab(candidate);
            return std::all_of(fixed.begin(), fixed.end(),
                               [&](const auto& other) { return distance(lab, other) >= minimumToneDistance; });
        });
        if (tone != tones.end())
            result.emplace_back(orientation, "ivory", *tone, s.style, s.shape, "photos");
        else
            result.push_back(namedDesign(orientation, s, s.ground.text));
    }
    return result;
}

double colourDistance(std::string_view first, std::string_view second) { return distance(oklab(first), oklab(second)); }

std::vector<SuggestedGround> suggestedGrounds(std::span<const PosterDesign> designs)
{
    std::vector<SuggestedGround> grounds;
    for (const PosterDesign& design : designs) {
        if (!design.background)
            continue;
        const bool seen = std::any_of(grounds.begin(), grounds.end(),
                                      [&](const SuggestedGround& g) { return g.hex == *design.background; });
        if (!seen)
            grounds.push_back({design.ground, *design.background});
    }
    return grounds;
}

}  // namespace rirazovar::DesignProfiles
