#pragma once
// The seven steps of the poster maker, in the order the user walks them (raw values 1 to 7), with the
// texts the maker shows for each. The first step is the subject chooser itself, which the maker hands
// back to the application.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rirazovar {

class MakerStep {
public:
    enum class Case : std::uint8_t { photos = 1, occasion, name, size, look, lettering, caption };

    static const MakerStep photos;
    static const MakerStep occasion;
    static const MakerStep name;
    static const MakerStep size;
    static const MakerStep look;
    static const MakerStep lettering;
    static const MakerStep caption;

    constexpr MakerStep(Case c) : case_(c) {}

    // Every step in order.
    [[nodiscard]] static const std::array<MakerStep, 7>& all();
    // The step of a raw value 1 to 7; none for any other.
    [[nodiscard]] static std::optional<MakerStep> fromRawValue(std::int64_t raw);

    [[nodiscard]] constexpr Case kind() const { return case_; }
    [[nodiscard]] constexpr std::int64_t rawValue() const { return static_cast<std::int64_t>(case_); }
    // The case's own name: "photos", "occasion", "name", "size", "look", "lettering", "caption".
    [[nodiscard]] std::string_view caseName() const;

    // The step list's label ("Occasion"), the question on the step ("What is the occasion?") and the
    // Next button's text ("Next: their name"), localised.
    [[nodiscard]] std::string title() const;
    [[nodiscard]] std::string heading() const;
    [[nodiscard]] std::string nextLabel() const;

    // The step after and before; none after the caption and before the photos.
    [[nodiscard]] std::optional<MakerStep> next() const;
    [[nodiscard]] std::optional<MakerStep> previous() const;

    friend constexpr bool operator==(MakerStep, MakerStep) = default;
    // In the order of the walk.
    friend constexpr bool operator<(MakerStep a, MakerStep b) { return a.rawValue() < b.rawValue(); }
    friend constexpr bool operator>(MakerStep a, MakerStep b) { return b < a; }
    friend constexpr bool operator<=(MakerStep a, MakerStep b) { return !(b < a); }
    friend constexpr bool operator>=(MakerStep a, MakerStep b) { return !(a < b); }

private:
    Case case_;
};

inline constexpr MakerStep MakerStep::photos{MakerStep::Case::photos};
inline constexpr MakerStep MakerStep::occasion{MakerStep::Case::occasion};
inline constexpr MakerStep MakerStep::name{MakerStep::Case::name};
inline constexpr MakerStep MakerStep::size{MakerStep::Case::size};
inline constexpr MakerStep MakerStep::look{MakerStep::Case::look};
inline constexpr MakerStep MakerStep::lettering{MakerStep::Case::lettering};
inline constexpr MakerStep MakerStep::caption{MakerStep::Case::caption};

}  // namespace rirazovar
