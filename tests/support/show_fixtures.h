#pragma once
// What a show server serves from besides a project: the show web application folder (the test page of
// tests/support/show_web, with its module scripts) beside an assets folder, and a hand-made show
// package with one memory of every kind of file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_files.h"

namespace rirazovar::testing {

// <scratch>/app/web, a copy of tests/support/show_web, and <scratch>/app/assets, leading to this build
// tree's assets (their fonts among them).
class ShowAppFolder {
public:
    ShowAppFolder();

    [[nodiscard]] std::filesystem::path web() const { return folder_ / "app/web"; }
    [[nodiscard]] std::filesystem::path assets() const { return folder_ / "app/assets"; }
    [[nodiscard]] const std::filesystem::path& scratch() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
};

// <folder>/Show.plendeck: info.json and show.json (one memory, photoID, and one video, videoName), the
// atlas, the mosaic, the memory's screen photo, both detail tiles and preview, and the video (one second
// of H.264 at 320 × 240).
struct ShowPackageFixture {
    static constexpr const char* photoID = "p1";
    static constexpr const char* videoName = "video-0123456789abcdef0123456789abcdef";

    explicit ShowPackageFixture(const std::filesystem::path& folder);

    std::filesystem::path package;
    // A file of the package by its path inside Contents.
    [[nodiscard]] std::filesystem::path file(const std::string& relative) const { return package / "Contents" / relative; }
    [[nodiscard]] std::vector<std::uint8_t> bytes(const std::string& relative) const;
};

// What a package's maker may fill a show.json with so that a reader that builds the document holds many
// times the file's size: numbers, short texts, or short texts of nothing but control characters (written
// raw and as escapes, line and paragraph separators and bidirectional overrides among them).
enum class ShowPadding { numbers, shortStrings, controlStrings };

// The show's text (an object's, as pythonDumpsText writes it) with one more member "padding" at its end:
// an array of the padding, filled with blanks to exactly `size` bytes.
[[nodiscard]] std::string paddedShowText(const std::string& show, ShowPadding padding, std::size_t size);

// The content security policy a page's meta element states; none without one.
[[nodiscard]] std::optional<std::string> metaPolicy(const std::filesystem::path& page);
// A policy as a page's meta element can state it: without frame-ancestors, which it cannot hold.
[[nodiscard]] std::string withoutFrameAncestors(std::string_view policy);

}  // namespace rirazovar::testing
