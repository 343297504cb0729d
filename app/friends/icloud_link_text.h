#pragma once
// Whether a text (a dropped link, a message pasted from a friend) holds a public iCloud shared-album or
// iCloud Photos link, so that the iCloud import sheet can take it. The drop curtain and the upload zone
// ask here.
#include <QString>
#include <functional>

namespace rirazovar::ICloudLinkText {

using Finder = std::function<bool(const QString& text)>;

// What recognises the links; tests give their own.
// Comes with iCloud links: recognising them, looking them up and importing their photos: the finder
// answers whether ICloudLink::find finds a link in the text. Until then it is empty, and no text holds
// a link.
[[nodiscard]] Finder& finder();

// True when the finder finds a link in the text.
[[nodiscard]] bool holdsLink(const QString& text);

}  // namespace rirazovar::ICloudLinkText
