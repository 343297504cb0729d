#include "app/maker/maker_preview_jobs.h"

#include <fstream>
#include <mutex>
#include <system_error>

#include "app/base/design_profiles.h"
#include "engine/composition/photo_colours.h"
#include "engine/composition/print_proof.h"
#include "engine/composition/renderer.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_replacement.h"
#include "engine/core/localization.h"
#include "engine/project/project_store.h"

namespace rirazovar {

namespace {

// The project's manifest, and its settings with the request's texts in place.
struct Documents {
    JSON manifest;
    JSON settings;
};

Documents documents(const ProjectStore& store, const MakerPreviewRequest& request)
{
    Documents read{store.loadManifest(), JSON::object()};
    read.settings = store.loadSettings(read.manifest);
    read.settings.set("occasion", JSON(request.occasion));
    read.settings.set("display_name", JSON(request.name));
    read.settings.set("caption", JSON(request.caption));
    read.settings.set("footer", JSON(request.footer));
    return read;
}

// The layout with the request's texts, as the poster will letter them.
JSON lettered(JSON layout, const MakerPreviewRequest& request)
{
    layout.set("title", JSON(request.name));
    layout.set("caption", JSON(request.caption));
    layout.set("years", JSON(request.footer));
    return layout;
}

std::string orientation(bool portrait) { return portrait ? "portrait" : "landscape"; }


}  // namespace

MakerPreview renderMakerPreview(const MakerPreviewJob& job)
{
    const ProjectStore store(job.project);
    const auto [manifest, settings] = documents(store, job.request);

    JSON layout;
    if (job.layout) {
        layout = *job.layout;
    } else {
        Renderer::Options options;
        options.target = balancedTarget(job.request.paper);
        options.mosaicStyle = job.request.mosaicStyle;
        options.recordMosaicStyle = true;
        options.paper = job.request.paper;
        options.orientation = orientation(job.request.portrait);
        options.settings = settings;
        options.run = std::string(makerPreviewRun);
        options.publish = false;
        // The run's own preview is never shown: the maker draws the design below at its smaller size.
        options.smallTiles = true;
        layout = Renderer::render(store, job.assets, manifest, options);
    }

    const DesignPreviews previews(store, job.assets, job.memory);
    const auto drawn = previews.render({job.request.design}, lettered(layout, job.request), manifest, settings,
                                       makerPreviewLongEdge, {});
    if (drawn.empty() || drawn.front().image.width() == 0 || drawn.front().image.height() == 0)
        throw EngineError(localized("The preview could not be made."));

    MakerPreview made{drawn.front().image, std::move(layout), std::nullopt};
    if (job.needTone) {
        const auto proof = PrintProof::load(job.assets);
        const auto tones = PhotoColours::tones(PhotoColours::colours(made.layout, manifest), proof, 1);
        if (!tones.empty())
            made.tone = tones.front();
    }
    return made;
}

void makeDesignIdeas(const MakerIdeasJob& job, const std::function<void(std::vector<PosterDesign>)>& designs,
                     const std::function<void(std::int64_t index, const PillowImage& image)>& preview)
{
    const ProjectStore store(job.project);
    const auto [manifest, settings] = documents(store, job.request);
    const JSON layout = lettered(job.layout, job.request);

    // The sample's photos are not the subject's: their colours suggest nothing.
    std::vector<std::vector<double>> colours;
    if (!job.sample)
        colours = PhotoColours::colours(job.layout, manifest);
    const auto proof = PrintProof::load(job.assets);
    auto ideas = DesignProfiles::designs(job.kind, job.request.occasion, colours, proof);
    for (auto& idea : ideas)
        idea.orientation = orientation(job.request.portrait);
    if (designs)
        designs(ideas);

    const DesignPreviews previews(store, job.assets, job.memory);
    (void)previews.render(ideas, layout, manifest, settings, makerIdeaLongEdge,
                          [&](const DesignPreviews::Preview& finished) {
                              if (preview && finished.image.width() > 0 && finished.image.height() > 0)
                                  preview(finished.index, finished.image);
                          });
}

std::optional<std::filesystem::path> appSampleProject(const std::filesystem::path& contents)
{
    for (const auto& place : {contents / "Resources/app/Sample/Wrenna.rirazovar",
                              contents / "Resources/app/ios/Rirazovar/Sample/Wrenna.rirazovar"}) {
        std::error_code error;
        if (std::filesystem::exists(place / "data" / "manifest.json", error))
            return place;
    }
    return std::nullopt;
}

std::filesystem::path installSampleProject(const std::filesystem::path& cache, const std::filesystem::path& contents)
{
    // One installation at a time: a second one (a new subject chosen while the first copies) would
    // remove the copy under the first one's feet. It then finds the copy made.
    static std::mutex installing;
    const std::lock_guard guard(installing);

    const auto destination = cache / "Sample" / "Wrenna.rirazovar";
    const auto versionFile = destination / "sample-version.txt";
    {
        std::ifstream stream(versionFile, std::ios::binary);
        std::string version((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        if (stream.is_open() && version == sampleProjectVersion)
            return destination;
    }
    const auto source = appSampleProject(contents);
    if (!source)
        throw EngineError(localized("The sample project is missing from the app."));
    std::error_code ignored;
    std::filesystem::remove_all(destination, ignored);
    std::filesystem::create_directories(destination.parent_path());
    std::filesystem::copy(*source, destination, std::filesystem::copy_options::recursive);
    replaceFile(versionFile, sampleProjectVersion);
    return destination;
}

}  // namespace rirazovar
