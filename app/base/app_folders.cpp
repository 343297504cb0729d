#include "app/base/app_folders.h"

#include <QCoreApplication>
#include <cstdlib>
#include <stdexcept>

#include "app/base/localized.h"

namespace rirazovar {

namespace {

std::optional<std::string_view> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string_view(value);
}

std::optional<std::filesystem::path> xdgHome(const char* variable, const char* belowHome)
{
    if (const auto value = environment(variable); value && std::filesystem::path(*value).is_absolute())
        return std::filesystem::path(*value);
    if (const auto home = environment("HOME"); home && std::filesystem::path(*home).is_absolute())
        return std::filesystem::path(*home) / belowHome;
    return std::nullopt;
}

// Start-up stops before anything asks for a folder that does not exist (missingFoldersMessage), so this
// only fails in a program that skipped that check.
std::filesystem::path required(const std::optional<std::filesystem::path>& folder)
{
    if (!folder)
        throw std::runtime_error(missingFoldersMessage().value_or(QString()).toStdString());
    return *folder;
}

std::filesystem::path nameFolder() { return std::filesystem::path(appName().toStdString()); }

}  // namespace

QString appName() { return QStringLiteral("Rirazovar"); }

const std::filesystem::path& bundleContentsURL()
{
    static const std::filesystem::path folder = contentsFolder(QCoreApplication::applicationDirPath().toStdString());
    return folder;
}

std::filesystem::path appResourcesFolder() { return bundleContentsURL() / "Resources" / "app"; }

std::optional<std::filesystem::path> xdgDataHome() { return xdgHome("XDG_DATA_HOME", ".local/share"); }
std::optional<std::filesystem::path> xdgConfigHome() { return xdgHome("XDG_CONFIG_HOME", ".config"); }
std::optional<std::filesystem::path> xdgCacheHome() { return xdgHome("XDG_CACHE_HOME", ".cache"); }

std::optional<QString> missingFoldersMessage()
{
    if (xdgDataHome() && xdgConfigHome() && xdgCacheHome())
        return std::nullopt;
    return ui::localized("Rirazovar can’t start: it has no folder for its data, settings and cache. Set HOME to "
                         "your home folder, or XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME to absolute paths.");
}

std::filesystem::path appSupportFolder(std::string_view component)
{
    return required(xdgDataHome()) / nameFolder() / component;
}

std::filesystem::path settingsFolder() { return required(xdgConfigHome()) / nameFolder(); }

std::filesystem::path cacheFolder() { return required(xdgCacheHome()) / nameFolder(); }

std::filesystem::path projectsFolder() { return appSupportFolder("Projects"); }

}  // namespace rirazovar
