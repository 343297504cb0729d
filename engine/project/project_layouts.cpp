// Layouts of the runs, the current layout, pins along the chain of layouts, and saved compositions.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/text_trimming.h"
#include "engine/core/utf8.h"
#include "engine/project/project_store.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// A chain of edits longer than this is cut: it bounds the files one pin recovery reads.
constexpr std::size_t maximumChain = 500;
constexpr std::size_t maximumNameScalars = 100;

// What the list of compositions shows of each saved layout: (member of the entry, member of the layout).
constexpr std::pair<std::string_view, std::string_view> listedLayoutMembers[] = {
    {"preview", "preview"}, {"paper", "paper"}, {"count", "count"}, {"source_id", "id"}};

std::set<std::string> stringElements(std::span<const JSON> elements)
{
    std::set<std::string> strings;
    for (const JSON& element : elements)
        if (auto text = element.asString())
            strings.insert(std::move(*text));
    return strings;
}

// True when a and b agree on a member: absent in both, or present in both and equal.
bool sameMember(const JSON& a, const JSON& b, std::string_view key)
{
    const JSON* x = a.find(key);
    const JSON* y = b.find(key);
    return x && y ? *x == *y : x == y;
}

// The pins after one edit from older to newer: a single tile whose photo changed in place moves its
// pin from the old photo to the new one; any other edit keeps the pins as they were.
void followEdit(const JSON& older, const JSON& newer, std::set<std::string>& pins)
{
    const auto olderTiles = arrayMember(older, "tiles");
    const auto newerTiles = arrayMember(newer, "tiles");
    if (olderTiles.size() != newerTiles.size())
        return;
    std::optional<std::size_t> changed;
    for (std::size_t k = 0; k < olderTiles.size(); ++k) {
        if (olderTiles[k] == newerTiles[k])
            continue;
        if (changed)
            return;  // two tiles changed: no single replacement
        changed = k;
    }
    if (!changed)
        return;
    const JSON& before = olderTiles[*changed];
    const JSON& after = newerTiles[*changed];
    for (const std::string_view cell : {"x", "y", "w", "h"})
        if (!sameMember(before, after, cell))
            return;
    if (const auto id = stringMember(before, "id"))
        pins.erase(*id);
    if (auto id = stringMember(after, "id"))
        pins.insert(std::move(*id));
}

std::size_t scalarCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t index = 0; index < text.size(); ++count)
        (void)UTF8::decode(text, index);
    return count;
}

void checkCompositionKey(std::string_view key)
{
    const bool wellFormed = key.size() == 24 && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (!wellFormed)
        throw EngineError(localized("Choose a saved composition."));
}

// mkdir(2) of one folder, which must not exist yet.
void createFolderExclusively(const fs::path& folder)
{
    if (::mkdir(folder.c_str(), 0777) != 0)
        throw fs::filesystem_error("cannot create the folder", folder, std::error_code(errno, std::generic_category()));
}

}  // namespace

fs::path ProjectStore::runFolder(std::string_view run) const
{
    auto folder = confinedPath(output(), run);
    if (!folder)
        throw EngineError(localized("Invalid run name."));
    return *folder;
}

void ProjectStore::writeLayout(const JSON& layout, std::string_view run) const
{
    layout.writePythonFile(runFolder(run) / "layout.json");
}

void ProjectStore::setCurrent(const JSON& layout) const { layout.writePythonFile(output() / "current.json"); }

JSON ProjectStore::currentLayout() const { return JSON::parseFile(output() / "current.json"); }

JSON ProjectStore::layout(std::string_view run) const { return JSON::parseFile(runFolder(run) / "layout.json"); }

std::vector<std::string> ProjectStore::recoverPins(const JSON& layout) const
{
    if (const JSON* pinned = layout.find("pinned_ids"); pinned && pinned->asArray()) {
        std::vector<std::string> ids;
        const std::span<const JSON> elements = *pinned->asArray();
        for (const JSON& element : elements)
            if (auto id = element.asString())
                ids.push_back(std::move(*id));
        return ids;
    }

    // The chain of ancestors, newest first: the layout given, its parent, the parent's parent …
    std::vector<JSON> chain{layout};
    std::set<std::string> seen{stringMember(layout, "id").value_or("")};
    while (chain.back().asObject() && chain.size() < maximumChain) {
        const auto parent = stringMember(chain.back(), "parent");
        if (!parent || seen.contains(*parent))
            break;
        // The parent is text from a file: it names a run folder only when it is a plain name inside output/.
        const auto folder = confinedPath(output(), *parent);
        if (!folder)
            break;
        try {
            chain.push_back(JSON::parseFile(*folder / "layout.json"));
        } catch (const std::exception&) {
            break;  // a missing or broken ancestor ends the chain; the pins found so far still count
        }
        seen.insert(*parent);
    }

    // Replay the edits from the oldest ancestor forward.
    std::set<std::string> pins;
    for (std::size_t k = chain.size() - 1; k >= 1; --k) {
        const JSON& newer = chain[k - 1];
        if (const JSON* pinned = newer.find("pinned_ids"); pinned && pinned->asArray())
            pins = stringElements(*pinned->asArray());
        else
            followEdit(chain[k], newer, pins);
    }

    std::set<std::string> tileIDs;
    for (const JSON& tile : arrayMember(layout, "tiles"))
        if (auto id = stringMember(tile, "id"))
            tileIDs.insert(std::move(*id));
    const auto excluded = stringElements(arrayMember(layout, "excluded"));
    std::vector<std::string> result;  // a std::set of UTF-8 texts is already in code point order
    for (const auto& id : pins)
        if (tileIDs.contains(id) && !excluded.contains(id))
            result.push_back(id);
    return result;
}

std::string ProjectStore::newCompositionKey() { return randomHexKey(); }

JSON ProjectStore::saveComposition(JSON layout, const JSON& name, std::string_view key,
                                   std::chrono::system_clock::time_point now) const
{
    const auto nameText = name.asString();
    const std::string cleanName = stripped(nameText.value_or(""));
    const std::size_t scalars = scalarCount(cleanName);
    if (!nameText || scalars < 1 || scalars > maximumNameScalars)
        throw EngineError(localized("Give the composition a name of 1–100 characters."));
    checkCompositionKey(key);

    // The folders this save makes, outermost first, so that a failure takes away exactly those.
    std::vector<fs::path> created;
    const fs::path compositions = output() / "compositions";
    const fs::path folder = compositions / std::string(key);
    try {
        std::vector<fs::path> missing;
        for (fs::path ancestor = compositions; !ancestor.empty() && !fs::exists(ancestor);
             ancestor = ancestor.parent_path())
            missing.push_back(ancestor);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            createFolderExclusively(*it);
            created.push_back(*it);
        }
        // An existing composition is never overwritten, nor removed by a failure of this save.
        createFolderExclusively(folder);
        created.push_back(folder);

        const fs::path preview = runFolder(stringMember(layout, "id").value_or("")) / "preview.jpg";
        fs::copy_file(preview, folder / "preview.jpg");
        layout.set("preview", "/output/compositions/" + std::string(key) + "/preview.jpg");
        JSON record = JSON::object({
            {"id", std::string(key)},
            {"name", cleanName},
            {"created_at", isoTimestamp(now)},
            {"layout", std::move(layout)},
        });
        record.writePythonFile(folder / "composition.json");
        return record;
    } catch (...) {
        std::error_code ignored;  // the error of the save is the one to report
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            fs::remove_all(*it, ignored);
        throw;
    }
}

JSON ProjectStore::listCompositions() const
{
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(output() / "compositions", error), end; !error && it != end; it.increment(error))
        folders.push_back(it->path());
    if (error)
        return JSON::array();  // no folder of compositions, or one that cannot be listed: none saved

    struct Entry {
        std::string createdAt;
        JSON value;
    };
    std::vector<Entry> entries;
    for (const auto& folder : folders) {
        const fs::path file = folder / "composition.json";
        if (!fs::exists(file))
            continue;  // a stray file or folder beside the compositions
        JSON record = JSON::parseFile(file);
        const JSON layout = record["layout"].value_or(JSON::object());
        record.remove("layout");
        for (const auto& [member, source] : listedLayoutMembers)
            record.set(member, layout[source].value_or(JSON()));
        entries.push_back({stringMember(record, "created_at").value_or(""), std::move(record)});
    }
    // Newest first; UTF-8 byte order is code point order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.createdAt > b.createdAt; });

    JSON::Array list;
    list.reserve(entries.size());
    for (auto& entry : entries)
        list.push_back(std::move(entry.value));
    return JSON(std::move(list));
}

ProjectStore::StoredComposition ProjectStore::readComposition(std::string_view key) const
{
    checkCompositionKey(key);
    const auto folder = confinedPath(output() / "compositions", key);
    if (!folder || !fs::exists(*folder / "composition.json"))
        throw EngineError(localized("That saved composition could not be found."));
    const fs::path file = *folder / "composition.json";
    return {JSON::parseFile(file), file};
}

JSON ProjectStore::restoreComposition(std::string_view key, const JSON& before, std::string_view run) const
{
    const auto [record, file] = readComposition(key);
    JSON layout = record["layout"].value_or(JSON::object());

    // Without intermediate folders: output/ must exist and the run must be new.
    const fs::path folder = runFolder(run);
    createFolderExclusively(folder);
    fs::copy_file(file.parent_path() / "preview.jpg", folder / "preview.jpg");

    layout.set("id", std::string(run));
    layout.set("parent", before["id"].value_or(JSON()));
    layout.set("restored_from", std::string(key));
    layout.set("preview", "/output/" + std::string(run) + "/preview.jpg");
    layout.writePythonFile(folder / "layout.json");
    layout.writePythonFile(output() / "current.json");
    return layout;
}

}  // namespace rirazovar
