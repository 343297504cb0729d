#include "app/friends/icloud_import_model.h"

#include <QDateTime>
#include <QLocale>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <variant>

#include "app/base/failure_text.h"
#include "app/base/gui_thread.h"
#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/friends/byte_count_text.h"
#include "app/ordering/purchases.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/photo_date_text.h"
#include "app/studio/error_text.h"
#include "engine/core/confined_path.h"
#include "engine/core/private_temporary.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// The downloads' own threads: a file may take minutes, and Qt's shared pool runs the session's work.
QThreadPool& downloadPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(ICloudImportModel::concurrentDownloads);
        return made;
    }();
    return *pool;
}

// A failure of a look-up as the user reads it: the engine's sentences as they are, a failed transfer
// in the words the order screens use.
QString lookUpFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError& error) {
        return ErrorText::friendly(QString::fromStdString(Purchases::TransportError::from(error, false).message));
    } catch (...) {
        return failureText(std::current_exception(), ui::localized("Something went wrong."));
    }
}

std::int64_t limitOf(const ICloudItem& item)
{
    return item.isVideo ? ICloudImportModel::largestVideo : ICloudImportModel::largestPhoto;
}

// An item's own folder: its place among the wanted items, in four digits or more.
std::string folderName(std::size_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, "%04zu", index);
    return name;
}

void removeFolder(const std::optional<fs::path>& folder)
{
    if (!folder)
        return;
    std::error_code ignored;  // what cannot be removed stays in the user's private folder
    fs::remove_all(*folder, ignored);
}

// A new folder "icloud-" + UUID in the private temporary folder; none when it cannot be made (every
// item then fails).
std::optional<fs::path> newDownloadFolder()
{
    try {
        const fs::path folder = privateTemporaryFolder() /
                                ("icloud-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all);
        return folder;
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

}  // namespace

// One download of an album's wanted items, at most four files at a time. Its steps run on the GUI
// thread; the files' transfers on the download pool. It keeps itself alive while files are running.
class ICloudImportModel::Download : public std::enable_shared_from_this<Download> {
public:
    Download(ICloudImportModel& model, std::vector<ICloudItem> wanted)
        : model_(&model), session_(model.session_), links_(model.links_), wanted_(std::move(wanted)),
          folder_(newDownloadFolder())
    {
    }

    void start() { startMore(); }
    void cancel() { cancelled_->store(true); }
    [[nodiscard]] bool isCancelled() const { return cancelled_->load(); }

private:
    // Fills the free places with the next items in album order; ends when nothing is left to wait for.
    void startMore()
    {
        while (!isCancelled() && running_ < concurrentDownloads && next_ < wanted_.size())
            launch(next_++);
        if (running_ == 0) {
            // Later, as a task that had nothing to do would end.
            session::onGuiThread([self = shared_from_this()] { self->end(); });
        }
    }

    void launch(std::size_t index)
    {
        ++running_;
        const ICloudItem item = wanted_[index];
        static_cast<void>(QtConcurrent::run(&downloadPool(), [self = shared_from_this(), item, index]() mutable {
            std::optional<fs::path> file = self->fetch(item, index);
            // The download is let go on the GUI thread only.
            session::onGuiThread([self = std::move(self), item, file = std::move(file)] { self->finished(item, file); });
        }));
    }

    // On a pool thread: the item's file in its own folder, or none when it failed.
    [[nodiscard]] std::optional<fs::path> fetch(const ICloudItem& item, std::size_t index) const
    {
        if (!folder_ || isCancelled())
            return std::nullopt;
        const fs::path itemFolder = *folder_ / folderName(index);
        std::error_code ignored;  // a folder that cannot be made fails its item below
        fs::create_directory(itemFolder, ignored);
        // The service's name once more through the gate for outside names.
        const auto destination = confinedPath(itemFolder, item.filename);
        if (!destination)
            return std::nullopt;
        try {
            links_.download(item.url, *destination, limitOf(item), cancelled_);
            return destination;
        } catch (...) {
            // The failure counts as one file that could not be downloaded; which one is not told.
            return std::nullopt;
        }
    }

    void finished(const ICloudItem& item, const std::optional<fs::path>& file)
    {
        --running_;
        if (file) {
            downloaded_.push_back(*file);
            if (item.date)
                dates_[*file] = *item.date;
        } else {
            ++failures_;
        }
        if (model_ && !isCancelled())
            model_->setProgress(Progress{static_cast<std::int64_t>(downloaded_.size()) + failures_,
                                         static_cast<std::int64_t>(wanted_.size())});
        if (running_ > 0 || (!isCancelled() && next_ < wanted_.size())) {
            startMore();
            return;
        }
        end();
    }

    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        if (isCancelled()) {
            removeFolder(folder_);
            return;
        }
        if (downloaded_.empty()) {
            removeFolder(folder_);
            tellModel(ui::localized("Nothing could be downloaded. Open the link in your browser, choose Download All, "
                                    "and drop the downloaded file here."));
            return;
        }
        // The project may have started other work while the files came in: they wait for no one.
        if (!session_ || !session_->canEdit()) {
            removeFolder(folder_);
            tellModel(ui::localized("Wait for the current operation, then add your photos."));
            return;
        }
        std::optional<QString> note;
        if (failures_ > 0)
            note = ui::localizedCount("%lld files could not be downloaded from iCloud.", failures_,
                                      {QString::number(failures_)});
        session_->setJob(StudioSession::Job{true, ui::localized("Adding files…"), std::nullopt, std::nullopt});
        StudioSession::ImportRun run{
            .items = downloaded_,
            .ownFiles = false,
            .cleanupFolder = folder_,
            .session = session_,
            .completion = {},
            .videoExtensions = StudioSession::videoExtensions(),
            .tile = std::nullopt,
            .store = session_->store(),
            .dates = dates_,
            .senders = {},
            .note = note,
        };
        session::inBackground([run = std::move(run)]() mutable { StudioSession::importFilesTask(std::move(run)); });
        tellModel(std::nullopt);
    }

    void tellModel(const std::optional<QString>& error)
    {
        if (model_)
            model_->downloadEnded(error);
    }

    QPointer<ICloudImportModel> model_;
    QPointer<StudioSession> session_;
    const ICloudLinks links_;
    const std::vector<ICloudItem> wanted_;
    const std::optional<fs::path> folder_;
    const std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::size_t next_ = 0;
    int running_ = 0;
    bool ended_ = false;
    std::vector<fs::path> downloaded_;  // in the order they finished
    std::map<fs::path, std::string> dates_;
    std::int64_t failures_ = 0;
};

ICloudImportModel::LinksFactory& ICloudImportModel::linksFactory()
{
    static LinksFactory factory = [] { return ICloudLinks(); };
    return factory;
}

bool ICloudImportModel::holdsLink(const QString& text)
{
    return ICloudLink::find(text.toStdString(), linksFactory()().hosts()).has_value();
}

ICloudImportModel::ICloudImportModel(StudioSession& session, const QString& text, QObject* parent)
    : QObject(parent), session_(&session), links_(linksFactory()()), text_(text)
{
    // Whether files may be added follows the session's work.
    connect(&session, &StudioSession::jobChanged, this, &ICloudImportModel::changed);
    connect(&session, &StudioSession::printJobChanged, this, &ICloudImportModel::changed);
}

ICloudImportModel::~ICloudImportModel() = default;

StudioSession* ICloudImportModel::session() const
{
    return session_.data();
}

void ICloudImportModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    emit changed();
}

std::optional<ICloudLink> ICloudImportModel::link() const
{
    return ICloudLink::find(text_.toStdString(), links_.hosts());
}

QString ICloudImportModel::examplePrompt() const
{
    return QStringLiteral("https://%1/#B0aGWZuqDGxkq1N…").arg(qtext(links_.hosts().sharedAlbumAddress()));
}

std::optional<QString> ICloudImportModel::notALinkMessage() const
{
    if (text_.isEmpty() || link())
        return std::nullopt;
    return ui::localized("This is not an iCloud link. An iCloud link starts with %@ or %@.",
                         {qtext(links_.hosts().sharedAlbumAddress()), qtext(links_.hosts().photosAddress())});
}

bool ICloudImportModel::canLookUp() const
{
    return link().has_value() && !loading_ && !progress_;
}

bool ICloudImportModel::canAdd() const
{
    return album_ && !album_->items.empty() && !progress_ && session_ && session_->canEdit();
}

QString ICloudImportModel::addTitle() const
{
    if (!album_)
        return ui::localized("Add");
    const auto count = static_cast<std::int64_t>(album_->items.size());
    return ui::localizedCount("Add %lld files", static_cast<double>(count), {QString::number(count)});
}

std::optional<ICloudImportModel::Card> ICloudImportModel::card() const
{
    if (!album_)
        return std::nullopt;
    const ICloudAlbum& album = *album_;
    Card card;
    if (!album.title.empty())
        card.title = qtext(album.title);
    else
        card.title = album.originals ? ui::localized("iCloud link") : ui::localized("Shared album");
    if (album.owner)
        card.sharedBy = ui::localized("Shared by %@", {qtext(*album.owner)});
    std::int64_t photos = 0;
    std::int64_t videos = 0;
    std::int64_t bytes = 0;
    for (const ICloudItem& item : album.items) {
        ++(item.isVideo ? videos : photos);
        bytes += item.bytes;
    }
    card.counts = ui::localizedCount("%lld photos", static_cast<double>(photos), {QString::number(photos)}) +
                  QStringLiteral(" · ") +
                  ui::localizedCount("%lld videos", static_cast<double>(videos), {QString::number(videos)}) +
                  QStringLiteral(" · ") + byteCountText(bytes, ByteCountStyle::file);
    if (!album.originals) {
        card.note = ui::localized("Shared Albums keep photos at up to 2048 pixels and videos at up to 720p: sharp "
                                  "enough for a mosaic tile.");
    } else if (album.expires) {
        // The day in the user's time zone.
        const QDate day = QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                             album.expires->time_since_epoch())
                                                             .count())
                              .date();
        const auto format = mediumDateFormat();
        const auto written = format ? mediumDateText(CalendarDay{day.year(), day.month(), day.day()}, *format)
                                    : std::nullopt;
        card.note = ui::localized("Original files. The link works until %@.",
                                  {written.value_or(QLocale().toString(day, QLocale::ShortFormat))});
    } else {
        card.note = ui::localized("Original files.");
    }
    return card;
}

std::optional<QString> ICloudImportModel::progressText() const
{
    if (!progress_)
        return std::nullopt;
    return ui::localized("Downloading %lld of %lld…", {QString::number(progress_->done), QString::number(progress_->total)});
}

void ICloudImportModel::appear()
{
    if (link() && !album_)
        lookUp();
}

void ICloudImportModel::lookUp()
{
    const auto found = link();
    if (!found || loading_ || progress_)
        return;
    loading_ = true;
    error_.reset();
    album_.reset();
    emit changed();
    // The link found now, whatever the field holds when the answer comes.
    static_cast<void>(QtConcurrent::run([links = links_, link = *found, self = QPointer<ICloudImportModel>(this)] {
        std::variant<ICloudAlbum, std::exception_ptr> outcome;
        try {
            outcome = links.album(link);
        } catch (...) {
            outcome = std::current_exception();
        }
        onGuiThread(self, [outcome = std::move(outcome)](ICloudImportModel& model) {
            if (const auto* album = std::get_if<ICloudAlbum>(&outcome)) {
                model.album_ = *album;
                if (album->items.empty())
                    model.error_ = ui::localized("This link has no photos or videos.");
            } else {
                model.error_ = lookUpFailure(std::get<std::exception_ptr>(outcome));
            }
            model.loading_ = false;
            emit model.changed();
        });
    }));
}

void ICloudImportModel::startDownload()
{
    if (!album_ || progress_)
        return;
    // Files over their limit are left out, unannounced.
    std::vector<ICloudItem> wanted;
    for (const ICloudItem& item : album_->items)
        if (item.bytes <= limitOf(item))
            wanted.push_back(item);
    progress_ = Progress{0, static_cast<std::int64_t>(wanted.size())};
    error_.reset();
    download_ = std::make_shared<Download>(*this, std::move(wanted));
    emit changed();
    download_->start();
}

void ICloudImportModel::cancel()
{
    if (download_)
        download_->cancel();
    dismiss();
}

void ICloudImportModel::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    emit dismissed();
}

void ICloudImportModel::setProgress(std::optional<Progress> progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    emit changed();
}

void ICloudImportModel::downloadEnded(const std::optional<QString>& error)
{
    download_.reset();
    if (!error) {
        // Handed to the import: the progress stays until the sheet has closed.
        dismiss();
        return;
    }
    progress_.reset();
    error_ = error;
    emit changed();
}

}  // namespace rirazovar
