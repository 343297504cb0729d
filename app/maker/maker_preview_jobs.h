#pragma once
// The background work of the maker's previews, as plain functions over copied inputs: one preview of a
// request (laying the photos out first when no layout is kept for it), the design ideas of a request
// with their small previews, and the sample project the previews draw from until the subject's own
// photos are gathered. No Qt: the previews model runs them off the GUI thread and turns their pictures
// into the window's images.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/maker/maker_preview_request.h"
#include "engine/composition/design_previews.h"
#include "engine/composition/poster_design.h"
#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"

namespace rirazovar {

// The long edge of the live preview and of the design ideas' previews, in pixels.
inline constexpr std::int64_t makerPreviewLongEdge = 1600;
inline constexpr std::int64_t makerIdeaLongEdge = 360;
// The run folder of the maker's layouts: output/maker-preview of the project.
inline constexpr std::string_view makerPreviewRun = "maker-preview";

// What one preview is made from, copied when its job starts.
struct MakerPreviewJob {
    MakerPreviewRequest request;
    std::filesystem::path project;
    std::optional<JSON> layout;  // the layout kept for the request's layout key; none lays one out
    std::filesystem::path assets;
    bool needTone = false;  // find the dominant tone of the photos placed
    // Masks and sized tiles kept between previews of one maker; none keeps nothing.
    std::shared_ptr<DesignPreviews::Memory> memory;
};

struct MakerPreview {
    PillowImage image;  // long edge makerPreviewLongEdge
    JSON layout;        // as laid out, without the request's texts
    std::optional<std::string> tone;
};

// Reads the project's manifest and settings, puts the request's occasion, name, caption and footer into
// the settings, lays the photos out when no layout is given (run "maker-preview", never published) and
// draws the request's design on it. Throws the engine's errors; EngineError "The preview could not be
// made." when no picture came out.
[[nodiscard]] MakerPreview renderMakerPreview(const MakerPreviewJob& job);

// What one set of design ideas is made from.
struct MakerIdeasJob {
    MakerPreviewRequest request;
    std::string kind;  // a poster kind's raw value
    std::filesystem::path project;
    JSON layout;
    bool sample = true;  // the sample's colours say nothing of the subject's photos
    std::filesystem::path assets;
    std::shared_ptr<DesignPreviews::Memory> memory;
};

// The kind's six design ideas in the request's orientation, handed to `designs` before any is drawn,
// then each idea's small preview to `preview` as soon as it is finished (from worker threads, in any
// order). Throws the errors of the documents, the print proof and the previews.
void makeDesignIdeas(const MakerIdeasJob& job, const std::function<void(std::vector<PosterDesign>)>& designs,
                     const std::function<void(std::int64_t index, const PillowImage& image)>& preview);

// The sample's version: a copy whose "sample-version.txt" says anything else is replaced.
inline constexpr std::string_view sampleProjectVersion = "1";

// The sample project the application carries below its contents folder: the first of
// Resources/app/Sample/Wrenna.rirazovar and Resources/app/ios/Rirazovar/Sample/Wrenna.rirazovar that
// holds data/manifest.json.
[[nodiscard]] std::optional<std::filesystem::path> appSampleProject(const std::filesystem::path& contents);

// The working copy of the sample in the cache folder (Sample/Wrenna.rirazovar), copied afresh from the
// application's unless a copy of this version is there. Throws EngineError "The sample project is missing
// from the app." and the file system's errors.
[[nodiscard]] std::filesystem::path installSampleProject(const std::filesystem::path& cache,
                                                         const std::filesystem::path& contents);

}  // namespace rirazovar
