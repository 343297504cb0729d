// Finishes the press profile that colprof made and computes its two lookup tables:
//
//   press_tables [--keep] <source profile> <profile> <proof table> <cmyk table>
//
// Without --keep (a profile colprof just made) the profile gets a fixed creation date, so that the same measurement data always gives the same
// bytes (the tables carry the profile's digest). The tables sample sRGB on a regular grid, red the
// slowest axis and blue the fastest:
//   - the CMYK table: sRGB → press CMYK, relative colorimetric with black point compensation, the
//     separation a print is made with;
//   - the proof table: that CMYK back to sRGB, relative colorimetric, the colour the print shows.
// Both files open with "RUDOD1", two zero bytes, the grid, the channel count and the SHA-256 of the
// profile, then 16-bit little-endian values.
#include <lcms2.h>
#include <openssl/sha.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t grid = 65;
constexpr const char* description = "ISO Coated v2 (ECI)";
// The creation date written into the profile header: the month the FOGRA39L data was published.
constexpr std::array<std::uint16_t, 6> creationDate{2006, 12, 1, 0, 0, 0};

Bytes readFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(std::string("cannot read ") + path);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void writeFile(const char* path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        throw std::runtime_error(std::string("cannot write ") + path);
}

void put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16(Bytes& out, double unit)
{
    const auto value = static_cast<std::uint16_t>(std::lround(std::fmin(std::fmax(unit, 0.0), 1.0) * 65535.0));
    out.push_back(static_cast<std::uint8_t>(value & 255));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

Bytes tableHeader(const Bytes& profile, std::uint32_t channels)
{
    Bytes out{'R', 'U', 'D', 'O', 'D', '1', 0, 0};
    put32(out, grid);
    put32(out, channels);
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(profile.data(), profile.size(), digest.data());
    out.insert(out.end(), digest.begin(), digest.end());
    return out;
}

std::string profileDescription(cmsHPROFILE profile)
{
    const auto* text = static_cast<const cmsMLU*>(cmsReadTag(profile, cmsSigProfileDescriptionTag));
    if (!text)
        return {};
    char buffer[256] = {};
    cmsMLUgetASCII(text, cmsNoLanguage, cmsNoCountry, buffer, sizeof buffer);
    return buffer;
}

int run(char** arguments, bool keep)
{
    Bytes profile = readFile(arguments[1]);
    if (profile.size() < 128)
        throw std::runtime_error("the profile is too short");
    // The header's dateTimeNumber: six big-endian 16-bit numbers from offset 24.
    for (std::size_t i = 0; i < creationDate.size() && !keep; ++i) {
        profile[24 + 2 * i] = static_cast<std::uint8_t>(creationDate[i] >> 8);
        profile[25 + 2 * i] = static_cast<std::uint8_t>(creationDate[i] & 255);
    }

    cmsHPROFILE press = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (!press || cmsGetColorSpace(press) != cmsSigCmykData)
        throw std::runtime_error("the profile is not a CMYK profile");
    if (profileDescription(press) != description)
        throw std::runtime_error("the profile's description is not \"" + std::string(description) + "\"");
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM toCmyk = cmsCreateTransform(srgb, TYPE_RGB_DBL, press, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                              cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    cmsHTRANSFORM toRgb = cmsCreateTransform(press, TYPE_CMYK_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                             cmsFLAGS_NOCACHE);
    if (!toCmyk || !toRgb)
        throw std::runtime_error("Little CMS cannot build the press transforms");

    // The grid in table order, as sRGB in 0…1.
    const std::size_t nodes = std::size_t{grid} * grid * grid;
    std::vector<double> rgb;
    rgb.reserve(nodes * 3);
    for (std::uint32_t r = 0; r < grid; ++r)
        for (std::uint32_t g = 0; g < grid; ++g)
            for (std::uint32_t b = 0; b < grid; ++b)
                for (const auto k : {r, g, b})
                    rgb.push_back(static_cast<double>(k) / (grid - 1));
    std::vector<double> cmyk(nodes * 4);  // Little CMS gives ink in percent
    std::vector<double> proofed(nodes * 3);
    cmsDoTransform(toCmyk, rgb.data(), cmyk.data(), static_cast<cmsUInt32Number>(nodes));
    cmsDoTransform(toRgb, cmyk.data(), proofed.data(), static_cast<cmsUInt32Number>(nodes));
    cmsDeleteTransform(toCmyk);
    cmsDeleteTransform(toRgb);
    cmsCloseProfile(srgb);
    cmsCloseProfile(press);

    Bytes proofTable = tableHeader(profile, 3);
    for (const double value : proofed)
        put16(proofTable, value);
    Bytes cmykTable = tableHeader(profile, 4);
    for (const double value : cmyk)
        put16(cmykTable, value / 100.0);

    writeFile(arguments[2], profile);
    writeFile(arguments[3], proofTable);
    writeFile(arguments[4], cmykTable);
    return 0;
}

}  // namespace

int main(int count, char** arguments)
{
    const bool keep = count > 1 && std::strcmp(arguments[1], "--keep") == 0;
    if (count != (keep ? 6 : 5)) {
        std::cerr << "usage: press_tables [--keep] <source profile> <profile> <proof table> <cmyk table>\n";
        return 2;
    }
    try {
        return run(arguments + (keep ? 1 : 0), keep);
    } catch (const std::exception& error) {
        std::cerr << "press_tables: " << error.what() << '\n';
        return 1;
    }
}
