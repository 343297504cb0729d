#pragma once
// How the press prints a screen colour: a lookup table from sRGB to the sRGB the printed colour shows
// as, computed beforehand for the press profile and kept beside it in the assets folder. A loaded proof
// is immutable and shared between threads.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rirazovar {

class PrintProof {
public:
    using RGB = std::array<double, 3>;

    // Checks and decodes a proof table against the bytes of the profile it claims to be made for.
    // Throws EngineError with the one profile message on any fault.
    PrintProof(std::span<const std::uint8_t> profileData, std::span<const std::uint8_t> tableData);

    // The proof of the press profile in the assets folder, read once per profile path and process.
    [[nodiscard]] static PrintProof load(const std::filesystem::path& assets);
    // The press profile of an assets folder.
    [[nodiscard]] static std::filesystem::path profilePath(const std::filesystem::path& assets);
    // The proof table beside a profile: its extension replaced by "srgb-proof.lut".
    [[nodiscard]] static std::filesystem::path tableURL(const std::filesystem::path& profile);

    // The proofed colour of (r, g, b) in 0…1 by trilinear interpolation; inputs are clamped, and a
    // channel that is not a number counts as 1.
    [[nodiscard]] RGB printable(const RGB& colour) const;

    [[nodiscard]] std::int64_t grid() const { return grid_; }
    // grid³ entries of red, green, blue (0…65535); red is the slowest axis, blue the fastest.
    [[nodiscard]] const std::vector<std::uint16_t>& table() const { return *table_; }

    friend bool operator==(const PrintProof& a, const PrintProof& b)
    {
        return a.grid_ == b.grid_ && (a.table_ == b.table_ || *a.table_ == *b.table_);
    }

private:
    std::int64_t grid_ = 0;
    std::shared_ptr<const std::vector<std::uint16_t>> table_;  // shared: tables reach 100 MB
};

// The proofs loaded in this process, keyed by the profile's path; entries are never removed.
class ProofCache {
public:
    [[nodiscard]] static ProofCache& shared();

    [[nodiscard]] std::optional<PrintProof> proof(const std::string& profilePath) const;
    void store(const std::string& profilePath, const PrintProof& proof);

private:
    mutable std::mutex lock_;
    std::map<std::string, PrintProof, std::less<>> items_;
};

}  // namespace rirazovar
