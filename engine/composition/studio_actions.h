#pragma once
// The interpreter of the studio's editing actions. Every edit of a project after it was built (a new
// look or size, new texts, another mosaic style, a photo set aside, the printer PDF, …) arrives as one
// action name and a JSON payload through run(); most actions end in a new run output/<run>/ whose
// layout becomes the current one and names the layout it replaced as its "parent". Also what the
// action bodies share: run ids, the payload readers, the preparation of the layout actions, the
// layout_id guard and the publish step.
//
// A value that keeps nothing between runs: the project folder is the whole state. run() is synchronous
// on the caller's thread and holds the project's ProjectLock from its first read to its end.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/composition/render_options.h"
#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar {

class StudioActions {
public:
    // Receives each localised progress text of a run.
    using Progress = std::function<void(const std::string& message)>;
    // The printer PDF export of the current composition: the store, the print colour profile and the
    // progress function give the export record. The print library lies above this one, so whoever makes
    // the interpreter hands it in.
    using Exporter = std::function<JSON(const ProjectStore& store, const std::filesystem::path& profile,
                                        const Progress& progress)>;

    // What every layout action starts from, drawn from the current layout; missing or ill-typed members
    // take the defaults below.
    struct Preparation {
        std::vector<std::string> pins;     // the photos the user placed by hand
        std::int64_t requested = 240;      // "requested"
        std::string paper = "A2";          // "paper"
        bool showNumberBackground = true;  // false only for the boolean false
        // The current layout's look, orientation, tile count and excluded photos, rendered as this
        // run and published; no pins and no fixed layout yet.
        Renderer::Options options;
    };

    // The documents of one run, local to the call: the payload, the current layout as read from
    // output/current.json (a working copy: the preparation sets its "pinned_ids"), the manifest as
    // loaded, and the id of the run the action may make.
    struct RunDocuments {
        JSON payload;
        JSON current;
        JSON manifest;
        std::string id;
        // Set once the dispatch has passed the preparation of the layout actions.
        std::optional<Preparation> prepared;
    };

    // The three values given; progress does nothing, run ids and composition keys are new random ones,
    // the clock is the system's, and there is no exporter.
    StudioActions(ProjectStore store, std::filesystem::path assets, std::optional<std::filesystem::path> profile);

    ProjectStore store;
    // The resources folder (fonts, colour files) of every render.
    std::filesystem::path assets;
    // The print colour profile; without it "export-pdf" is refused.
    std::optional<std::filesystem::path> profile;
    Progress progress;
    std::function<std::string()> newRunID;
    std::function<std::string()> newCompositionKey;
    // The clock of saved compositions and of re-imports.
    std::function<std::chrono::system_clock::time_point()> now;
    // Must be set before "export-pdf" runs.
    Exporter exporter;

    // The milliseconds since 1970, "-" and six lowercase hexadecimal digits of random bytes:
    // "1718000000000-a1b2c3".
    [[nodiscard]] static std::string runID();

    // The members a layout derived for a new run carries over, in document order.
    static constexpr std::array<std::string_view, 30> layoutKeys{
        "id", "count", "requested", "palette", "width", "height", "tile_mm", "paper", "paper_mm",
        "print_pixels", "preview", "print", "tiles", "excluded", "years", "caption", "title", "occasion",
        "typography", "show_number_background", "favorite_count", "pinned_ids", "orientation",
        "background", "colours", "text_style", "caption_style", "text_scale", "grid", "mosaic_style"};

    // The refusal when no photo is left to fill a tile, in the current language.
    [[nodiscard]] static std::string noUnusedPhotosMessage();

    // --- Payload readers ---

    // The strings of the array under the key, in order; other elements are skipped. Empty when the key
    // is missing or holds no array (or the value is no object).
    [[nodiscard]] static std::vector<std::string> idList(const JSON& payload, std::string_view key);
    // The strings of the array under the key, each once; other elements are skipped.
    [[nodiscard]] static std::set<std::string> idSet(const JSON& document, std::string_view key);
    // The ids as an array of strings in code point order, the order of the set already (UTF-8 byte
    // order is code point order).
    [[nodiscard]] static JSON sortedList(const std::set<std::string>& ids);
    // A count as the studio sends it: a number cut toward zero, a text of a decimal whole number (sign
    // and surrounding blanks allowed), a boolean as 0 or 1. None for anything else and for a number no
    // 64-bit integer holds.
    [[nodiscard]] static std::optional<std::int64_t> wholeNumber(const JSON& value);
    // The text under the key; the empty text when it is missing or of another kind.
    [[nodiscard]] static std::string textOrEmpty(const JSON& payload, std::string_view key);

    // --- Steps the actions share ---

    // The preparation of the layout actions for the run; sets "pinned_ids" in the working copy of the
    // current layout. Reads only the layouts along the pins' chain of parents; writes and refuses
    // nothing.
    [[nodiscard]] Preparation prepare(JSON& current, const std::string& run) const;
    // Passes when the payload's "layout_id" is missing or falsy, or equals the current layout's "id";
    // otherwise throws EngineError with the refusal.
    static void guardLayoutID(const JSON& payload, const JSON& current, const std::string& refusal);
    // Links the result to the layout it replaces ("parent", and "density" when the result has none),
    // writes output/<run>/layout.json and then output/current.json, whose replacement makes the run
    // current, and returns what was written.
    JSON publish(JSON result, const JSON& current, const std::string& run) const;
    // A render of the manifest with these options on this interpreter's store and assets, publish off
    // whatever the options say: the run's layout.json is written, output/current.json is left to
    // publish() or to the operation that made the run.
    [[nodiscard]] JSON render(const JSON& manifest, const Renderer::Options& options) const;

    // --- Photos into tiles ---

    // The layout with another photo in the tile at the slot, a number whose text is a whole decimal
    // number below the tile count. The photo is the replacement when one is named (any photo on no
    // tile), else the best one the automatic choice may place: favourites first, then the years the
    // mosaic shows least, the higher score, the smaller id. The old photo joins "excluded" and the new
    // one "pinned_ids", both sorted without repeats; every other tile and member stays. Reads and
    // writes no file; throws EngineError ("Invalid tile.", noUnusedPhotosMessage(), "Replacement must
    // be an unused, available photo.").
    [[nodiscard]] static JSON replaceLayout(JSON layout, const JSON& manifest, const std::optional<JSON>& slot,
                                            const std::optional<std::string>& replacement);
    // The layout with each chosen photo, in the order given, in the unpinned tile that gives way
    // first: non-favourites, then the years the mosaic shows most, the lower score, the earlier tile.
    // Ids already on a tile or not in the manifest are passed over. Each placement is a replaceLayout,
    // so the added photos are pinned; "excluded" ends as it was, less the added photos. Throws
    // EngineError; reads and writes no file.
    [[nodiscard]] static JSON addLayout(JSON layout, const JSON& manifest, const std::vector<std::string>& ids);

    // --- A new run from the current preview ---

    // A tile's "x", "y", "w" and "h" in preview pixels, each absent when missing or no integer.
    using TileFrame = std::array<std::optional<std::int64_t>, 4>;

    // The file the layout's "preview" names: a text "/output/<path>" whose path stays inside output/
    // and names a regular file. None for anything else.
    [[nodiscard]] std::optional<std::filesystem::path> previewFile(const JSON& layout) const;
    // output/<run>/preview.jpg with its folder made and anything there before removed (a failure to
    // remove is left for the write to meet). EngineError "Invalid run name." for a run that is no plain
    // folder name; the file system's error when the folder cannot be made.
    std::filesystem::path newPreviewFile(const std::string& run) const;
    // The document of the run derived from the old layout: its members among layoutKeys in that order,
    // then "id" the run, "preview" the run's preview, "print" null, and "excluded" and "pinned_ids" of
    // the edited layout sorted (repeats kept). Other members, "parent" and "density" among them, stay
    // behind; "tiles" is the old layout's.
    [[nodiscard]] static JSON carriedLayout(const JSON& old, const JSON& edited, const std::string& run);
    [[nodiscard]] static TileFrame tileFrame(const JSON& tile);
    // For an edit that changes no tile: the old run's preview copied as the run's, and the carried
    // layout. None, and nothing written, when the old layout has no preview file.
    std::optional<JSON> reusePreview(const JSON& old, const JSON& edited, const std::string& run) const;
    // For an edit that changed photos only: the current preview with the changed tiles laid over it as
    // the compositor lays them, written as the run's preview (JPEG quality 94), and the carried layout
    // with the changed tiles and their "favorite_count". None when it cannot be drawn in place (no
    // tiles, another tile count, a tile moved or resized, no preview file, a preview of another size):
    // the caller renders in full. A tile file that cannot be read fails with ImageFiles::ReadError.
    std::optional<JSON> redrawChangedTiles(const JSON& current, const JSON& changed, const JSON& manifest,
                                           const std::string& run) const;

    // --- Layouts whose photos left the project ---

    // The layout with every tile whose photo the manifest no longer holds given another photo by the
    // automatic choice of replaceLayout, walking the tiles in order; when no photo is left the tile is
    // dropped and its photo joins "excluded". "pinned_ids" is always rewritten: the old pins that are
    // still in the manifest and on a tile, sorted. Reads and writes no file; throws replaceLayout's
    // refusals other than noUnusedPhotosMessage().
    [[nodiscard]] static JSON repairRemovedTiles(JSON layout, const JSON& manifest);
    // Makes a layout current again. When the repair keeps its tiles the layout itself is written to
    // output/current.json, unchanged, and nothing is rendered; otherwise the repaired tiles are
    // rendered as the run (publish off), with "parent" the value given and the layout's "density", and
    // written as the run's layout and the current one. Returns what is current now.
    JSON openFilteredLayout(const JSON& layout, const JSON& manifest, const std::string& run, const JSON& parent) const;

    // --- Removal runs ---

    // The layout of a run without these photos (records as the manifest holds them): their tiles, and
    // those of photos removed earlier, repaired; the current preview copied when no tile changed, else
    // a render of the repaired tiles (publish off). "parent" and "density" link it to the current
    // layout, whose "pinned_ids" this sets to its recovered pins. Writes only inside output/<run>/.
    JSON removalLayout(std::span<const JSON> photos, JSON& current, const JSON& manifest, const std::string& run) const;
    // One removal record per photo, in order, all with one "removed_at" taken from now.
    [[nodiscard]] JSON::Array removalRecords(std::span<const JSON> photos, const JSON& before,
                                             const std::string& run) const;
    // The commit of a removal: output/<run>/layout.json, then the records appended to
    // data/removed.json, then output/current.json, the last two as one edit (EditJournal): when one of
    // them fails, or the process stops before current.json is replaced, data/removed.json gets back
    // what it held and current.json was never touched; the error is thrown and the run's files stay.
    // A data/removed.json holding no list is first copied beside it as data/removed-<run>.json (never
    // over an earlier copy), and a failure puts that document back.
    void recordRemoval(const JSON& layout, std::span<const JSON> photos, const JSON& before,
                       const std::string& run) const;

    // --- Removing and restoring photos ---

    // "remove-photo": the payload's "id" out of the project, guarded by "layout_id"; the new layout
    // names it as "removed_photo_id". The current layout comes back with its recovered "pinned_ids".
    void removePhoto(const JSON& payload, JSON& current, const JSON& manifest, const std::string& run) const;
    // "remove-photos": the manifest's photos named by the payload's "ids", in manifest order; the new
    // layout lists them as "removed_photo_ids".
    void removePhotos(const JSON& payload, JSON& current, const JSON& manifest, const std::string& run) const;
    // Puts the removed photos with these ids back at the end of data/manifest.json (an upload as
    // "staged") and out of data/removed.json. When the current layout is the one the first photo's
    // removal made, the layout from before that removal is opened again. The files change as one edit
    // (EditJournal); only a failure to open the earlier layout leaves the photos back and the layout as
    // it was, and is thrown. EngineError "This photo is not in Removed." when no id has a removal record.
    void restorePhotos(const std::vector<std::string>& ids, const JSON& current, const std::string& run) const;

    // --- The actions ---

    // Saves the text settings of the payload ("display_name", "occasion", "caption", "footer",
    // "typography") and renders them as the run, keeping the cells when the occasion and lettering
    // stay. A refused setting writes nothing. The settings are saved before the render: when the render
    // or a write after it fails, they stay saved while output/current.json keeps the layout before.
    // Called by run() for "settings".
    void applySettings(const JSON& payload, const JSON& current, const JSON& manifest, const std::string& run) const;

    // --- The photo pool ---

    // The photos of the manifest that the automatic choice may still place: none whose id is
    // excluded, no upload that is not approved unless pinned, and a photo that repeats a moment only
    // when pinned or marked "must_include". Pure.
    [[nodiscard]] static std::int64_t availablePhotoCount(const JSON& manifest, const std::set<std::string>& excluded,
                                                          const std::set<std::string>& pinned);
    // Imports the project's subject from its Photos library again with the limit and merges the fresh
    // pool with the manifest (retainPrevious); returns the merged manifest, which data/manifest.json
    // then holds. The import's texts go to progress, also from the importer's worker thread, one at a
    // time. The manifest file from before is kept beside it until the end: when the import or the
    // merge fails after the import replaced it, it is put back, and the failure is thrown.
    JSON reimportPhotos(const JSON& manifest, std::int64_t limit) const;
    // The fresh manifest of an import with what the previous one had and the import did not bring:
    // its photos (friends' uploads among them) after the fresh ones, the samples, duplicates and
    // failures of earlier imports; removed photos stay out and favourites follow the library's.
    // Writes data/manifest.json and returns what it wrote.
    JSON retainPrevious(JSON fresh, const JSON& previous) const;
    // Brings photos the importer left out into the pool: each is looked up in the subject's catalogue
    // of the Photos library, prepared and appended, and recorded as put back. The manifest is the one
    // loaded; data/manifest.json is written once, when every id could be handled.
    void putBack(const std::vector<std::string>& ids, const JSON& manifest) const;
    // Gives each friend's upload without a review status one: "approved" when it fills a tile of the
    // current layout, else "later" and no longer "must_include". Writes data/manifest.json only when
    // an upload changed. Holds the project's lock for the whole run, waiting for it.
    void migrateUploadBuckets() const;
    // The same without waiting: false, having read nothing, when another writer holds the lock.
    [[nodiscard]] bool tryMigrateUploadBuckets() const;
    // What opening a project does as its writer, under the project's lock: the journal of an edit cut
    // short settled (ProjectLock), the temporary files of writers stopped before their rename removed
    // (removeAbandonedWrites), the settings file written when it is missing (ensureSettings), and the
    // migration of friends' uploads. Waits for the lock.
    void openProject() const;
    // The same without waiting: false, having read and written nothing, when another writer holds the
    // lock; the project is then read as the last whole edit left it (ProjectStore::settledDocuments).
    [[nodiscard]] bool tryOpenProject() const;

    // Runs one action. Throws EngineError for a refusal and the errors of what it calls unchanged.
    void run(std::string_view action, const JSON& payload) const;

private:
    // The bodies the dispatch calls, each with the run's documents.
    using Body = void (StudioActions::*)(RunDocuments& documents) const;

    void exportPDF(RunDocuments& documents) const;
    void updateSettings(RunDocuments& documents) const;
    void stagePhoto(RunDocuments& documents) const;
    void changeLook(RunDocuments& documents) const;
    void applyDesign(RunDocuments& documents) const;
    void changeMosaicStyle(RunDocuments& documents) const;
    void replacePhoto(RunDocuments& documents) const;
    void addPhotos(RunDocuments& documents) const;
    void recalculate(RunDocuments& documents) const;
    void expand(RunDocuments& documents) const;
    void renewFavorites(RunDocuments& documents) const;
    void putBackPhotos(RunDocuments& documents) const;
    void saveComposition(RunDocuments& documents) const;
    void restoreComposition(RunDocuments& documents) const;
    void restoreOnePhoto(RunDocuments& documents) const;
    void restoreChosenPhotos(RunDocuments& documents) const;
    void removeOnePhoto(RunDocuments& documents) const;
    void removeChosenPhotos(RunDocuments& documents) const;
    void undo(RunDocuments& documents) const;

    // True when both layouts lack "tiles" or both hold equal ones.
    [[nodiscard]] static bool sameTiles(const JSON& a, const JSON& b);
    // The text "id" of a removal record's "photo" object; none when it has no such id.
    [[nodiscard]] static std::optional<std::string> removedPhotoID(const JSON& record);
    // The render of a layout whose tiles were repaired: the given layout's look, orientation and tile
    // count, the repaired tiles fixed and their "excluded", publish off.
    [[nodiscard]] JSON renderRepaired(const JSON& given, const JSON& repaired, const JSON& manifest,
                                      const std::string& run) const;
    // openFilteredLayout once the repair is made.
    JSON openRepaired(const JSON& given, const JSON& repaired, const JSON& manifest, const std::string& run,
                      const JSON& parent) const;

    // Hands a progress text to progress, when one is set.
    void report(const std::string& message) const;
};

}  // namespace rirazovar
