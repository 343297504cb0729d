#include "app/base/recent_projects.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/shape_noun.h"
#include "engine/core/file_contents.h"
#include "engine/core/json.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

const QString rememberedKey = QStringLiteral("recentProjects");
const QString titleSeparator = QStringLiteral(" \u00B7 ");

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The remembered paths in their order. The settings file cannot tell a list of one from a text, so a
// text is a list of one; anything else (a number, a group) is no list.
QStringList rememberedPaths(const QSettings& settings)
{
    const QVariant value = settings.value(rememberedKey);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return QStringList{value.toString()};
    return {};
}

bool isThere(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The projects folder's entries, newest first (entries of one date keep the listing's order). An
// unreadable folder lists nothing.
std::vector<std::filesystem::path> projectsFolderEntries()
{
    std::vector<std::pair<std::filesystem::path, QDateTime>> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(projectsFolder(), error), end; !error && entry != end;
         entry.increment(error))
        entries.emplace_back(entry->path(), modificationDate(entry->path()));
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::filesystem::path> paths;
    paths.reserve(entries.size());
    for (auto& entry : entries)
        paths.push_back(std::move(entry.first));
    return paths;
}

}  // namespace

bool isFinishedProject(const std::filesystem::path& folder)
{
    return isThere(folder / "data" / "manifest.json") && !isThere(folder / gatheringMarker);
}

std::filesystem::path standardizedPath(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path path = folder.is_absolute() ? folder : std::filesystem::absolute(folder, error);
    if (error)
        path = folder;
    path = path.lexically_normal();
    // "/a/b/" normalizes to "/a/b/": its last, empty component goes; the root keeps its slash.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

RecentProjects loadRecentProjects()
{
    std::vector<std::filesystem::path> candidates;
    for (const QString& path : rememberedPaths(*appSettings()))
        if (!path.isEmpty())
            candidates.emplace_back(path.toStdString());
    for (auto& entry : projectsFolderEntries())
        candidates.push_back(std::move(entry));

    RecentProjects projects;
    std::set<std::filesystem::path> seen;
    for (const auto& candidate : candidates) {
        if (projects.size() == maxRecentProjects)
            break;
        // A folder counts as seen before it is tested: a remembered project that is unfinished hides its
        // entry in the projects folder too.
        if (!seen.insert(standardizedPath(candidate)).second)
            continue;
        if (!isFinishedProject(candidate))
            continue;
        projects.push_back(RecentProject{candidate, projectTitle(candidate)});
    }

    std::map<QString, int> occurrences;
    for (const auto& project : projects)
        ++occurrences[project.title];
    const QLocale locale;
    for (auto& project : projects)
        if (occurrences[project.title] > 1)
            project.title += titleSeparator + locale.toString(projectDate(project.url), QLocale::ShortFormat);
    return projects;
}

void rememberRecentProject(const std::filesystem::path& folder)
{
    const QString path = text(standardizedPath(folder));
    const auto settings = appSettings();
    QStringList paths = rememberedPaths(*settings);
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > static_cast<qsizetype>(maxRecentProjects))
        paths.removeLast();
    settings->setValue(rememberedKey, paths);
}

void forgetRecentProjects() { appSettings()->remove(rememberedKey); }

QString projectTitle(const std::filesystem::path& folder)
{
    std::string name;
    std::string occasion;
    try {
        const JSON settings = JSON::parse(fileContents(folder / "data" / "project.json"));
        if (const JSON* member = settings.find("display_name"))
            name = member->asString().value_or(std::string());
        if (const JSON* member = settings.find("occasion"))
            occasion = member->asString().value_or(std::string());
    } catch (const std::exception&) {
        // Settings that cannot be read or parsed give no name: the folder's name stands in.
    }
    return projectTitle(QString::fromStdString(name), QString::fromStdString(occasion), folder);
}

QString projectTitle(const QString& name, const QString& occasion, const std::filesystem::path& folder)
{
    if (name.isEmpty())
        return text(standardizedPath(folder).filename());
    QString occasionText = occasion;
    if (const auto shape = Shapes::shape(occasion.toStdString()))
        occasionText = localizedNoun(*shape);
    if (occasionText.isEmpty())
        return name;
    return name + titleSeparator + occasionText;
}

QDateTime projectDate(const std::filesystem::path& folder)
{
    const QDateTime born = QFileInfo(text(folder / "data" / "manifest.json")).birthTime();
    return born.isValid() ? born : modificationDate(folder);
}

QDateTime modificationDate(const std::filesystem::path& url)
{
    const QDateTime modified = QFileInfo(text(url)).lastModified();
    return modified.isValid() ? modified : distantPast();
}

QDateTime distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

}  // namespace rirazovar
