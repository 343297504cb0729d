#pragma once
// Press CMYK from the 8-bit RGB of a print: fixed-point tetrahedral interpolation in the lookup table
// made for the press profile, after a Little CMS transform to sRGB when the pixels carry another
// profile. A converter is immutable; copies share the table and the transform, and any number of
// threads may convert with one at the same time.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace rirazovar {

class CMYKConverter {
public:
    // The table beside a profile: the profile's last extension replaced by "srgb-cmyk.lut".
    [[nodiscard]] static std::filesystem::path tableURL(const std::filesystem::path& profile);

    // profileData: the press profile's bytes, which must open as a CMYK profile; tableData: the whole
    // table file made for exactly these bytes (four channels); sourceProfile: the ICC profile of the
    // RGB pixels to convert, absent for sRGB. Throws EngineError: the profile message for a profile or
    // table that does not fit, "The sRGB profile is not available." or "This colour conversion is not
    // supported." for a source profile that cannot be turned into sRGB.
    CMYKConverter(std::vector<std::uint8_t> profileData, std::span<const std::uint8_t> tableData,
                  std::optional<std::span<const std::uint8_t>> sourceProfile = {});

    // width × height pixels of R, G, B, rows top to bottom with nothing between them, to as many
    // pixels of C, M, Y, K (0 no ink, 255 full ink). Any number of rows at a time. Throws EngineError
    // "CMYK conversion failed." when the byte count is not width × height × 3.
    [[nodiscard]] std::vector<std::uint8_t> convert(std::span<const std::uint8_t> rgb, std::int64_t width,
                                                    std::int64_t height) const;
    // The same into the caller's storage, which must hold width × height × 4 bytes (else the same error).
    void convert(std::span<const std::uint8_t> rgb, std::int64_t width, std::int64_t height,
                 std::span<std::uint8_t> cmyk) const;

    [[nodiscard]] const std::vector<std::uint8_t>& profileData() const { return *profileData_; }

    // Whether the pixels pass through a transform to sRGB before the table.
    [[nodiscard]] bool transformsSource() const { return toSRGB_ != nullptr; }

    // An RGB matrix-shaper profile whose colourants, white point and tone curves match Little CMS's
    // own sRGB within a small tolerance, whatever it is called. Pixels in such a profile are taken as
    // sRGB without a transform.
    [[nodiscard]] static bool isSRGB(std::span<const std::uint8_t> iccProfile);

private:
    // Per axis, for each 8-bit value.
    struct AxisTables {
        std::array<std::int32_t, 256> red;
        std::array<std::int32_t, 256> green;
        std::array<std::int32_t, 256> blue;
    };
    struct Steps {
        std::int32_t red = 0;
        std::int32_t green = 0;
        std::int32_t blue = 0;
    };

    void lookUp(const std::uint8_t* rgb, std::uint8_t* cmyk, std::size_t pixels) const;

    std::shared_ptr<const std::vector<std::uint8_t>> profileData_;
    // grid³ nodes of C, M, Y, K (0…65535); red the slowest axis, blue the fastest.
    std::shared_ptr<const std::vector<std::uint16_t>> table_;
    // The index in the table of the lower grid node's first value, along each axis.
    std::shared_ptr<const AxisTables> base_;
    // From one node to the next in the table: grid² · 4, grid · 4 and 4.
    Steps step_;
    // Where a value lies between its lower and upper node, 0…65535; the same for every axis.
    std::shared_ptr<const std::array<std::int32_t, 256>> rest_;
    // Source profile to sRGB; absent when the pixels are sRGB already.
    std::shared_ptr<void> toSRGB_;
};

}  // namespace rirazovar
