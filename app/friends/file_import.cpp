#include "app/friends/file_import.h"

#include "app/session/studio_session.h"

namespace rirazovar {

FileImport sessionFileImport()
{
    return [](StudioSession& session, const std::vector<std::filesystem::path>& items) { session.importFiles(items); };
}

}  // namespace rirazovar
