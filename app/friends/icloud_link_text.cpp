#include "app/friends/icloud_link_text.h"

namespace rirazovar::ICloudLinkText {

Finder& finder()
{
    static Finder shared;
    return shared;
}

bool holdsLink(const QString& text)
{
    const Finder& find = finder();
    return find && find(text);
}

}  // namespace rirazovar::ICloudLinkText
