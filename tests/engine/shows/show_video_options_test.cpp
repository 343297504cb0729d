#include "engine/shows/show_video_options.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Strings = std::vector<std::string>;
using Items = std::vector<std::pair<std::string, std::string>>;

TEST(ShowVideoOptions, OffersOnlyTheRecordableScenes)
{
    const struct {
        Strings requested;
        Strings offered;
    } cases[] = {
        {{"journey", "city"}, {"classic"}},
        {{"classic", "classic"}, {"classic"}},
        {{}, {"classic"}},
        {{"city", "classic", "journey"}, {"classic"}},
        {{"Classic"}, {"classic"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowVideo::offered(c.requested), c.offered);
        ShowVideo::Options options;
        options.setScenes(c.requested);
        EXPECT_EQ(options.scenes(), c.offered);
    }
    EXPECT_EQ(ShowVideo::allScenes(), (Strings{"classic", "journey", "city"}));
    EXPECT_EQ(ShowVideo::Options().scenes(), Strings{"classic"});
}

TEST(ShowVideoOptions, NamesScenesInTheInterfaceLanguage)
{
    EXPECT_EQ(ShowVideo::sceneName("classic"), "galaxy");
    EXPECT_EQ(ShowVideo::sceneName("journey"), "cinematic journey");
    EXPECT_EQ(ShowVideo::sceneName("city"), "Amsterdam canal flight");
    EXPECT_EQ(ShowVideo::sceneName("mystery"), "mystery");
    const testing::ShippedCatalogue german("de");
    EXPECT_EQ(ShowVideo::sceneName("classic"), "Galaxie");
    EXPECT_EQ(ShowVideo::Progress().stage, "Die Show wird vorbereitet…");
}

TEST(ShowVideoOptions, DerivesSizesFramesAndRates)
{
    ShowVideo::Options options;
    EXPECT_EQ(options.framesPerScene(), 1800);
    EXPECT_EQ(options.totalFrames(), 1800);
    EXPECT_EQ(options.totalSeconds(), 60);
    options.wholePass = true;
    EXPECT_EQ(options.totalFrames(), 0);
    EXPECT_EQ(options.totalSeconds(), 0);
    options.passEstimates = {100, 50};
    EXPECT_EQ(options.totalFrames(), 4500);
    EXPECT_EQ(options.totalSeconds(), 150);

    const struct {
        std::int64_t lines;
        ShowVideo::Options::Size size;
        std::int64_t h264, hevc;
    } cases[] = {
        {1080, {1920, 1080}, 12'000'000, 6'000'000},
        {2159, {1920, 1080}, 12'000'000, 6'000'000},
        {2160, {3840, 2160}, 40'000'000, 20'000'000},
    };
    for (const auto& c : cases) {
        options.lines = c.lines;
        EXPECT_EQ(options.size(), c.size) << c.lines;
        EXPECT_EQ(ShowVideo::bitRate(ShowVideo::Codec::h264, c.lines), c.h264) << c.lines;
        EXPECT_EQ(ShowVideo::bitRate(ShowVideo::Codec::hevc, c.lines), c.hevc) << c.lines;
        EXPECT_EQ(ShowVideo::bytesPerSecond(ShowVideo::Codec::h264, c.lines), c.h264 / 8) << c.lines;
        EXPECT_EQ(ShowVideo::bytesPerSecond(ShowVideo::Codec::hevc, c.lines), c.hevc / 8) << c.lines;
    }
    EXPECT_EQ(ShowVideo::codec("h264"), ShowVideo::Codec::h264);
    EXPECT_EQ(ShowVideo::codec("hevc"), ShowVideo::Codec::hevc);
    EXPECT_EQ(ShowVideo::codec("H264"), std::nullopt);
    EXPECT_EQ(ShowVideo::rawValue(ShowVideo::Codec::hevc), "hevc");
}

TEST(ShowVideoOptions, PutsThePageSwitchesInTheQuery)
{
    ShowVideo::Options options;
    EXPECT_EQ(options.queryItems("classic", "en"), (Items{{"render", "1"}, {"lang", "en"}, {"mode", "classic"}, {"pace", "14"},
                                                          {"gentle", "0"}, {"dates", "1"}, {"places", "1"}}));
    options.featured = {"p1", "p2"};
    options.gentle = true;
    options.dates = false;
    options.places = false;
    options.pace = 7;
    EXPECT_EQ(options.queryItems("journey", "de"),
              (Items{{"render", "1"}, {"lang", "de"}, {"mode", "journey"}, {"pace", "7"}, {"gentle", "1"}, {"dates", "0"},
                     {"places", "0"}, {"featured", "p1,p2"}}));
}

TEST(ShowVideoOptions, WritesThePageScripts)
{
    const std::string step = "return await window.plenRender.step(";
    EXPECT_EQ(ShowVideo::stepScript(30), step + "0.03333333333333333)");
    EXPECT_EQ(ShowVideo::stepScript(25), step + "0.04)");
    EXPECT_EQ(ShowVideo::stepScript(60), step + "0.016666666666666666)");
    EXPECT_EQ(ShowVideo::stepScript(1), step + "1.0)");
    EXPECT_EQ(ShowVideo::startScript, "return await window.plenRender.start()");
    EXPECT_EQ(ShowVideo::passScript, "return window.plenRender.pass ? window.plenRender.pass() : null");
    EXPECT_EQ(ShowVideo::readyScript,
              "for (let i = 0; i < 200 && !window.plenRender; i++) await new Promise(r => setTimeout(r, 100));\n"
              "if (!window.plenRender) return 'missing: ' + location.search + ' ' + document.documentElement.className "
              "+ ' ' + (document.getElementById('loadError')?.textContent || '');\n"
              "return await window.plenRender.ready();");
}

TEST(ShowVideoOptions, ReadsThePagesPass)
{
    using Pass = ShowVideo::Pass;
    const struct {
        std::optional<JSON> answer;
        std::optional<Pass> pass;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {JSON(), std::nullopt},
        {JSON(3), std::nullopt},
        {JSON::array({true}), std::nullopt},
        {JSON("done"), std::nullopt},
        {JSON::object({{"done", true}}), Pass{true, 0, 0, std::nullopt}},
        {JSON::object({{"done", false}, {"index", 3}, {"total", 9}, {"remaining", 12.5}}), Pass{false, 3, 9, 12.5}},
        {JSON::object({{"done", 1}, {"index", "3"}, {"total", 2.5}, {"remaining", "soon"}, {"other", 1}}),
         Pass{false, 0, 0, std::nullopt}},
        {JSON::object({{"index", 4.0}, {"remaining", 0}}), Pass{false, 4, 0, 0.0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pass::fromAnswer(c.answer), c.pass) << (c.answer ? c.answer->pythonCompactText() : "(none)");
}

}  // namespace
}  // namespace rirazovar
