#pragma once
// Where a program of the system finds the folder that holds its Resources/app (the catalogue, the
// assets, the languages, the show web application): both programs follow one rule.
#include <filesystem>
#include <optional>
#include <string_view>

namespace rirazovar {

// overrideFolder (RIRAZOVAR_CONTENTS_DIR) when it is given and not empty, else the executable's folder
// when it holds Resources/app itself (the player's folder copied beside a show package), else that
// folder's parent when it holds Resources/app (a build tree: build/<preset>/app/rirazovar beside
// build/<preset>/Resources/app), else the installed data folder (<prefix>/share/rirazovar).
[[nodiscard]] std::filesystem::path contentsFolder(std::optional<std::string_view> overrideFolder,
                                                   const std::filesystem::path& executableFolder,
                                                   const std::filesystem::path& installedFolder);
// The rule for a program in executableFolder: RIRAZOVAR_CONTENTS_DIR from the environment, and as the
// installed folder <prefix>/share/rirazovar seen from <prefix>/bin, where both programs are installed.
[[nodiscard]] std::filesystem::path contentsFolder(const std::filesystem::path& executableFolder);

}  // namespace rirazovar
