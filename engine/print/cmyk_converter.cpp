#include "engine/print/cmyk_converter.h"

#include <lcms2.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/imaging/press_table.h"

namespace rirazovar {

namespace {

using ProfileHandle = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

ProfileHandle openProfile(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return {nullptr, cmsCloseProfile};
    return {cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())), cmsCloseProfile};
}

EngineError conversionFailed()
{
    return EngineError(localized("CMYK conversion failed."));
}

EngineError unsupportedConversion()
{
    return EngineError(localized("This colour conversion is not supported."));
}

// ---- what makes a profile sRGB --------------------------------------------------------------------

// How far the numbers of a profile may lie from sRGB's and still count as sRGB: the rounding of
// different makers' tables and of the 16.16 fixed-point numbers of ICC files, well below a visible
// difference (and below half a step of an 8-bit channel for the curves).
constexpr double xyzTolerance = 0.002;
constexpr double curveTolerance = 0.5 / 255;
constexpr int curveSamples = 1024;

// What is compared of a matrix-shaper profile: the colourants (adapted to the connection space),
// the media white point and the three tone curves, sampled evenly.
struct ShaperNumbers {
    std::array<cmsCIEXYZ, 3> colourants{};
    cmsCIEXYZ white{};
    std::array<std::array<double, curveSamples + 1>, 3> curves{};
};

// The media white point as Little CMS uses it: D50 when the tag is missing and for version 2
// display profiles, which by the rules of that version carry the display's own white there while
// their colourants are already adapted to D50.
cmsCIEXYZ mediaWhite(cmsHPROFILE profile)
{
    const auto* tag = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
    if (!tag || (cmsGetEncodedICCversion(profile) < 0x4000000 && cmsGetDeviceClass(profile) == cmsSigDisplayClass))
        return *cmsD50_XYZ();
    return *tag;
}

std::optional<ShaperNumbers> shaperNumbers(cmsHPROFILE profile)
{
    // A profile with lookup tables for the intent would be used through them, not through its matrix.
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) ||
        cmsIsCLUT(profile, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT))
        return std::nullopt;
    ShaperNumbers numbers;
    const cmsTagSignature colourants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (std::size_t c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colourants[c]));
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[c]));
        if (!xyz || !curve)
            return std::nullopt;
        numbers.colourants[c] = *xyz;
        for (int i = 0; i <= curveSamples; ++i)
            numbers.curves[c][static_cast<std::size_t>(i)] =
                cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(i) / curveSamples);
    }
    numbers.white = mediaWhite(profile);
    return numbers;
}

const ShaperNumbers& srgbNumbers()
{
    static const ShaperNumbers numbers = [] {
        const ProfileHandle srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
        if (!srgb)
            throw EngineError(localized("The sRGB profile is not available."));
        return shaperNumbers(srgb.get()).value();
    }();
    return numbers;
}

bool near(const cmsCIEXYZ& a, const cmsCIEXYZ& b)
{
    return std::fabs(a.X - b.X) <= xyzTolerance && std::fabs(a.Y - b.Y) <= xyzTolerance &&
           std::fabs(a.Z - b.Z) <= xyzTolerance;
}

}  // namespace

std::filesystem::path CMYKConverter::tableURL(const std::filesystem::path& profile)
{
    auto table = profile;
    return table.replace_extension("srgb-cmyk.lut");
}

bool CMYKConverter::isSRGB(std::span<const std::uint8_t> iccProfile)
{
    const ProfileHandle profile = openProfile(iccProfile);
    if (!profile)
        return false;
    const auto numbers = shaperNumbers(profile.get());
    if (!numbers)
        return false;
    const ShaperNumbers& srgb = srgbNumbers();
    if (!near(numbers->white, srgb.white))
        return false;
    for (std::size_t c = 0; c < 3; ++c) {
        if (!near(numbers->colourants[c], srgb.colourants[c]))
            return false;
        for (std::size_t i = 0; i <= curveSamples; ++i)
            if (std::fabs(numbers->curves[c][i] - srgb.curves[c][i]) > curveTolerance)
                return false;
    }
    return true;
}

CMYKConverter::CMYKConverter(std::vector<std::uint8_t> profileData, std::span<const std::uint8_t> tableData,
                             std::optional<std::span<const std::uint8_t>> sourceProfile)
{
    {
        const ProfileHandle press = openProfile(profileData);
        if (!press || cmsGetColorSpace(press.get()) != cmsSigCmykData)
            throw PressTable::profileError();
    }
    PressTable table = PressTable::read(profileData, tableData, 4);

    // Each 8-bit value's lower node and its place towards the next, in 16 bits, computed once so that
    // the pixel loop needs no division: v = i·(n − 1)·65536/255 rounded, in integers.
    const std::int64_t n = table.grid;
    auto base = std::make_shared<AxisTables>();
    auto rest = std::make_shared<std::array<std::int32_t, 256>>();
    for (std::int64_t i = 0; i < 256; ++i) {
        const std::int64_t x = i * 257 * (n - 1);
        const std::int64_t v = x + (x + 32767) / 65535;
        const std::int64_t node = v / 65536;
        const auto at = static_cast<std::size_t>(i);
        (*rest)[at] = static_cast<std::int32_t>(v % 65536);
        base->red[at] = static_cast<std::int32_t>(node * n * n * 4);
        base->green[at] = static_cast<std::int32_t>(node * n * 4);
        base->blue[at] = static_cast<std::int32_t>(node * 4);
    }
    step_ = {static_cast<std::int32_t>(n * n * 4), static_cast<std::int32_t>(n * 4), 4};
    base_ = std::move(base);
    rest_ = std::move(rest);
    table_ = std::make_shared<const std::vector<std::uint16_t>>(std::move(table.values));

    if (sourceProfile && !isSRGB(*sourceProfile)) {
        const ProfileHandle srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
        if (!srgb)
            throw EngineError(localized("The sRGB profile is not available."));
        const ProfileHandle source = openProfile(*sourceProfile);
        if (!source)
            throw unsupportedConversion();
        // No cache: one transform serves every thread that converts strips at the same time.
        cmsHTRANSFORM transform = cmsCreateTransform(source.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        if (!transform)
            throw unsupportedConversion();
        toSRGB_ = std::shared_ptr<void>(transform, cmsDeleteTransform);
    }
    profileData_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(profileData));
}

std::vector<std::uint8_t> CMYKConverter::convert(std::span<const std::uint8_t> rgb, std::int64_t width,
                                                 std::int64_t height) const
{
    std::int64_t bytes = 0;
    if (width < 0 || height < 0 || __builtin_mul_overflow(width, height, &bytes) ||
        __builtin_mul_overflow(bytes, std::int64_t{4}, &bytes))
        throw conversionFailed();
    std::vector<std::uint8_t> cmyk(static_cast<std::size_t>(bytes));
    convert(rgb, width, height, cmyk);
    return cmyk;
}

void CMYKConverter::convert(std::span<const std::uint8_t> rgb, std::int64_t width, std::int64_t height,
                            std::span<std::uint8_t> cmyk) const
{
    std::int64_t pixels = 0;
    if (width < 0 || height < 0 || __builtin_mul_overflow(width, height, &pixels) ||
        rgb.size() != static_cast<std::uint64_t>(pixels) * 3 || cmyk.size() != static_cast<std::uint64_t>(pixels) * 4)
        throw conversionFailed();

    const auto count = static_cast<std::size_t>(pixels);
    if (!toSRGB_) {
        lookUp(rgb.data(), cmyk.data(), count);
        return;
    }
    // The transformed copy goes through a small buffer, a run of pixels at a time: the caller's bytes
    // stay as they are, and the copy never grows with the image.
    constexpr std::size_t run = 4096;
    std::array<std::uint8_t, run * 3> srgb{};
    for (std::size_t done = 0; done < count; done += run) {
        const std::size_t length = std::min(run, count - done);
        cmsDoTransform(toSRGB_.get(), rgb.data() + done * 3, srgb.data(), static_cast<cmsUInt32Number>(length));
        lookUp(srgb.data(), cmyk.data() + done * 4, length);
    }
}

void CMYKConverter::lookUp(const std::uint8_t* rgb, std::uint8_t* cmyk, std::size_t pixels) const
{
    const std::uint16_t* table = table_->data();
    const AxisTables& base = *base_;
    const std::array<std::int32_t, 256>& rest = *rest_;
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3, cmyk += 4) {
        const std::uint8_t r = rgb[0], g = rgb[1], b = rgb[2];
        const std::int32_t o0 = base.red[r] + base.green[g] + base.blue[b];
        const std::int32_t fr = rest[r], fg = rest[g], fb = rest[b];
        // A channel at 255 sits on the last node and must not step past it.
        const std::int32_t sr = r == 255 ? 0 : step_.red;
        const std::int32_t sg = g == 255 ? 0 : step_.green;
        const std::int32_t sb = b == 255 ? 0 : step_.blue;

        // The tetrahedron of the cube that holds the pixel: walk the axes by falling fraction.
        std::int32_t f1, f2, f3, s1, s2, s3;
        if (fr >= fg) {
            if (fg >= fb)
                f1 = fr, s1 = sr, f2 = fg, s2 = sg, f3 = fb, s3 = sb;
            else if (fr >= fb)
                f1 = fr, s1 = sr, f2 = fb, s2 = sb, f3 = fg, s3 = sg;
            else
                f1 = fb, s1 = sb, f2 = fr, s2 = sr, f3 = fg, s3 = sg;
        } else {
            if (fr >= fb)
                f1 = fg, s1 = sg, f2 = fr, s2 = sr, f3 = fb, s3 = sb;
            else if (fg >= fb)
                f1 = fg, s1 = sg, f2 = fb, s2 = sb, f3 = fr, s3 = sr;
            else
                f1 = fb, s1 = sb, f2 = fg, s2 = sg, f3 = fr, s3 = sr;
        }
        const std::uint16_t* t0 = table + o0;
        const std::uint16_t* t1 = t0 + s1;
        const std::uint16_t* t2 = t1 + s2;
        const std::uint16_t* t3 = t2 + s3;
        for (int c = 0; c < 4; ++c) {
            const std::int64_t acc = std::int64_t{t1[c] - t0[c]} * f1 + std::int64_t{t2[c] - t1[c]} * f2 +
                                     std::int64_t{t3[c] - t2[c]} * f3 + 32769;
            const std::int64_t v = t0[c] + ((acc + (acc >> 16)) >> 16);
            // v · 255 / 65535, rounded to the nearest byte.
            cmyk[c] = static_cast<std::uint8_t>(std::clamp<std::int64_t>((v * 65281 + 8388608) >> 24, 0, 255));
        }
    }
}

}  // namespace rirazovar
