#include "app/base/poster_tiles.h"

#include <exception>

#include "engine/project/poster_tables.h"

namespace rirazovar {

std::int64_t firstPosterTiles(const std::string& paper)
{
    try {
        return Engine::targetForDensity(paper, "balanced");
    } catch (const std::exception&) {
        return fallbackPosterTiles;
    }
}

}  // namespace rirazovar
