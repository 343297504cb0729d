#include "tests/support/import_library.h"

namespace rirazovar::testing {

namespace {

constexpr double day = 86400.0;
// Two days between photos: a photo never shares its day, or the next, with another.
constexpr double spacing = 2.0 * day;

}  // namespace

PhotosLibraryFixture ImportLibrary::fixture(const Setup& setup)
{
    PhotosLibraryFixture library;
    const auto anna = library.add(PhotosLibraryFixture::Person{.fullName = "Anna Berg", .displayName = "Anna"});
    const auto ben = library.add(PhotosLibraryFixture::Person{.fullName = "Ben Berg", .displayName = "Ben"});
    std::vector<std::int64_t> keys;
    const std::int64_t screenshots = setup.photos + setup.leftOut + setup.faceless;
    const std::int64_t all = screenshots + setup.withoutPreview;
    for (std::int64_t i = 0; i < all; ++i) {
        PhotosLibraryFixture::Asset asset;
        asset.width = setup.previewWidth * 4;
        asset.height = setup.previewHeight * 4;
        asset.created = setup.firstDay + static_cast<double>(i) * spacing;
        const bool extra = i >= setup.photos;
        asset.favorite = !extra && setup.favouriteEvery > 0 && i % setup.favouriteEvery == 0;
        asset.screenshot = extra && i < screenshots ? 1 : 0;
        asset.preview = i < screenshots;
        asset.original = setup.originals;
        asset.previewWidth = setup.previewWidth;
        asset.previewHeight = setup.previewHeight;
        asset.scene = true;
        asset.dayGroupHighlight = 1;  // the trip, added last
        const auto key = library.add(asset);
        keys.push_back(key);
        if (i >= setup.photos + setup.leftOut && i < screenshots)
            continue;  // nobody on it
        // Anna left of the middle, Ben right of it, both in the upper half (the origin is at the bottom).
        PhotosLibraryFixture::Face face{.asset = key, .person = anna, .centerX = 0.4, .centerY = 0.6, .size = 0.15};
        face.quality = 0.4 + 0.5 * static_cast<double>(i % 5) / 4.0;
        face.sourceWidth = setup.previewWidth;
        face.sourceHeight = setup.previewHeight;
        (void)library.add(face);
        if (i % 3 == 0) {
            face.person = ben;
            face.centerX = 0.65;
            (void)library.add(face);
        }
    }
    (void)library.add(PhotosLibraryFixture::Album{.title = "Summer", .assets = keys});
    (void)library.add(PhotosLibraryFixture::Highlight{
        .kind = 3,
        .title = std::string("Lake Days"),
        .start = setup.firstDay - day,
        .end = setup.firstDay + static_cast<double>(all) * spacing,
        .keyAsset = keys.empty() ? std::nullopt : std::optional<std::int64_t>(keys.front())});
    return library;
}

ImportLibrary ImportLibrary::write(const std::filesystem::path& parent)
{
    return write(parent, Setup{});
}

ImportLibrary ImportLibrary::write(const std::filesystem::path& parent, const Setup& setup)
{
    return write(parent, fixture(setup));
}

ImportLibrary ImportLibrary::write(const std::filesystem::path& parent, const PhotosLibraryFixture& fixture)
{
    ImportLibrary library;
    library.folder = fixture.write(parent);
    library.anna = PhotosLibraryFixture::personUUID(1);
    library.ben = PhotosLibraryFixture::personUUID(2);
    library.album = PhotosLibraryFixture::albumUUID(1);
    library.trip = PhotosLibraryFixture::highlightUUID(1);
    for (const auto& asset : fixture.assets()) {
        library.photos.push_back(asset.uuid);
        if (asset.screenshot != 0)
            library.leftOut.push_back(asset.uuid);
        if (!asset.preview)
            library.withoutPreview.push_back(asset.uuid);
    }
    return library;
}

}  // namespace rirazovar::testing
