#pragma once
// A project with a prepared print for the tests of the two PDF exporters: the project fixture, a 300
// ppi print of photo-like tiles on the ivory ground in output/r0 (written as the print job writes it),
// its run layout and output/current.json, and a copy of the press profile with its CMYK table in a
// folder beside the project, so that a test may change or remove them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "engine/core/json.h"
#include "engine/core/utf8.h"
#include "engine/imaging/image_files.h"
#include "engine/print/cmyk_converter.h"
#include "engine/project/poster_tables.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/print/printer_pdf_fixture.h"
#include "tests/support/programs.h"
#include "tests/support/project_fixture.h"
#include "tests/support/screens.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

// Black rows at the top and at the bottom of every poster print.
inline constexpr std::int64_t edgeRows = 6;

// The print of a paper at 300 ppi: rows of photo-like tiles with a gap of the ivory ground between
// them, so a page rendered from it shows at once whether the strips meet without seams. The same
// pixels for the same arguments.
inline PillowImage posterPrint(std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t side = 280, gap = 12;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = 0xf6;
        pixels[i + 1] = 0xf2;
        pixels[i + 2] = 0xe9;
    }
    const std::int64_t columns = (width - gap) / (side + gap), rows = (height - gap) / (side + gap);
    const std::int64_t left = (width - columns * (side + gap) + gap) / 2;
    const std::int64_t top = (height - rows * (side + gap) + gap) / 2;
    for (std::int64_t row = 0; row < rows; ++row)
        for (std::int64_t column = 0; column < columns; ++column) {
            const PillowImage tile = sceneImage(row * columns + column, side, side);
            const auto tilePixels = tile.pixels();
            for (std::int64_t y = 0; y < side; ++y) {
                const auto from =
                    tilePixels.subspan(static_cast<std::size_t>(y * side * 3), static_cast<std::size_t>(side * 3));
                const std::int64_t at = ((top + row * (side + gap) + y) * width + left + column * (side + gap)) * 3;
                std::copy(from.begin(), from.end(), pixels.begin() + at);
            }
        }
    // Black rows along the top and bottom edges: the one colour of the print beyond the ink limit, and
    // a mark of where the first and the last strip lie.
    const auto rowBytes = static_cast<std::ptrdiff_t>(width * 3), edge = edgeRows * rowBytes;
    std::fill(pixels.begin(), pixels.begin() + edge, std::uint8_t{0});
    std::fill(pixels.end() - edge, pixels.end(), std::uint8_t{0});
    return PillowImage(width, height, 3, std::move(pixels));
}

// The print file of a paper and orientation, made once per test program with ImageFiles::save(…, Dpi)
// as the print job saves it; tests copy it into their projects.
inline const std::filesystem::path& savedPrint(const std::string& paper, bool portrait)
{
    static TemporaryFolder folder;
    static std::map<std::pair<std::string, bool>, std::filesystem::path> saved;
    auto& path = saved[{paper, portrait}];
    if (path.empty()) {
        const auto size = Engine::paperPixels(paper, 300, portrait);
        path = folder / (paper + (portrait ? "-portrait" : "-landscape") + ".png");
        ImageFiles::save(posterPrint(size.width, size.height), path, ImageFiles::Dpi{300});
    }
    return path;
}

class ExportProject : public ProjectFixture {
public:
    explicit ExportProject(const std::string& paper = "A3", bool portrait = true)
        : ProjectFixture(Setup{.photos = 4})
    {
        const std::string lower = UTF8::asciiLowercased(paper);
        layout = JSON::object({
            {"id", "r0"},
            {"parent", "r-1"},
            {"paper", paper},
            {"orientation", portrait ? "portrait" : "landscape"},
            {"palette", "ivory"},
            {"title", "Anna"},
            {"occasion", "40"},
            {"typography", "studio"},
            {"caption", "Forty years of sunshine"},
            {"years", "1985 - 2025"},
            {"tiles", JSON::array({JSON::object({{"id", "photo-00"}, {"x", 0}, {"y", 0}, {"w", 280}, {"h", 280}}),
                                   JSON::object({{"id", "photo-01"}, {"x", 292}, {"y", 0}, {"w", 280}, {"h", 280}})})},
            {"print", "/output/r0/print-" + lower + ".png"},
        });
        std::filesystem::create_directories(output() / "r0");
        std::filesystem::copy_file(savedPrint(paper, portrait), output() / "r0" / ("print-" + lower + ".png"));
        writeLayouts();

        std::filesystem::create_directories(outside() / "color");
        profile = outside() / "color" / "ISOcoated_v2_eci.icc";
        std::filesystem::copy_file(pressProfilePath(), profile);
        std::filesystem::copy_file(CMYKConverter::tableURL(pressProfilePath()), CMYKConverter::tableURL(profile));
    }

    [[nodiscard]] std::filesystem::path output() const { return store().output(); }
    // The layout as output/current.json and the run's layout.json hold it.
    void writeLayouts() const
    {
        store().writeLayout(layout, "r0");
        store().setCurrent(layout);
    }
    [[nodiscard]] JSON settings() const { return store().loadSettings(); }

    JSON layout;
    std::filesystem::path profile;
};

// A change to an export project's layout before a test exports it.
using LayoutChange = std::function<void(ExportProject&)>;
// The change that sets one member of the layout.
inline LayoutChange layoutMember(const char* key, JSON value)
{
    return [key, value = std::move(value)](ExportProject& p) { p.layout.set(key, value); };
}
// The change that removes one member of the layout.
inline LayoutChange layoutWithout(const char* key)
{
    return [key](ExportProject& p) { p.layout.remove(key); };
}

// While it lives, no file of this process may grow beyond `bytes`: a write past it fails (EFBIG) in
// place of the signal that would end the process. For failures in the middle of writing a file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Page 1 of a PDF rendered by Ghostscript into the build tree's screens folder for a person to look
// at: the whole page as print/<name>.png, and its lower left corner at 200 dpi (bleed, marks and the
// joins of the lowest strips) as print/<name>-corner.png.
inline void renderForLooking(const std::filesystem::path& pdf, const std::string& name)
{
    const auto folder = screensFolder() / "print";
    std::filesystem::create_directories(folder);
    const auto page = runProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r60",
                                  "-sOutputFile=" + (folder / (name + ".png")).string(), pdf.string()});
    EXPECT_EQ(page.exitStatus, 0) << page.output;
    const auto corner = runProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r200",
                                    "-g800x800", "-sOutputFile=" + (folder / (name + "-corner.png")).string(),
                                    pdf.string()});
    EXPECT_EQ(corner.exitStatus, 0) << corner.output;
}

}  // namespace rirazovar::testing
