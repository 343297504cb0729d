#pragma once
// A font face read from a file with FreeType, at a size in pixels, with its variation axes set.
// Copies share the one face; a face is not safe for two threads at once, so a thread that draws with
// a font loads its own.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct FT_FaceRec_;

namespace rirazovar {

class Font {
public:
    // One axis value, by the axis's four-character tag ("wght", "opsz").
    struct Variation {
        std::uint32_t tag = 0;
        double value = 0;
    };
    struct Axis {
        std::uint32_t tag = 0;
        double minimum = 0;
        double defaultValue = 0;
        double maximum = 0;
    };

    // A font file's bytes in the form faces are made from: a WOFF or WOFF2 file unpacked once to its
    // plain tables, any other file as it is. Faces made from it never read or unpack the file again.
    using Data = std::shared_ptr<const std::vector<std::uint8_t>>;

    // The first face of the file at the size (pixels per em). The variations given are set through the
    // font's design coordinates; the other axes stay at their defaults, and a tag the font lacks is
    // ignored. Throws EngineError "Font not found: <file name>" when the file is missing or unreadable
    // or holds no face.
    [[nodiscard]] static Font load(const std::filesystem::path& file, double size,
                                   std::span<const Variation> variations = {});
    // The same from data that read() gave; the face keeps the data alive. Throws EngineError "Font not
    // found: " when the data hold no face.
    [[nodiscard]] static Font load(Data data, double size, std::span<const Variation> variations = {});
    // The file's data, checked to hold a face. Throws EngineError "Font not found: <file name>" as load.
    [[nodiscard]] static Data read(const std::filesystem::path& file);

    // "wght" → its 32-bit number, the first character in the high byte.
    [[nodiscard]] static constexpr std::uint32_t tag(std::string_view name)
    {
        return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
               (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
    }

    // The FreeType face, sized; valid while a copy of this font lives.
    [[nodiscard]] FT_FaceRec_* face() const;
    [[nodiscard]] double size() const { return size_; }
    // The variation axes of the face, empty for a font that is not variable.
    [[nodiscard]] std::vector<Axis> axes() const;
    // The current value of each axis, in the order of axes().
    [[nodiscard]] std::vector<double> coordinates() const;

private:
    struct Shared;
    Font(std::shared_ptr<Shared> shared, double size) : shared_(std::move(shared)), size_(size) {}

    std::shared_ptr<Shared> shared_;
    double size_ = 0;
};

}  // namespace rirazovar
