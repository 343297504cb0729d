// Records the show of a project folder into a video with the application's exporter, for the example
// movie the storefront offers (scripts/make-example-show). A project without a current layout is laid
// out first, as a new poster of the project's photos. Run it on a display (xvfb-run): the show page is
// recorded in a web view nobody sees.
//
//     show_recorder [--scene classic] [--lines 1080] [--fps 30] [--seconds 40] <Resources/app> <project> <to.mp4>
//
// <Resources/app> is the application's resources folder of a build tree (its "web" and "assets"). No
// music is laid under the movie, and no Photos library is read: the show has no places.
#include <QApplication>
#include <QMetaObject>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shows/show_video_exporter.h"
#include "engine/composition/renderer.h"
#include "engine/project/project_store.h"
#include "engine/shows/show_server.h"
#include "show-support/show_web_engine.h"

namespace {

using namespace rirazovar;
namespace fs = std::filesystem;

constexpr const char* usage =
    "usage: show_recorder [--scene classic] [--lines 1080] [--fps 30] [--seconds 40] <Resources/app> <project> <to.mp4>\n";

bool readCount(std::string_view text, std::int64_t& count)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc{} && end == text.data() + text.size() && count > 0;
}

// The options and the three folders of the command line; false when it does not read.
bool readArguments(const std::vector<std::string>& arguments, ShowVideo::Options& options, std::vector<fs::path>& paths)
{
    options.secondsPerScene = 40;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (!argument.starts_with("--")) {
            paths.emplace_back(argument);
            continue;
        }
        if (index + 1 == arguments.size())
            return false;
        const std::string& value = arguments[++index];
        std::int64_t* count = argument == "--lines"     ? &options.lines
                              : argument == "--fps"     ? &options.fps
                              : argument == "--seconds" ? &options.secondsPerScene
                                                        : nullptr;
        if (argument == "--scene")
            options.setScenes({value});
        else if (count == nullptr || !readCount(value, *count))
            return false;
    }
    return paths.size() == 3;
}

// The project's current layout, laid out and published as a new poster of its photos when it has none.
void layOut(const ProjectStore& store, const fs::path& assets)
{
    if (fs::exists(store.root() / "output/current.json"))
        return;
    std::printf("show_recorder: laying out the poster\n");
    Renderer::Options options;
    options.run = "example";
    (void)Renderer::render(store, assets, store.loadManifest(), options);
}

}  // namespace

int main(int argc, char** argv)
{
    ShowVideo::Options options;
    std::vector<fs::path> paths;
    if (!readArguments(std::vector<std::string>(argv + 1, argv + argc), options, paths)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const fs::path& resources = paths[0];
    const ProjectStore store(paths[1]);
    const fs::path to = fs::absolute(paths[2]);

    prepareShowWebEngine();
    QApplication application(argc, argv);
    try {
        layOut(store, resources / "assets");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "show_recorder: the poster could not be laid out: %s\n", error.what());
        return 1;
    }
    const auto server = std::make_shared<const ShowServer>(store, resources / "web", fs::path());
    ShowVideoExporter exporter(server, options, ShowVideoExporter::Limits{});
    int status = 1;
    exporter.exportVideo(
        to,
        [](const ShowVideo::Progress& progress) {
            if (progress.frame % 150 == 0)
                std::printf("show_recorder: %s %lld / %lld\n", progress.scene.c_str(),
                            static_cast<long long>(progress.frame), static_cast<long long>(progress.total));
        },
        [&](std::exception_ptr failure) {
            try {
                if (failure)
                    std::rethrow_exception(failure);
                std::printf("show_recorder: wrote %s\n", to.c_str());
                status = 0;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "show_recorder: the show could not be recorded: %s\n", error.what());
            }
            QMetaObject::invokeMethod(&application, &QApplication::quit, Qt::QueuedConnection);
        });
    QApplication::exec();
    return status;
}
