#pragma once
// The engine's handle on one project folder: where each document lies, and how the manifest,
// settings, layouts and saved compositions are read and written. A plain value holding only the
// folder; every operation reads the documents anew, and every document is written whole
// (JSON::writePythonFile), so a reader sees the old or the new one. No lock: callers run the edits
// of one project one after another.
//
// Failures pass on unchanged: std::filesystem::filesystem_error for the file system, JSONParseError
// for a document that does not parse, EngineError for what the user must correct.
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar {

class ProjectStore {
public:
    // A saved composition as read: its record and the file it was read from.
    struct StoredComposition {
        JSON record;
        std::filesystem::path file;
    };

    // The folder need not exist.
    explicit ProjectStore(std::filesystem::path root) : root_(std::move(root)) {}

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    // root/data: the manifest, settings and removed photos. Like every path built from the project it
    // must stay inside the root once links are resolved: a "data" that leads elsewhere is refused
    // (EngineError) rather than read or written, as is such an "output".
    [[nodiscard]] std::filesystem::path data() const;
    // root/output: layouts of the runs, previews, the current layout, saved compositions.
    [[nodiscard]] std::filesystem::path output() const;

    // --- Manifest and removed photos ---

    // data/manifest.json as it is on disk.
    [[nodiscard]] JSON rawManifest() const;
    // The manifest with the removed photos filtered out of its "photos".
    [[nodiscard]] JSON loadManifest() const;
    // The removal records of data/removed.json; an empty array when the file is missing or holds no array.
    [[nodiscard]] JSON removedPhotos() const;
    // The manifest with "photos" keeping, in order, the objects with a string "id" that no removal
    // record names by id or by (non-empty) "sha256". "photos" becomes an empty array when it is missing
    // or of another kind.
    [[nodiscard]] static JSON withoutRemoved(JSON manifest, const JSON& removed);

    // --- Settings (data/project.json) ---

    // The file's members laid over the defaults when the file exists; otherwise the defaults drawn from
    // the manifest given, or else from the manifest on disk, or else from none.
    [[nodiscard]] JSON loadSettings(const std::optional<JSON>& manifest = std::nullopt) const;
    // Lays the non-null members of update over the current settings, checks the occasion and
    // typography, stores "display_name", "caption" and "footer" as stripped text and "version" 1, then
    // writes the file. Nothing is written when a check fails. Returns the settings as saved.
    JSON saveSettings(const JSON& update, const std::optional<JSON>& manifest = std::nullopt) const;
    // Writes the settings file once, when it is missing and a manifest exists.
    void ensureSettings() const;

    // --- The project as one state ---

    // The documents the studio shows of the project, read in this order.
    struct Documents {
        std::optional<JSON> manifest;  // without the removed photos, as loadManifest() gives it
        std::optional<JSON> settings;  // as loadSettings() gives them for that manifest
        std::optional<JSON> current;   // output/current.json
        JSON removed = JSON::array();  // the removal records, as removedPhotos() gives them
        // Why the reading stopped, when a document could not be read: the error its single read would
        // throw (a missing manifest or current layout as the file system's). The documents from that
        // one on stay empty.
        std::exception_ptr failure;
    };
    // The documents read as one state of the project, the one the last whole edit left: while another
    // writer's edit is under way they are read as its journal keeps them (EditJournal::readSettled), so
    // a reader that cannot take the project's lock never sees half an edit.
    [[nodiscard]] Documents settledDocuments() const;

    // Removes what the project's writers left when they were stopped between writing a file and
    // renaming it into place: their temporary files (removeAbandonedTemporary) in data/, output/ and the
    // folders below them, but for the originals copied out of the library under their own names. A
    // temporary file still open stays, as does every other file, and nothing through a link is
    // touched. Call it only while holding the project's ProjectLock. Throws EngineError when data/ or
    // output/ leads outside the project; a folder that cannot be read is passed over.
    void removeAbandonedWrites() const;

    // --- Which photos automatic selection may use and place ---

    // False only for an upload that is not approved and not pinned.
    [[nodiscard]] static bool autoEligible(const JSON& photo, const std::set<std::string>& pinnedIDs);
    // An eligible photo that does not repeat a moment, or one that does and is pinned or must be included.
    [[nodiscard]] static bool autoPlaced(const JSON& photo, const std::set<std::string>& pinnedIDs);

    // --- Layouts ---

    // Writes output/<run>/layout.json. Throws EngineError when run is no plain folder name.
    void writeLayout(const JSON& layout, std::string_view run) const;
    // Writes output/current.json.
    void setCurrent(const JSON& layout) const;
    [[nodiscard]] JSON currentLayout() const;
    // output/<run>/layout.json. Throws EngineError when run is no plain folder name.
    [[nodiscard]] JSON layout(std::string_view run) const;
    // The photo ids the user placed by hand: the layout's own "pinned_ids" when it has them, else the
    // pins gathered along its "parent" chain (at most 499 ancestors; the walk stops at a missing or
    // bad layout, a cycle, or a parent that is no plain folder name). Never throws for what it reads.
    [[nodiscard]] std::vector<std::string> recoverPins(const JSON& layout) const;

    // --- Saved compositions (output/compositions/<key>/) ---

    // A new key: 24 lowercase hexadecimal digits.
    [[nodiscard]] static std::string newCompositionKey();
    // Saves the layout under a name, with a copy of its run's preview. The key must be well formed
    // and its folder must not exist yet; a failed save removes only the folders it created.
    JSON saveComposition(JSON layout, const JSON& name, std::string_view key,
                         std::chrono::system_clock::time_point now) const;
    // Every saved composition without its layout but with the layout's "preview", "paper", "count"
    // and "id" (as "source_id"), newest first.
    [[nodiscard]] JSON listCompositions() const;
    [[nodiscard]] StoredComposition readComposition(std::string_view key) const;
    // Makes the saved composition a new run whose parent is the layout current before, and makes it
    // current. Throws when the run folder exists or output/ does not.
    JSON restoreComposition(std::string_view key, const JSON& before, std::string_view run) const;

private:
    // The settings over the defaults: the stored document's members when there is one, else the
    // defaults drawn from the manifest when one is given.
    [[nodiscard]] static JSON settingsFrom(const std::optional<JSON>& stored, const std::optional<JSON>& manifest);

    // root/name, or EngineError when it leads outside the root.
    [[nodiscard]] std::filesystem::path ownFolder(std::string_view name) const;
    // output/<run>, or EngineError when run is no plain folder name inside output/.
    [[nodiscard]] std::filesystem::path runFolder(std::string_view run) const;

    std::filesystem::path root_;
};

}  // namespace rirazovar
