#include "app/friends/icloud_link_text.h"

#include "app/friends/icloud_import_model.h"

namespace rirazovar::ICloudLinkText {

Finder& finder()
{
    static Finder shared = &ICloudImportModel::holdsLink;
    return shared;
}

bool holdsLink(const QString& text)
{
    const Finder& find = finder();
    return find && find(text);
}

}  // namespace rirazovar::ICloudLinkText
