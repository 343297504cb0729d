#pragma once
// Shows a file to the user in the desktop's file manager, selected in its folder: through the file
// manager's interface on the session bus (org.freedesktop.FileManager1, ShowItems), and where no file
// manager answers there, by opening the folder that holds it with the desktop's handler of folders.
// Returns at once; the answer of the bus is awaited in the background.
#include <QDBusConnection>
#include <QUrl>
#include <filesystem>
#include <functional>

namespace rirazovar {

// The file manager's service, object and interface.
inline constexpr const char* fileManagerService = "org.freedesktop.FileManager1";
inline constexpr const char* fileManagerPath = "/org/freedesktop/FileManager1";
inline constexpr const char* fileManagerInterface = "org.freedesktop.FileManager1";

// On the user's session bus, the folder opened with QDesktopServices. On the GUI thread.
void revealInFileManager(const std::filesystem::path& file);
// On the given bus; `openFolder` opens the folder where the bus is not connected or brings no answer.
void revealInFileManager(const std::filesystem::path& file, const QDBusConnection& bus,
                         std::function<void(const QUrl& folder)> openFolder);

}  // namespace rirazovar
