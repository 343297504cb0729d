#include "engine/composition/print_proof.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/imaging/press_table.h"

namespace rirazovar {

namespace {

std::vector<std::uint8_t> wholeFile(const std::filesystem::path& path)
{
    try {
        return fileContents(path);
    } catch (const std::filesystem::filesystem_error&) {
        throw PressTable::profileError();
    }
}

}  // namespace

PrintProof::PrintProof(std::span<const std::uint8_t> profileData, std::span<const std::uint8_t> tableData)
{
    PressTable table = PressTable::read(profileData, tableData, 3);
    grid_ = table.grid;
    table_ = std::make_shared<const std::vector<std::uint16_t>>(std::move(table.values));
}

std::filesystem::path PrintProof::profilePath(const std::filesystem::path& assets)
{
    return assets / "color" / "ISOcoated_v2_eci.icc";
}

std::filesystem::path PrintProof::tableURL(const std::filesystem::path& profile)
{
    auto table = profile;
    return table.replace_extension("srgb-proof.lut");
}

PrintProof PrintProof::load(const std::filesystem::path& assets)
{
    const auto profile = profilePath(assets);
    if (auto cached = ProofCache::shared().proof(profile.string()))
        return *cached;
    const auto profileData = wholeFile(profile);
    const auto tableData = wholeFile(tableURL(profile));
    PrintProof proof(profileData, tableData);
    ProofCache::shared().store(profile.string(), proof);
    return proof;
}

PrintProof::RGB PrintProof::printable(const RGB& colour) const
{
    const auto& table = *table_;
    std::array<std::int64_t, 3> index{};
    std::array<double, 3> fraction{};
    for (std::size_t c = 0; c < 3; ++c) {
        const double value = std::isnan(colour[c]) ? 1.0 : std::clamp(colour[c], 0.0, 1.0);
        const double position = value * static_cast<double>(grid_ - 1);
        index[c] = std::min(static_cast<std::int64_t>(std::floor(position)), grid_ - 2);
        fraction[c] = position - static_cast<double>(index[c]);
    }
    RGB result{0, 0, 0};
    // Corners in the order 000, 001, … 111 of red, green, blue; zero weights are skipped so that a
    // colour on a grid point returns that entry exactly.
    for (int corner = 0; corner < 8; ++corner) {
        const int dr = corner >> 2 & 1, dg = corner >> 1 & 1, db = corner & 1;
        const double weight = (dr ? fraction[0] : 1 - fraction[0]) * (dg ? fraction[1] : 1 - fraction[1]) *
                              (db ? fraction[2] : 1 - fraction[2]);
        if (weight == 0)
            continue;
        const auto k = static_cast<std::size_t>(((index[0] + dr) * grid_ + index[1] + dg) * grid_ + index[2] + db);
        for (std::size_t n = 0; n < 3; ++n)
            result[n] += weight * table[3 * k + n] / 65535.0;
    }
    return result;
}

ProofCache& ProofCache::shared()
{
    static ProofCache cache;
    return cache;
}

std::optional<PrintProof> ProofCache::proof(const std::string& profilePath) const
{
    const std::lock_guard guard(lock_);
    if (const auto found = items_.find(profilePath); found != items_.end())
        return found->second;
    return std::nullopt;
}

void ProofCache::store(const std::string& profilePath, const PrintProof& proof)
{
    const std::lock_guard guard(lock_);
    items_.insert_or_assign(profilePath, proof);
}

}  // namespace rirazovar
