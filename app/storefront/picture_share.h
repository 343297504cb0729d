#pragma once
// Hands a picture to the desktop for the user to share it: with the application they choose through the
// desktop portal (OpenURI's OpenFile, asking for the application), else shown in the file manager
// (revealInFileManager), which opens its folder where that fails. Nothing is reported: each step that fails gives
// way to the next.
#include <filesystem>
#include <memory>

namespace rirazovar {

class PictureShare {
public:
    virtual ~PictureShare() = default;

    // Starts sharing the picture file; returns at once. On the GUI thread.
    virtual void share(const std::filesystem::path& picture) = 0;

    // The process's share: the desktop's, made on first use. Tests put a recording one in its place.
    [[nodiscard]] static std::shared_ptr<PictureShare>& shared();
};

class DesktopPictureShare final : public PictureShare {
public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* portalInterface = "org.freedesktop.portal.OpenURI";

    void share(const std::filesystem::path& picture) override;
};

}  // namespace rirazovar
