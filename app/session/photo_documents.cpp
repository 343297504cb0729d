#include "app/session/photo_documents.h"

#include "engine/core/json_members.h"

namespace rirazovar::session {

JSON layoutIDAsFound(const JSON& layout)
{
    const JSON* id = layout.find("id");
    return id != nullptr ? *id : JSON();
}

std::string layoutIDText(const JSON& layout) { return stringMember(layout, "id").value_or(std::string()); }

std::unordered_set<std::string> tileIDs(const JSON& layout)
{
    std::unordered_set<std::string> ids;
    for (const JSON& tile : arrayMember(layout, "tiles"))
        if (auto id = stringMember(tile, "id"))
            ids.insert(std::move(*id));
    return ids;
}

const JSON* manifestPhoto(const JSON& manifest, std::string_view id)
{
    for (const JSON& photo : arrayMember(manifest, "photos")) {
        const JSON* own = photo.find("id");
        if (own != nullptr && own->asStringView() == id)
            return &photo;
    }
    return nullptr;
}

JSON sortedIDs(const std::set<std::string>& ids)
{
    JSON::Array list;
    list.reserve(ids.size());
    for (const std::string& id : ids)
        list.emplace_back(id);
    return JSON(std::move(list));
}

}  // namespace rirazovar::session
