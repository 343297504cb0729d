#include "tests/support/show_fixtures.h"

#include <stdexcept>

#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "tests/support/assets.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_fixture.h"

namespace rirazovar::testing {

namespace fs = std::filesystem;

ShowAppFolder::ShowAppFolder()
{
    fs::create_directories(web().parent_path());
    fs::copy(sourceData("support/show_web"), web(), fs::copy_options::recursive);
    fs::create_directory_symlink(assetsFolder(), assets());
}

ShowPackageFixture::ShowPackageFixture(const fs::path& folder) : package(folder / "Show.plendeck")
{
    for (const char* sub : {"photos", "detail", "previews", "videos"})
        fs::create_directories(file(sub));
    const std::string photo = photoID;
    const std::string video = videoName;
    JSON::object({{"format", "plendeck"},
                  {"version", 1},
                  {"title", "Test show"},
                  {"memories", 1},
                  {"videos", 1},
                  {"skipped", 0},
                  {"made_by", "Rirazovar 0.1.0"},
                  {"created_at", "2025-01-02T03:04:05+00:00"}})
        .writePythonFile(file("info.json"));
    const std::string show =
        JSON::object({{"title", "Test show"},
                      {"atlas", "/data/show/atlas-0f.jpg"},
                      {"mosaic_surface", "/data/show/mosaic-0f.png"},
                      {"photos", JSON::array({JSON::object({{"id", photo}, {"caption", "Zoë"}})})},
                      {"videos", JSON::array({JSON::object({{"id", video}, {"url", "/api/show/video/" + video + ".mp4"}})})}})
            .pythonDumpsText();
    writeBytes(file("show.json"), std::vector<std::uint8_t>(show.begin(), show.end()));
    writeJpeg(file("atlas.jpg"), ProjectFixture::photoImage(0, 96, 96));
    writePng(file("mosaic.png"), ProjectFixture::photoImage(1, 120, 80));
    writeJpeg(file("photos/" + photo + ".jpg"), ProjectFixture::photoImage(2, 64, 48));
    writeJpeg(file("detail/" + photo + "-256.jpg"), ProjectFixture::photoImage(3, 256, 256));
    writeJpeg(file("detail/" + photo + "-512.jpg"), ProjectFixture::photoImage(4, 512, 512));
    writeJpeg(file("previews/" + photo + ".jpg"), ProjectFixture::photoImage(5, 36, 24));
    writeClip(file("videos/" + video + ".mp4"), Clip{.width = 320, .height = 240, .seconds = 1.0});
}

std::vector<std::uint8_t> ShowPackageFixture::bytes(const std::string& relative) const { return fileContents(file(relative)); }

std::string paddedShowText(const std::string& show, ShowPadding padding, std::size_t size)
{
    // One element of the array, with the comma that parts it from the next.
    const std::string element = [&]() -> std::string {
        switch (padding) {
        case ShowPadding::numbers: return "7,";
        case ShowPadding::shortStrings: return R"("ab",)";
        // Short texts of one character each, escaped and raw: a line feed, a C1 control, the
        // right-to-left override, a bell, the line separator and an isolate.
        case ShowPadding::controlStrings: return R"("\n","\u0085","\u202e",)" "\"\a\",\"\u2028\",\"\u2066\",";
        }
        return {};
    }();
    std::string text = show.substr(0, show.rfind('}')) + ", \"padding\": [";
    const std::string end = "0]}";
    if (text.size() + end.size() > size)
        throw std::invalid_argument("no room for the padding");
    const std::size_t count = (size - text.size() - end.size()) / element.size();
    text.reserve(size);
    for (std::size_t k = 0; k < count; ++k)
        text += element;
    text.append(size - text.size() - end.size(), ' ');
    return text + end;
}

std::optional<std::string> metaPolicy(const fs::path& page)
{
    const std::string text = readText(page);
    const std::string marker = "http-equiv=\"Content-Security-Policy\" content=\"";
    const auto start = text.find(marker);
    if (start == std::string::npos)
        return std::nullopt;
    const auto end = text.find('"', start + marker.size());
    return text.substr(start + marker.size(), end - start - marker.size());
}

std::string withoutFrameAncestors(std::string_view policy)
{
    std::string result(policy);
    const std::string ancestors = "frame-ancestors 'none'; ";
    result.erase(result.find(ancestors), ancestors.size());
    return result;
}

}  // namespace rirazovar::testing
