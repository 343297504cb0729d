#pragma once
// The vocabulary of recording the show page into a movie: the recording options with their defaults,
// the scenes, the codecs and their rates, the progress and pass records, and the four scripts through
// which the recorder drives the page frame by frame (the page's global object `plenRender`: ready(),
// start(), step(seconds) and, for whole passes, pass()). Plain values and pure functions.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::ShowVideo {

// The scenes the engine knows, in order, and those that can be recorded.
[[nodiscard]] const std::vector<std::string>& allScenes();
[[nodiscard]] const std::vector<std::string>& offeredScenes();

// The requested scenes that are offered, in the requested order, each once; offeredScenes() when none is.
[[nodiscard]] std::vector<std::string> offered(std::span<const std::string> requested);
// The localised name of a scene for progress texts ("galaxy" for "classic"); other ids unchanged.
[[nodiscard]] std::string sceneName(std::string_view id);

enum class Codec { h264, hevc };

// "h264" or "hevc"; and back, for exactly these two texts.
[[nodiscard]] std::string_view rawValue(Codec codec);
[[nodiscard]] std::optional<Codec> codec(std::string_view rawValue);
// The encoder's average rate in bit/s, and the bytes per second a size estimate counts, for pictures of
// 1080 lines (lines up to 2159) or 2160 lines.
[[nodiscard]] std::int64_t bitRate(Codec codec, std::int64_t lines);
[[nodiscard]] std::int64_t bytesPerSecond(Codec codec, std::int64_t lines);

// What to record. The counts multiply without saturation: callers keep them in range.
class Options {
public:
    struct Size {
        double width = 0;
        double height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };

    std::int64_t secondsPerScene = 60;  // per scene when not wholePass
    std::int64_t pace = 14;             // the show's pace, for the page and the timing
    bool gentle = false;                // page switches
    bool dates = true;
    bool places = true;
    std::int64_t lines = 1080;  // below 2160: 1920 × 1080, else 3840 × 2160
    std::optional<std::filesystem::path> music;
    std::int64_t fps = 30;
    Codec codec = Codec::h264;
    bool wholePass = false;                  // each scene runs until the page says its pass is done
    std::vector<std::int64_t> passEstimates;  // seconds of each scene's pass, in scene order
    std::int64_t maxSecondsPerScene = 10'800;  // the longest scene of a whole pass
    std::vector<std::string> featured;         // photo ids the page brings forward

    // The scenes recorded: offered(the requested ones). Setting stores the list as given.
    [[nodiscard]] std::vector<std::string> scenes() const { return offered(requestedScenes_); }
    void setScenes(std::vector<std::string> scenes) { requestedScenes_ = std::move(scenes); }

    [[nodiscard]] Size size() const;
    [[nodiscard]] std::int64_t framesPerScene() const { return secondsPerScene * fps; }
    [[nodiscard]] std::int64_t totalSeconds() const;
    [[nodiscard]] std::int64_t totalFrames() const;

    // The page's switches as query items (name, value), in this order: render=1, lang, mode, pace,
    // gentle, dates, places ("1" or "0"), then featured (the ids joined by ",") when there are any.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> queryItems(std::string_view mode,
                                                                             std::string_view language) const;

private:
    std::vector<std::string> requestedScenes_{"classic"};
};

// What the recorder publishes while it works.
struct Progress {
    Progress();
    Progress(std::int64_t frame, std::int64_t total, std::string scene, std::string stage);

    std::int64_t frame = 0;
    std::int64_t total = 0;
    std::string scene;
    std::string stage;  // by default the localised "Preparing the show…"
};

// The page's answer about its running pass.
struct Pass {
    bool done = false;
    std::int64_t index = 0;
    std::int64_t total = 0;
    std::optional<double> remaining;  // seconds left in the pass

    // The pass script's answer read leniently: absent for no answer, null, or anything but an object;
    // a member of the wrong kind counts as missing ("index" and "total" must be integral numbers).
    [[nodiscard]] static std::optional<Pass> fromAnswer(const std::optional<JSON>& answer);

    friend bool operator==(const Pass&, const Pass&) = default;
};

// The page scripts, run as bodies of asynchronous functions (await and return at top level).
// Waits up to 20 s (200 × 100 ms) for plenRender, and answers what ready() resolves to, or "missing: "
// and what the page shows of its query, its classes and its load error.
extern const std::string_view readyScript;
extern const std::string_view startScript;
// Answers the page's pass(), or null when the page has none.
extern const std::string_view passScript;
// Advances the page's clock by one frame (1 ÷ fps seconds, as the shortest text that reads back the same).
[[nodiscard]] std::string stepScript(std::int64_t fps);

}  // namespace rirazovar::ShowVideo
