#include "app/studio/photo_file.h"

#include <string>

#include "engine/core/confined_path.h"

namespace rirazovar {

std::optional<std::filesystem::path> photoFile(const ProjectStore& store, PhotoFile kind, std::string_view id)
{
    if (id.empty())
        return std::nullopt;
    const char* folder = kind == PhotoFile::tile ? "tiles" : kind == PhotoFile::preview ? "previews" : "thumbs";
    return confinedPath(store.data() / folder, std::string(id) + ".jpg");
}

}  // namespace rirazovar
