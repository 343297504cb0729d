#include "engine/selection/trial_importer.h"

namespace rirazovar {

TrialImporter::TrialImporter(ProjectStore store, std::optional<PhotosLibrary> library)
    : store(std::move(store)),
      library(std::move(library)),
      progress([](const std::string&) {}),
      onPhoto([](const std::optional<std::string>&, std::int64_t, std::int64_t) {}),
      now([] { return std::chrono::system_clock::now(); }),
      isCancelled([] { return false; })
{
}

}  // namespace rirazovar
