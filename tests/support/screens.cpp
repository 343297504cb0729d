#include "tests/support/screens.h"

#include "engine/imaging/image_files.h"

namespace rirazovar::testing {

std::filesystem::path screensFolder()
{
    const std::filesystem::path folder = RIRAZOVAR_SCREENS_DIR;
    std::filesystem::create_directories(folder);
    return folder;
}

void saveScreen(const PillowImage& picture, const std::string& name)
{
    ImageFiles::save(picture, screensFolder() / (name + ".png"));
}

}  // namespace rirazovar::testing
