#pragma once
// What the friends' photos tests share: the session fixture's poster (photo-00 … photo-23, a rendered
// layout) with friends' uploads and videos added as a test needs, each upload with a thumbnail of its
// own colour; photo files to drop or choose; a stand-in for the iCloud link finder; and the studio's
// look in English or German, light or dark, for the pictures.
#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/base/interface_language.h"
#include "app/friends/icloud_link_text.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar::testing {

// A friend's upload as the import writes it; no status leaves "upload_status" out.
inline JSON upload(const std::string& id, const std::optional<std::string>& status, const std::string& filename = {})
{
    JSON record = JSON::object({{"id", id}, {"source_kind", "upload"}});
    if (status)
        record.set("upload_status", *status);
    record.set("filename", filename.empty() ? id + ".jpg" : filename);
    return record;
}

// A video record of the catalogue as the video import writes it.
inline JSON videoRecord(const std::string& id, const std::string& filename, double seconds, std::int64_t width,
                        std::int64_t height, std::int64_t bytes)
{
    return JSON::object({{"id", id},
                         {"filename", filename},
                         {"stored_name", id + ".mp4"},
                         {"duration_seconds", seconds},
                         {"bytes", bytes},
                         {"width", width},
                         {"height", height}});
}

class UploadsProject : public SessionProject {
public:
    UploadsProject() : session_(root(), actions_.call()) { settle(); }

    [[nodiscard]] StudioSession& session() { return session_; }

    // The poster's photos, then these uploads, each with a thumbnail unless told otherwise; `used` go
    // on the first tiles, before the poster's photos. The session reads the documents again.
    void setUploads(const std::vector<JSON>& uploads, const std::vector<std::string>& used = {}, bool thumbnails = true)
    {
        const auto listed = arrayMember(manifest(), "photos");
        JSON::Array photos(listed.begin(), listed.end());
        std::int64_t colour = 0;
        std::filesystem::create_directories(store().data() / "thumbs");
        for (const JSON& record : uploads) {
            photos.push_back(record);
            if (const auto id = stringMember(record, "id"); thumbnails && id && !id->empty())
                writeJpeg(store().data() / "thumbs" / (*id + ".jpg"), ProjectFixture::photoImage(colour++, 220, 147));
        }
        setPhotos(std::move(photos));
        std::vector<std::string> tiles = used;
        for (const std::string& id : photoIDs())
            tiles.push_back(id);
        setTiles(tiles);
        session_.reload();
    }

    // data/videos/catalog.json; the session reads it again.
    void setVideos(const JSON::Array& records)
    {
        std::filesystem::create_directories(store().data() / "videos");
        JSON(records).writePythonFile(store().data() / "videos" / "catalog.json");
        session_.reload();
    }

private:
    FakeActions actions_;
    StudioSession session_;
};

// A JPEG of its own picture.
inline std::filesystem::path writePhoto(const std::filesystem::path& path, std::int64_t key)
{
    std::filesystem::create_directories(path.parent_path());
    writeJpeg(path, sceneImage(key, 120, 90));
    return path;
}

// The file names of the uploads of a bucket, in order.
inline QStringList uploadNames(const StudioSession& session, const std::string& bucket)
{
    QStringList names;
    for (const JSON& photo : session.uploads(bucket))
        names << QString::fromStdString(stringMember(photo, "filename").value_or(""));
    return names;
}

// While it lives, a text holds an iCloud link when it has a word that starts with one of the service's
// two link addresses (the reader's own rules come with it).
class StandInLinkFinder {
public:
    StandInLinkFinder()
    {
        ICloudLinkText::finder() = [](const QString& text) {
            return text.contains(QStringLiteral("https://www.icloud.com/sharedalbum/")) ||
                   text.contains(QStringLiteral("https://share.icloud.com/photos/"));
        };
    }
    ~StandInLinkFinder() { ICloudLinkText::finder() = {}; }
    StandInLinkFinder(const StandInLinkFinder&) = delete;
    StandInLinkFinder& operator=(const StandInLinkFinder&) = delete;
};

// The studio's look for a picture: the language, the appearance, and the palette the application sets.
inline void useLook(const char* language, bool dark)
{
    installInterfaceLanguage(QString::fromLatin1(language));
    Appearance::shared().setOverride(dark);
    installStudioPalette();
}

inline QString lookSuffix(const char* language, bool dark)
{
    return QStringLiteral("-%1-%2").arg(QLatin1String(language), dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

}  // namespace rirazovar::testing
