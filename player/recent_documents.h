#pragma once
// The desktop's list of recently used files ($XDG_DATA_HOME/recently-used.xbel, the XBEL format that
// file managers and open dialogs read): the player notes what it opened there.
#include <QUrl>
#include <filesystem>

namespace rirazovar {

// The list's file; empty without a data folder.
[[nodiscard]] std::filesystem::path recentlyUsedFile();
// Notes the file URL as used now by the player: its one entry is updated (or made) and the list written
// to a temporary sibling that then replaces it. A list that does not parse is left as it is; so is one
// that cannot be written. Returns whether the list was written.
bool noteRecentDocument(const QUrl& url, const std::filesystem::path& list = recentlyUsedFile());

}  // namespace rirazovar
