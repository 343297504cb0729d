#pragma once
// The iCloud import sheet's state and work: the link field's text, the album of the last look-up, the
// error in red, a look-up running, the download's progress. A look-up and every file's download run off
// the GUI thread and come back by queued calls. The download takes the album's photos (up to 50 MiB)
// and videos (up to 2 GiB), four at a time, into a folder "icloud-" + UUID in the user's private
// temporary folder, one numbered folder per item, and hands the files to the session's file import with
// their capture dates, as photos from others; the import removes the folder when it is done.
//
// Lives on the GUI thread. A download outlives the model: once the sheet has gone it still ends as it
// would have (only cancel() stops it), removing its folder or importing its files.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/sharing/icloud_links.h"

namespace rirazovar {

class StudioSession;

class ICloudImportModel : public QObject {
    Q_OBJECT
public:
    // Files done (downloaded or failed) of those wanted.
    struct Progress {
        std::int64_t done = 0;
        std::int64_t total = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    // The album's summary as the card shows it.
    struct Card {
        QString title;                    // the album's, or "iCloud link" / "Shared album"
        std::optional<QString> sharedBy;  // "Shared by Ann Lee"
        QString counts;                   // "120 photos · 3 videos · 1.2 GB"
        QString note;                     // what the files are, and how long the link works
        friend bool operator==(const Card&, const Card&) = default;
    };

    // Files larger than these are left out before the download, and a download that passes its limit
    // fails (the announced size may be 0 or wrong).
    static constexpr std::int64_t largestPhoto = 52428800;    // 50 MiB
    static constexpr std::int64_t largestVideo = 2147483648;  // 2 GiB
    static constexpr int concurrentDownloads = 4;

    // What makes the client of look-ups and downloads: the service's own by default; tests point it at
    // the loopback server. Its hosts also give the link forms the sheet names.
    using LinksFactory = std::function<ICloudLinks()>;
    [[nodiscard]] static LinksFactory& linksFactory();
    // True when the text holds a link the sheet can look up (ICloudLink::find with the factory's hosts).
    [[nodiscard]] static bool holdsLink(const QString& text);

    ICloudImportModel(StudioSession& session, const QString& text, QObject* parent = nullptr);
    ~ICloudImportModel() override;

    // None once the project has closed.
    [[nodiscard]] StudioSession* session() const;
    [[nodiscard]] const QString& text() const { return text_; }
    void setText(const QString& text);
    [[nodiscard]] std::optional<ICloudLink> link() const;
    [[nodiscard]] const std::optional<ICloudAlbum>& album() const { return album_; }
    [[nodiscard]] const std::optional<QString>& error() const { return error_; }
    [[nodiscard]] bool loading() const { return loading_; }
    [[nodiscard]] const std::optional<Progress>& progress() const { return progress_; }
    [[nodiscard]] bool downloading() const { return download_ != nullptr; }

    // The link field's prompt: an example shared album address ending in an ellipsis.
    [[nodiscard]] QString examplePrompt() const;
    // Under a text without a link (none for an empty text): what an iCloud link starts with.
    [[nodiscard]] std::optional<QString> notALinkMessage() const;
    [[nodiscard]] bool canLookUp() const;
    [[nodiscard]] bool canAdd() const;
    // "Add 12 files" for the album's items (those left out for their size included), else "Add".
    [[nodiscard]] QString addTitle() const;
    [[nodiscard]] std::optional<Card> card() const;
    // "Downloading 3 of 10…" while a download runs.
    [[nodiscard]] std::optional<QString> progressText() const;

    // The sheet has been shown: looks the text's link up unless an album is shown.
    void appear();
    // Looks the text's link up, one look-up at a time; an empty album is shown with its error.
    void lookUp();
    // Downloads the shown album's items and imports them; the sheet closes when the import starts.
    void startDownload();
    // Stops the download (its folder goes once its last file has ended) and closes the sheet.
    void cancel();

signals:
    void changed();
    // The sheet closes.
    void dismissed();

private:
    class Download;
    friend class Download;

    void setProgress(std::optional<Progress> progress);
    // Closes the sheet, once.
    void dismiss();
    void downloadEnded(const std::optional<QString>& error);

    QPointer<StudioSession> session_;
    ICloudLinks links_;
    QString text_;
    std::optional<ICloudAlbum> album_;
    std::optional<QString> error_;
    bool loading_ = false;
    std::optional<Progress> progress_;
    std::shared_ptr<Download> download_;
    bool dismissed_ = false;
};

}  // namespace rirazovar
