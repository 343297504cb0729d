#include "engine/core/photo_id.h"

namespace rirazovar {

std::string photoID(const JSON& record)
{
    const JSON* id = record.find("id");
    if (id == nullptr)
        return {};
    return id->asString().value_or(std::string());
}

}  // namespace rirazovar
