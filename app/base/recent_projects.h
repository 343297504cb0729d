#pragma once
// The recently used projects: those the user opened (remembered in the setting "recentProjects") and
// every finished project of the application's projects folder, each with a title read from its
// settings. The menus of recent projects show this list; the application model keeps it.
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace rirazovar {

struct RecentProject {
    std::filesystem::path url;  // the project folder as it was found (remembered or listed), not standardized
    QString title;              // as the menus show it: told apart by date when another entry has the same

    friend bool operator==(const RecentProject&, const RecentProject&) = default;
};
using RecentProjects = std::vector<RecentProject>;

// The marker of a project still being gathered or built: such a folder is not opened, not listed, and
// goes at the next start.
inline constexpr const char* gatheringMarker = "maker-gathering";

// The most projects remembered, and listed.
inline constexpr std::size_t maxRecentProjects = 12;

// A folder's path as it is remembered and compared: absolute, without "." or ".." (worked out on the
// text, links are not followed) and without a trailing slash.
[[nodiscard]] std::filesystem::path standardizedPath(const std::filesystem::path& folder);

// The remembered projects in their order (most recently opened first), then the projects folder's
// entries, newest first; each folder once (at its first place), only finished projects (a manifest, no
// "maker-gathering"), at most twelve. Titles that occur more than once get " · " and the project's date.
// Reads the settings and the file system; never fails.
[[nodiscard]] RecentProjects loadRecentProjects();

// A folder holds a finished project: it has data/manifest.json and no "maker-gathering", which marks a
// project the poster maker is still gathering photos for.
[[nodiscard]] bool isFinishedProject(const std::filesystem::path& folder);

// Puts the folder's standardized path first in "recentProjects", once, keeping twelve at most. Folders
// remembered earlier stay remembered even when they are gone: the list only hides them.
void rememberRecentProject(const std::filesystem::path& folder);

// Forgets every remembered project ("Clear Menu"); the projects folder's projects stay listed.
void forgetRecentProjects();

// "Name · occasion" from data/project.json ("display_name" and "occasion"), with the word for a
// background shape in place of its symbol; "Name" without an occasion; the folder's name when there is
// no name or the settings cannot be read.
[[nodiscard]] QString projectTitle(const std::filesystem::path& folder);
// The same title from a name and an occasion already read (an open project's): the folder's name when
// the name is empty.
[[nodiscard]] QString projectTitle(const QString& name, const QString& occasion, const std::filesystem::path& folder);

// When the project was made: the birth time of data/manifest.json where the file system records one,
// else the folder's modification date.
[[nodiscard]] QDateTime projectDate(const std::filesystem::path& folder);

// The last change of a file's or folder's contents; distantPast() when it cannot be read.
[[nodiscard]] QDateTime modificationDate(const std::filesystem::path& url);

// The date before every other: the first day of year 1, UTC.
[[nodiscard]] QDateTime distantPast();

}  // namespace rirazovar
