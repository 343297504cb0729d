#pragma once
// Whether a text (a dropped link, a message pasted from a friend) holds a public iCloud shared-album or
// iCloud Photos link, so that the iCloud import sheet can take it. The drop curtain and the upload zone
// ask here.
#include <QString>
#include <functional>

namespace rirazovar::ICloudLinkText {

using Finder = std::function<bool(const QString& text)>;

// What recognises the links: the iCloud import's own recognition by default; tests give their own.
[[nodiscard]] Finder& finder();

// True when the finder finds a link in the text.
[[nodiscard]] bool holdsLink(const QString& text);

}  // namespace rirazovar::ICloudLinkText
