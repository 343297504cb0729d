// The one entry of every edit: the start of a run, the dispatch on the action name, and the short
// actions that need no render ("export-pdf", "stage-photo").
#include <algorithm>
#include <stdexcept>

#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/project_lock.h"

namespace rirazovar {

void StudioActions::run(std::string_view action, const JSON& payload) const
{
    struct Row {
        // Empty for the preparation of the layout actions, which every name after it reaches.
        std::string_view action;
        Body body;
    };
    // Names are compared exactly, in this order; the first that matches runs. The preparation runs
    // for every name that gets past it, an unknown one included.
    static constexpr Row rows[] = {
        {"export-pdf", &StudioActions::exportPDF},
        {"settings", &StudioActions::updateSettings},
        {"save-composition", &StudioActions::saveComposition},
        {"restore-composition", &StudioActions::restoreComposition},
        {"restore-photo", &StudioActions::restoreOnePhoto},
        {"restore-photos", &StudioActions::restoreChosenPhotos},
        {"remove-photo", &StudioActions::removeOnePhoto},
        {"remove-photos", &StudioActions::removeChosenPhotos},
        {"stage-photo", &StudioActions::stagePhoto},
        {"put-back", &StudioActions::putBackPhotos},
        {"undo", &StudioActions::undo},
        {{}, nullptr},  // the preparation of the layout actions
        {"replace", &StudioActions::replacePhoto},
        {"add-photos", &StudioActions::addPhotos},
        {"render", &StudioActions::changeLook},
        {"design", &StudioActions::applyDesign},
        {"mosaic-style", &StudioActions::changeMosaicStyle},
        {"recalculate", &StudioActions::recalculate},
        {"expand", &StudioActions::expand},
        {"favorites", &StudioActions::renewFavorites},
    };

    // From the first read to the last write no other writer may change the project.
    const ProjectLock lock = ProjectLock::acquire(store.root());
    RunDocuments documents;
    documents.payload = payload;
    documents.current = store.currentLayout();
    documents.manifest = store.loadManifest();
    // One run id for every run, also one that makes no run folder.
    documents.id = newRunID();

    for (const Row& row : rows) {
        if (row.action.empty()) {
            documents.prepared = prepare(documents.current, documents.id);
            continue;
        }
        if (row.action != action)
            continue;
        (this->*row.body)(documents);
        return;
    }
    throw EngineError(localized("Unknown action."));
}

void StudioActions::exportPDF(RunDocuments&) const
{
    if (!profile)
        throw EngineError(localized("The print colour profile is missing."));
    if (!exporter)
        throw std::logic_error("StudioActions::exporter is not set: whoever makes the interpreter hands in the "
                               "printer PDF export.");
    // The export writes its record into the current layout itself.
    (void)exporter(store, *profile, progress);
}

void StudioActions::updateSettings(RunDocuments& documents) const
{
    applySettings(documents.payload, documents.current, documents.manifest, documents.id);
}

void StudioActions::stagePhoto(RunDocuments& documents) const
{
    const std::string refusal = localized("Choose an uploaded photo and To review or Later.");
    const std::string id = textOrEmpty(documents.payload, "id");
    const std::string status = textOrEmpty(documents.payload, "status");

    const auto listed = arrayMember(documents.manifest, "photos");
    JSON::Array photos(listed.begin(), listed.end());
    const auto photo = std::find_if(photos.begin(), photos.end(), [&](const JSON& record) {
        return photoID(record) == id && stringMember(record, "source_kind") == "upload";
    });
    if (photo == photos.end() || (status != "staged" && status != "later"))
        throw EngineError(refusal);
    for (const JSON& tile : arrayMember(documents.current, "tiles"))
        if (photoID(tile) == id)
            throw EngineError(localized("This photo is in the mosaic. Replace it first to set it aside."));

    photo->set("upload_status", status);
    photo->set("must_include", false);
    // The manifest as loaded, without the removed photos: their records live on in data/removed.json.
    JSON manifest = documents.manifest;
    manifest.set("photos", JSON(std::move(photos)));
    manifest.writePythonFile(store.data() / "manifest.json");
}

}  // namespace rirazovar
