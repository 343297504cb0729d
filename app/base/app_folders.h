#pragma once
// The application's name, the folder its resources are found under, and the per-user folders it keeps
// its data, settings and caches in (the XDG base directories).
#include <QString>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/contents_folder.h"

namespace rirazovar {

// "Rirazovar": shown in titles and texts, and the name of the application's own folders.
[[nodiscard]] QString appName();

// The folder that holds Resources/app (the catalogue, the assets, the interface languages), found once
// and kept for the life of the process by the rule of contentsFolder(), with RIRAZOVAR_CONTENTS_DIR.
[[nodiscard]] const std::filesystem::path& bundleContentsURL();
// Resources/app below bundleContentsURL().
[[nodiscard]] std::filesystem::path appResourcesFolder();

// The XDG base folders: the variable when it holds an absolute path, else the usual folder below an
// absolute HOME, else none (a relative path counts as unset, as the XDG rules say).
[[nodiscard]] std::optional<std::filesystem::path> xdgDataHome();
[[nodiscard]] std::optional<std::filesystem::path> xdgConfigHome();
[[nodiscard]] std::optional<std::filesystem::path> xdgCacheHome();
// Why the application cannot start for want of a folder of its own, or none when it can. Start-up
// shows the message and stops: without these folders no setting, project or cache could be kept.
[[nodiscard]] std::optional<QString> missingFoldersMessage();

// The folders below throw std::runtime_error with that message when their base folder is missing; start-up
// never gets that far.
// XDG data home / appName / component. Creates nothing; callers make what they need.
[[nodiscard]] std::filesystem::path appSupportFolder(std::string_view component);
// XDG config home / appName: the settings file.
[[nodiscard]] std::filesystem::path settingsFolder();
// XDG cache home / appName: what is kept here can always be made again.
[[nodiscard]] std::filesystem::path cacheFolder();
// Where new projects are made: appSupportFolder("Projects").
[[nodiscard]] std::filesystem::path projectsFolder();

}  // namespace rirazovar
