#include "app/shell/self_test.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/composition/layout_fonts.h"
#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/contents_folder.h"
#include "engine/core/random_key.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/print/partner_pdf.h"
#include "engine/print/printer_pdf_export.h"
#include "engine/project/poster_tables.h"
#include "engine/project/project_store.h"
#include "engine/selection/byte_reader.h"
#include "engine/selection/h264_movie_writer.h"
#include "engine/selection/suggestion_index.h"
#include "engine/selection/videos.h"
#include "engine/shows/show_package.h"
#include "engine/shows/show_server.h"

namespace rirazovar::SelfTest {

namespace {

namespace fs = std::filesystem;

// A step's own failure: its text is the step's error.
using StepFailure = std::runtime_error;

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The first argument equal to the switch whose value follows it: the value's index, or none.
std::optional<std::size_t> switchValue(std::span<const std::string> arguments, std::string_view name)
{
    const auto found = std::find(arguments.begin(), arguments.end(), name);
    if (found == arguments.end() || found + 1 == arguments.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - arguments.begin()) + 1;
}

// A new test folder in the user's temporary folder, made now and private to this user. Throws the file
// system's error when it cannot be made (also when the name is taken).
fs::path makeTestFolder(std::string_view prefix)
{
    const fs::path folder = fs::temp_directory_path() / (std::string(prefix) + randomUUID());
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw fs::filesystem_error("cannot make the test folder", folder, std::error_code(errno, std::generic_category()));
    return folder;
}

// Moves a complete file or folder into place, never over anything that took the path meanwhile.
void moveIntoPlace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        throw fs::filesystem_error("cannot move into place", from, to, std::error_code(errno, std::generic_category()));
}

// A count in a step's text; a missing one is 0.
std::string countText(const std::optional<std::int64_t>& count)
{
    return std::to_string(count.value_or(0));
}

// A member along a path of keys and indexes; none as soon as one is missing.
std::optional<JSON> memberAt(const JSON& document, std::string_view key, std::int64_t index, std::string_view inner)
{
    const auto outer = document[key];
    if (!outer)
        return std::nullopt;
    const auto element = (*outer)[index];
    if (!element)
        return std::nullopt;
    return (*element)[inner];
}

JSON currentLayout(const ProjectStore& project)
{
    return JSON::parseFile(project.output() / "current.json");
}

// The manifest's entry for the test photo "p<index>.jpg": an approved upload with a 96-point preview.
JSON approvedUpload(int index, const std::string& date, bool favorite, int cropSourcePixels)
{
    return JSON::object({{"id", "p" + std::to_string(index)},
                         {"date", date},
                         {"score", index},
                         {"favorite", favorite},
                         {"filename", "p" + std::to_string(index) + ".jpg"},
                         {"preview_width", 96},
                         {"preview_height", 96},
                         {"source_kind", "upload"},
                         {"upload_status", "approved"},
                         {"crop_needs_review", false},
                         {"crop_source_pixels", cropSourcePixels}});
}

// The eight steps' shared state.
struct Run {
    Resources resources;
    fs::path folder;
    ProjectStore project;
    std::span<const std::string> arguments;
    JSON firstLayout = JSON::object();

    [[nodiscard]] fs::path library() const { return folder / "NoLibrary.photoslibrary"; }
};

std::string bundledResources(const Run& run)
{
    for (const char* file : {"web/show.html", "web/show.js", "web/vendor/three.module.min.js", "web/earth/day.jpg",
                             "assets/color/ISOcoated_v2_eci.icc", "assets/color/ISOcoated_v2_eci.srgb-cmyk.lut",
                             "assets/color/ISOcoated_v2_eci.srgb-proof.lut"})
        if (std::error_code error; !fs::exists(run.resources.app / file, error))
            throw StepFailure("missing " + std::string(file));
    const Layout::Fonts fonts = Layout::fonts("studio", run.resources.assets());
    for (const fs::path& file : {fonts.numeral, fonts.name, fonts.caption})
        (void)Layout::font(file, 40);
    return "show, three.js, earth, ICC profile and studio fonts present";
}

std::string projectRenders(Run& run)
{
    const fs::path data = run.project.data();
    const std::array<fs::path, 4> folders{data / "tiles", data / "previews", data / "thumbs", data / "print_tiles"};
    for (const fs::path& folder : folders)
        fs::create_directories(folder);
    JSON::Array photos;
    for (int i = 0; i < 30; ++i) {
        const PillowImage image(96, 96, {static_cast<std::uint8_t>(8 * i), 90, 140});
        const std::string name = "p" + std::to_string(i) + ".jpg";
        for (const fs::path& folder : folders)
            ImageFiles::save(image, folder / name, 90);
        photos.push_back(approvedUpload(i, "20" + std::to_string(10 + i % 9) + "-02-03", i % 3 == 0, 96));
    }
    const JSON manifest = JSON::object({{"person", "Self Test"},
                                        {"library", "none"},
                                        {"trial", true},
                                        {"catalog_count", 30},
                                        {"local_count", 30},
                                        {"sample_count", 30},
                                        {"duplicates_removed", JSON::array()},
                                        {"errors", JSON::array()},
                                        {"photos", JSON(std::move(photos))}});
    manifest.writePythonFile(data / "manifest.json");
    const JSON settings = run.project.saveSettings(JSON::object({{"display_name", "Smoke Test"}, {"occasion", "18"}}));

    Renderer::Options options;
    options.target = 20;
    options.run = "first";
    options.settings = settings;
    run.firstLayout = Renderer::render(run.project, run.resources.assets(), manifest, options);

    const auto count = run.firstLayout["count"] ? run.firstLayout["count"]->asInt() : std::nullopt;
    if (!count || *count < 10)
        throw StepFailure("only " + countText(count) + " tiles");
    const auto occasion = run.firstLayout["occasion"];
    return std::to_string(*count) + " tiles, occasion " + (occasion ? occasion->asString().value_or("") : "");
}

std::string studioActions(const Run& run)
{
    StudioActions actions(run.project, run.resources.assets(), std::nullopt);
    actions.newRunID = [] { return std::string("self-test-replace"); };
    const auto before = memberAt(run.firstLayout, "tiles", 0, "id");
    actions.run("replace", JSON::object({{"slot", 0}}));
    if (memberAt(currentLayout(run.project), "tiles", 0, "id") == before)
        throw StepFailure("replace kept the same photo");

    actions.newRunID = [] { return std::string("self-test-undo"); };
    actions.run("undo", JSON::object());
    if (currentLayout(run.project)["id"] != run.firstLayout["id"])
        throw StepFailure("undo did not return");
    return "replace and undo";
}

std::string visionFeaturePrint(const Run& run)
{
    const auto vector = SuggestionIndex::featurePrint(run.project.data() / "previews" / "p0.jpg");
    if (vector.size() != 768)
        throw StepFailure(std::to_string(vector.size()) + " floats");
    return "768 floats";
}

std::string videoImport(const Run& run)
{
    const fs::path clip = run.folder / "clip.mp4";
    writeTestClip(clip);
    const auto bytes = static_cast<std::int64_t>(fs::file_size(clip));
    FileByteReader reader(clip);
    try {
        reader.open();
    } catch (const fs::filesystem_error&) {
        throw StepFailure("unreadable test clip");
    }
    const JSON record = Videos::importVideo(run.project, reader, bytes, "clip.mp4");
    const auto id = record["id"] ? record["id"]->asString().value_or("") : std::string();
    const fs::path copy = Videos::screenVideo(id, run.project.data());
    std::error_code error;
    const auto copyBytes = fs::file_size(copy, error);
    if (error || copyBytes == 0)
        throw StepFailure("empty screen copy");
    return "H.264 encoded, imported and copied for the show (" + std::to_string(copyBytes) + " bytes)";
}

std::string showServer(const Run& run)
{
    const ShowServer server(run.project, run.resources.web(), run.library());
    for (const char* path : {"/show", "/web/show.js", "/web/vendor/three.module.min.js", "/api/show"})
        if (const auto answer = server.respond(path, std::nullopt); answer.status != 200)
            throw StepFailure(std::string(path) + " answered " + std::to_string(answer.status));
    const JSON show = JSON::parse(server.respond("/api/show", std::nullopt).readBody());
    const auto photos = show["photos"];
    const auto list = photos ? photos->asArray() : JSON::OptionalSpan<JSON>();
    const std::size_t count = list ? list->size() : 0;
    return "page, modules and " + std::to_string(count) + " memories";
}

// A copy of the package at a new path: made in a private sibling, then moved into place without
// replacing anything that took the path meanwhile.
void keepPackage(const fs::path& package, const fs::path& to)
{
    std::string sibling = (to.parent_path() / ("." + to.filename().string() + ".partial-XXXXXX")).string();
    if (::mkdtemp(sibling.data()) == nullptr)
        throw fs::filesystem_error("cannot copy the package", to, std::error_code(errno, std::generic_category()));
    try {
        fs::copy(package, sibling, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        moveIntoPlace(sibling, to);
    } catch (...) {
        removeTestFolder(sibling);
        throw;
    }
}

std::string showPackage(const Run& run)
{
    const fs::path package = run.folder / "Self Test.plendeck";
    const JSON info = ShowPackage::exportPackage(run.project, run.library(), "self-test", package,
                                                 run.resources.assets(), [](std::int64_t, std::int64_t) {});
    const ShowServer server(package, run.resources.web());
    for (const char* path : {"/show", "/api/show", "/web/show.js"})
        if (server.respond(path, std::nullopt).status != 200)
            throw StepFailure(std::string(path) + " not served from the package");
    if (const auto value = switchValue(run.arguments, "--keep-package")) {
        const auto to = newPathInTemporaryFolder(run.arguments[*value]);
        if (!to)
            throw StepFailure("--keep-package must be a new path in the temporary folder");
        keepPackage(package, *to);
    }
    const auto memories = info["memories"] ? info["memories"]->asInt() : std::nullopt;
    return countText(memories) + " memories packaged and served";
}

std::optional<std::int64_t> reportBytes(const JSON& result, std::string_view report)
{
    const auto member = result[report];
    const auto bytes = member ? (*member)["bytes"] : std::nullopt;
    return bytes ? bytes->asInt() : std::nullopt;
}

std::string printAndPrinterPDF(const Run& run)
{
    const fs::path assets = run.resources.assets();
    Renderer::Options options = Renderer::Options::reproducing(currentLayout(run.project), "self-test-print", true);
    options.paper = "A3";
    const auto requested = run.firstLayout["requested"];
    options.target = (requested ? requested->asInt() : std::nullopt).value_or(20);
    const JSON print = Renderer::render(run.project, assets, run.project.loadManifest(), options);
    if (!print["print"] || !print["print"]->asString())
        throw StepFailure("no print file");

    const auto noProgress = [](const std::string&) {};
    const JSON printer = PrinterPDF::exportCurrent(run.project, assets / "color" / "ISOcoated_v2_eci.icc", noProgress);
    const std::int64_t printerBytes = reportBytes(printer, "printer_pdf_report").value_or(0);

    const JSON partner =
        PartnerPDF::exportPDF(currentLayout(run.project), run.project.output(), run.project.loadSettings(), "gelato", noProgress);
    const auto partnerBytes = reportBytes(partner, "partner_pdf_report");
    if (!partnerBytes || *partnerBytes <= 0)
        throw StepFailure("no partner PDF");
    return "A3 print rendered; PDF/X-1a exported and validated (" + std::to_string(printerBytes) +
           " bytes); Gelato PDF (" + std::to_string(*partnerBytes) + " bytes)";
}

}  // namespace

Request request(std::span<const std::string> arguments)
{
    // A switch without its value asks for nothing: a --memory-test that ends the line leaves the choice
    // to --self-test, and a --self-test that ends it lets the application start.
    for (const auto& [name, mode] : {std::pair{"--memory-test", Request::Mode::memoryTest},
                                     std::pair{"--self-test", Request::Mode::selfTest}}) {
        if (const auto value = switchValue(arguments, name)) {
            const auto report = newPathInTemporaryFolder(arguments[*value]);
            return report ? Request{mode, *report} : Request{Request::Mode::badUse, {}};
        }
    }
    return {};
}

std::optional<fs::path> newPathInTemporaryFolder(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::error_code error;
    fs::path path(text);
    if (path.is_relative())
        path = fs::current_path(error) / path;
    const fs::path name = path.filename();
    if (error || name.empty() || name == "." || name == "..")
        return std::nullopt;
    const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error)
        return std::nullopt;

    const auto within = [&](const fs::path& rootPath) {
        std::error_code rootError;
        const fs::path resolved = fs::weakly_canonical(rootPath, rootError);
        if (rootError)
            return false;
        std::string root = resolved.string(), folder = parent.string();
        if (folder == root)
            return true;
        if (!root.ends_with('/'))
            root += '/';
        return folder.starts_with(root);
    };
    const fs::path userTemporary = fs::temp_directory_path(error);
    if (!(!error && within(userTemporary)) && !within("/tmp"))
        return std::nullopt;

    // A link whose target is missing is taken too: the test does not follow it.
    const fs::path result = parent / name;
    if (fs::symlink_status(result, error).type() != fs::file_type::not_found)
        return std::nullopt;
    return result;
}

Resources installedResources()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return Resources{contentsFolder(program.parent_path()) / "Resources" / "app"};
}

void handleLaunchArguments(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    const Request asked = request(arguments);
    switch (asked.mode) {
    case Request::Mode::start:
        return;
    case Request::Mode::badUse:
        // The status alone says so: a test run prints nothing and writes nothing.
        std::exit(2);
    case Request::Mode::selfTest:
    case Request::Mode::memoryTest:
        break;
    }
    const Resources resources = installedResources();
    const Outcome outcome = asked.mode == Request::Mode::memoryTest ? runMemoryTest(memoryLimitGB, resources.assets())
                                                                    : runSelfTest(resources, arguments);
    // A report that cannot be written leaves the status the test's.
    (void)writeReport(outcome.report, asked.report);
    std::exit(outcome.passed ? 0 : 1);
}

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

void runStep(std::string_view name, const std::function<std::string()>& step, bool& passed, JSON::Array& steps,
             const std::function<double()>& clock)
{
    const double start = clock();
    JSON record = JSON::object({{"step", name}, {"ok", true}});
    try {
        record.set("detail", step());
    } catch (const std::exception& error) {
        passed = false;
        record.set("ok", false);
        record.set("error", std::string(error.what()));
    }
    record.set("seconds", rounded(clock() - start, 2));
    steps.push_back(std::move(record));
}

Outcome runSelfTest(const Resources& resources, std::span<const std::string> arguments)
{
    std::optional<std::string> folderError;
    fs::path folder;
    try {
        folder = makeTestFolder("plen-moor-self-test-");
    } catch (const std::exception& error) {
        folderError = error.what();
    }
    Run run{resources, folder, ProjectStore(folder / "project"), arguments};

    bool passed = true;
    JSON::Array steps;
    const auto step = [&](std::string_view name, const std::function<std::string(Run&)>& body) {
        runStep(
            name,
            [&] {
                if (folderError)
                    throw StepFailure(*folderError);
                return body(run);
            },
            passed, steps, secondsNow);
    };
    step("bundled resources", bundledResources);
    step("project renders", projectRenders);
    step("studio actions", studioActions);
    step("vision feature print", visionFeaturePrint);
    step("video import and screen copy", videoImport);
    step("show server", showServer);
    step("show package", showPackage);
    step("print and printer PDF", printAndPrinterPDF);

    if (!folderError)
        removeTestFolder(folder);
    return {JSON::object({{"passed", passed}, {"steps", JSON(std::move(steps))}}), passed};
}

void writeTestClip(const fs::path& file)
{
    constexpr int width = 320, height = 180, frames = 25;
    Videos::H264MovieWriter writer(file, {width, height}, frames, 1'000'000);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int f = 0; f < frames; ++f) {
        std::uint8_t* pixel = pixels.data();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += 4) {
                pixel[0] = static_cast<std::uint8_t>((x + 8 * f) % 256);
                pixel[1] = static_cast<std::uint8_t>(y);
                pixel[2] = 160;
                pixel[3] = 255;
            }
        writer.appendBGRA(pixels, width * 4, f);
    }
    writer.finish();
}

void removeTestFolder(const fs::path& folder)
{
    std::error_code ignored;  // a folder partly left behind harms nothing the run reports
    fs::remove_all(folder, ignored);
}

Outcome runMemoryTest(double limitGB, const fs::path& assets)
{
    fs::path folder;
    try {
        folder = makeTestFolder("plen-moor-memory-test-");
        const ProjectStore project(folder);
        const fs::path data = project.data();
        for (const char* name : {"tiles", "previews", "thumbs", "print_tiles"})
            fs::create_directories(data / name);
        const fs::path crop = data / "crop.jpg";
        writeNoiseJPEG(crop, 3000);

        // The one-colour tile is encoded and saved once; its other 2999 files are copies of those bytes,
        // without a save's flush to disk for each.
        const fs::path tile = data / "tiles" / "p0.jpg";
        ImageFiles::save(PillowImage(96, 96, {120, 140, 160}), tile, 80);
        JSON::Array photos;
        for (int i = 0; i < 1000; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            for (const char* folderName : {"tiles", "previews", "thumbs"})
                if (const fs::path file = data / folderName / name; file != tile)
                    fs::copy_file(tile, file);
            // Hard links: the renderer takes a print source only when it stays inside print_tiles once
            // links are resolved.
            fs::create_hard_link(crop, data / "print_tiles" / name);
            photos.push_back(approvedUpload(i, "2015-01-01", false, 3000));
        }
        const JSON manifest = JSON::object({{"person", "Memory Test"},
                                            {"library", "none"},
                                            {"trial", true},
                                            {"photos", JSON(std::move(photos))},
                                            {"duplicates_removed", JSON::array()},
                                            {"errors", JSON::array()}});
        manifest.writePythonFile(data / "manifest.json");
        const JSON settings =
            project.saveSettings(JSON::object({{"display_name", "Memory Test"}, {"occasion", "40"}}));

        Renderer::Options layoutOptions;
        layoutOptions.target = Engine::targetForDensity("A0", "balanced");
        layoutOptions.run = "layout";
        layoutOptions.paper = "A0";
        layoutOptions.settings = settings;
        const JSON layout = Renderer::render(project, assets, manifest, layoutOptions);

        const double start = secondsNow();
        Renderer::Options printOptions;
        printOptions.target = layoutOptions.target;
        printOptions.fixedLayout = layout;
        printOptions.printSize = true;
        printOptions.run = "print";
        printOptions.paper = "A0";
        const JSON print = Renderer::render(project, assets, manifest, printOptions);

        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;  // KiB on Linux
        JSON::Array pixels;
        if (const auto printPixels = print["print_pixels"]; printPixels && printPixels->asArray())
            for (const JSON& element : *printPixels->asArray())
                if (const auto value = element.asInt())
                    pixels.emplace_back(*value);
        const double seconds = secondsNow() - start;

        const double peakGB = peakBytes / 1073741824.0;
        const bool passed = peakGB < limitGB;
        JSON report = JSON::object({{"passed", passed},
                                    {"tiles", layout["count"].value_or(JSON())},
                                    {"print_pixels", JSON(std::move(pixels))},
                                    {"seconds", rounded(seconds, 1)},
                                    {"peak_gb", rounded(peakGB, 2)},
                                    {"limit_gb", limitGB}});
        removeTestFolder(folder);
        return {std::move(report), passed};
    } catch (const std::exception& error) {
        if (!folder.empty())
            removeTestFolder(folder);
        return {JSON::object({{"passed", false}, {"error", std::string(error.what())}}), false};
    }
}

void writeNoiseJPEG(const fs::path& file, std::int64_t side)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side * 3));
    // Knuth's MMIX generator from the golden-ratio constant: the same bytes every run.
    std::uint64_t state = 11400714819323198485ULL;
    for (std::uint8_t& byte : pixels) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        byte = static_cast<std::uint8_t>(state >> 56);
    }
    ImageFiles::save(PillowImage(side, side, 3, std::move(pixels)), file, 90);
}

bool writeReport(const JSON& report, const fs::path& path)
{
    const std::string text = report.pythonFileText();
    std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        const auto count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    written = ::fsync(descriptor) == 0 && written;
    written = ::close(descriptor) == 0 && written;
    try {
        if (!written)
            throw std::runtime_error("report not written");
        moveIntoPlace(temporary, path);
        return true;
    } catch (const std::exception&) {
        ::unlink(temporary.c_str());
        return false;
    }
}

}  // namespace rirazovar::SelfTest
