#pragma once
// The three packages of the storefront: the digital artwork, the printed poster and the framed poster.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rirazovar {

class Package {
public:
    enum class Case : std::uint8_t { digital, printed, framed };

    static const Package digital;
    static const Package printed;
    static const Package framed;

    constexpr Package(Case c) : case_(c) {}

    // The package of exactly "digital", "printed" or "framed" (case matters); none for any other text.
    [[nodiscard]] static std::optional<Package> fromRawValue(std::string_view text);
    [[nodiscard]] static constexpr std::array<Package, 3> allCases();
    // The package the storefront preselects.
    [[nodiscard]] static constexpr Package recommended();

    [[nodiscard]] constexpr Case kind() const { return case_; }
    // The raw text, which is also the package's id.
    [[nodiscard]] std::string_view id() const;
    [[nodiscard]] constexpr bool isPrint() const { return case_ != Case::digital; }
    // Localised: "Digital artwork", "Printed artwork", "Framed artwork".
    [[nodiscard]] std::string name() const;
    // The name, or with the show video "Printed artwork + Immersive video".
    [[nodiscard]] std::string fullName(bool withVideo) const;

    friend constexpr bool operator==(Package, Package) = default;

private:
    Case case_;
};

inline constexpr Package Package::digital{Package::Case::digital};
inline constexpr Package Package::printed{Package::Case::printed};
inline constexpr Package Package::framed{Package::Case::framed};

constexpr std::array<Package, 3> Package::allCases() { return {digital, printed, framed}; }
constexpr Package Package::recommended() { return printed; }

}  // namespace rirazovar

// A package hashes as its raw text.
template <>
struct std::hash<rirazovar::Package> {
    std::size_t operator()(rirazovar::Package package) const noexcept
    {
        return std::hash<std::string_view>{}(package.id());
    }
};
