#pragma once
// The user's own folder for private temporary files (unpacked archives, decrypted uploads, reports):
// one folder per user below the user's cache folder, closed to everyone else, never the shared /tmp.
#include <filesystem>
#include <string_view>

namespace rirazovar {

// $XDG_CACHE_HOME/Rirazovar/tmp; without an absolute XDG_CACHE_HOME, $HOME/.cache/Rirazovar/tmp, or
// the same below the home folder of the user's account. Made with mode 0700 when missing, with any
// missing folders above it. Throws std::filesystem::filesystem_error when it cannot be made, or when
// what lies there is a link, no folder, another user's, or open to group or others: such a folder is
// never used, and never repaired either.
[[nodiscard]] std::filesystem::path privateTemporaryFolder();

// A new empty folder inside it, named prefix and six random characters (mkdtemp), mode 0700. The
// caller removes it with everything in it. Throws as above.
[[nodiscard]] std::filesystem::path newPrivateTemporaryFolder(std::string_view prefix);

}  // namespace rirazovar
