#include "engine/core/contents_folder.h"

#include <cstdlib>
#include <system_error>

namespace rirazovar {

std::filesystem::path contentsFolder(std::optional<std::string_view> overrideFolder,
                                     const std::filesystem::path& executableFolder,
                                     const std::filesystem::path& installedFolder)
{
    if (overrideFolder && !overrideFolder->empty())
        return std::filesystem::path(*overrideFolder);
    std::error_code error;
    for (const auto& folder : {executableFolder, executableFolder.parent_path()})
        if (std::filesystem::is_directory(folder / "Resources" / "app", error))
            return folder;
    return installedFolder;
}

std::filesystem::path contentsFolder(const std::filesystem::path& executableFolder)
{
    const char* variable = std::getenv("RIRAZOVAR_CONTENTS_DIR");
    const auto overrideFolder = variable != nullptr ? std::optional<std::string_view>(variable) : std::nullopt;
    return contentsFolder(overrideFolder, executableFolder,
                          (executableFolder / RIRAZOVAR_CONTENTS_DIR_FROM_PROGRAM).lexically_normal());
}

}  // namespace rirazovar
