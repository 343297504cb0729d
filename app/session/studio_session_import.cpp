// Files from outside the Photos library: what the user drops or chooses, a photo for one tile, and what
// the friends' features downloaded. One run per import, off the GUI thread, one file after another,
// each under the project's lock; the session hears of each file and of the end on the GUI thread.
#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <system_error>

#include "app/base/failure_text.h"
#include "app/base/localized.h"
#include "app/session/photo_documents.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/project_lock.h"
#include "engine/core/utf8.h"
#include "engine/selection/byte_reader.h"
#include "engine/selection/uploads.h"
#include "engine/selection/videos.h"

namespace rirazovar {

using session::inBackground;
using session::layoutIDText;
using session::onGuiThread;
using session::ProjectReading;

namespace {

namespace fs = std::filesystem;

// A file the session itself turns away, with the reason the user reads.
struct Refusal {
    QString reason;
};

// What one run has done so far.
struct Tally {
    QStringList photos;
    QStringList videos;
    QStringList duplicates;
    QStringList failures;  // "name: reason"
    std::vector<fs::path> processed;
    std::optional<std::string> firstPhotoID;
};

QString nameOf(const fs::path& file) { return QString::fromStdString(file.filename().string()); }

// The extension in lower case, without its dot: "mov" for "CLIP.MOV".
std::string lowerExtension(const fs::path& file)
{
    const std::string extension = file.extension().string();
    return UTF8::asciiLowercased(std::string_view(extension).substr(extension.empty() ? 0 : 1));
}

std::optional<std::string> entryFor(const std::map<fs::path, std::string>& entries, const fs::path& file)
{
    const auto found = entries.find(file);
    return found != entries.end() ? std::optional(found->second) : std::nullopt;
}

bool isDuplicate(const JSON& record)
{
    const JSON* duplicate = record.find("duplicate");
    return duplicate != nullptr && *duplicate == JSON(true);
}

// Imports one file into the project, or throws: a Refusal, the engine's errors, the file system's.
void importOne(const StudioSession::ImportRun& run, const fs::path& file, Tally& tally)
{
    const std::string filename = file.filename().string();
    if (run.videoExtensions.contains(lowerExtension(file))) {
        if (run.tile)
            throw Refusal{ui::localized("Videos cannot replace a mosaic photo.") + ' ' +
                          ui::localized("Add them with Choose files instead.")};
        const auto length = static_cast<std::int64_t>(fs::file_size(file));
        FileByteReader reader(file);
        try {
            reader.open();
        } catch (const fs::filesystem_error&) {
            throw Refusal{ui::localized("Could not read the file.")};
        }
        JSON record;
        {
            const ProjectLock lock = ProjectLock::acquire(run.store.root());
            record = Videos::importVideo(run.store, reader, length, filename);
        }
        (isDuplicate(record) ? tally.duplicates : tally.videos).append(nameOf(file));
        tally.processed.push_back(file);
        return;
    }

    // Anything else is an image. Its size is judged before a byte of it is read.
    if (fs::file_size(file) > Uploads::maxUploadBytes)
        throw Refusal{ui::localized("Larger than 50 MB.")};
    JSON record;
    {
        // The manifest is read under the lock that the import writes it under: an edit of the studio, a
        // second instance or an earlier import of the project can change it between two files.
        const ProjectLock lock = ProjectLock::acquire(run.store.root());
        JSON manifest = run.store.loadManifest();
        const std::vector<std::uint8_t> content = fileContents(file);
        record = Uploads::importImage(run.store, manifest, content, filename, false, entryFor(run.dates, file),
                                      entryFor(run.senders, file), !run.ownFiles);
    }
    (isDuplicate(record) ? tally.duplicates : tally.photos).append(nameOf(file));
    tally.processed.push_back(file);
    if (!tally.firstPhotoID)
        if (const JSON* id = record.find("id"); id != nullptr && id->asString())
            tally.firstPhotoID = id->asString();
}

// Why a file did not go in, none when it did: a refusal's reason, why the file system failed, any
// other failure as the user reads it.
template <typename Work>
std::optional<QString> fileFailure(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return std::nullopt;
    } catch (const Refusal& refusal) {
        return refusal.reason;
    } catch (const fs::filesystem_error& error) {
        return systemReason(error.code());
    } catch (...) {
        return failureText(std::current_exception(), ui::localized("Something went wrong."));
    }
}

QString summaryOf(const Tally& tally, const std::optional<QString>& note)
{
    const auto count = [](const QStringList& list) { return QString::number(list.size()); };
    QStringList sentences;
    if (!tally.photos.empty())
        sentences << ui::localizedCount("%lld photos saved in To review.", tally.photos.size(), {count(tally.photos)});
    if (!tally.videos.empty())
        sentences << ui::localizedCount("%lld videos saved for a future presentation.", tally.videos.size(), {count(tally.videos)});
    if (!tally.duplicates.empty())
        sentences << ui::localized("%lld already in the collection.", {count(tally.duplicates)});
    if (!tally.failures.empty())
        sentences << ui::localizedCount("%lld could not be added: %@", tally.failures.size(), {count(tally.failures), tally.failures.join("; ")});
    if (note)
        sentences << *note;
    return sentences.join(' ');
}

void removeFolder(const std::optional<fs::path>& folder)
{
    if (!folder)
        return;
    std::error_code ignored;  // what cannot be removed stays; the import itself is done
    fs::remove_all(*folder, ignored);
}

}  // namespace

const std::set<std::string>& StudioSession::videoExtensions()
{
    static const std::set<std::string> extensions{"mp4", "mov", "m4v", "webm", "mkv", "avi"};
    return extensions;
}

void StudioSession::importFiles(const std::vector<std::filesystem::path>& items, std::optional<std::int64_t> slot)
{
    if (!canEdit() || items.empty())
        return;
    setJob(Job{true, ui::localized("Adding files…"), std::nullopt, std::nullopt});
    ImportRun run{
        .items = items,
        .ownFiles = true,
        .cleanupFolder = std::nullopt,
        .session = this,
        .completion = {},
        .videoExtensions = videoExtensions(),
        .tile = slot,
        .store = store_,
        .dates = {},
        .senders = {},
        .note = std::nullopt,
    };
    inBackground([run = std::move(run), shown = shownDocuments()]() mutable { importFilesTask(std::move(run), std::move(shown)); });
}

void StudioSession::chooseFileForSelectedTile()
{
    if (!selectedSlot_)
        return;
    // The tile selected now, whatever the user selects while the dialog is open.
    const std::int64_t slot = *selectedSlot_;
    auto* dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // JPEG, PNG, HEIC, TIFF and WebP, in either case: some file choosers match patterns exactly. The
    // chooser names the kind, not its fourteen patterns, which no file-type list is wide enough for.
    dialog->setNameFilter(ui::localized("Photos") +
                          QStringLiteral(" (*.jpg *.jpeg *.png *.heic *.tif *.tiff *.webp "
                                         "*.JPG *.JPEG *.PNG *.HEIC *.TIF *.TIFF *.WEBP)"));
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // The message heads the dialog, in its own window and in the desktop's file chooser alike.
    dialog->setWindowTitle(ui::localized("Choose a photo to put in this tile.") + ' ' +
                           ui::localized("The original file is kept in the project."));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [self = QPointer<StudioSession>(this), slot](const QString& file) {
        if (file.isEmpty())
            return;
        onGuiThread([self, slot, path = std::filesystem::path(file.toStdString())] {
            if (self)
                self->importFiles({path}, slot);
        });
    });
    // Attached to no window and not modal: the studio stays usable while it is open.
    dialog->show();
}

void StudioSession::importFilesTask(ImportRun run, std::optional<session::ProjectDocuments> shown)
{
    const QPointer<StudioSession> session = run.session;
    const Uploads::Expansion expansion = Uploads::expand(run.items, run.ownFiles);
    const auto removeFolders = [&] {
        removeFolder(expansion.temporary);
        removeFolder(run.cleanupFolder);
    };

    if (expansion.files.size() > Uploads::maxFilesAtOnce) {
        removeFolders();
        onGuiThread([session, completion = run.completion] {
            if (session) {
                session->setJob(Job{false, ui::localized("Ready"), std::nullopt, std::nullopt});
                session->setNotice(Notice{ui::localizedCount("Please add up to %lld files at a time.", Uploads::maxFilesAtOnce,
                                                        {QString::number(Uploads::maxFilesAtOnce)}),
                                          true});
            }
            if (completion)
                completion({});
        });
        return;
    }

    Tally tally;
    const auto total = static_cast<qsizetype>(expansion.files.size());
    for (qsizetype at = 0; at < total; ++at) {
        const fs::path& file = expansion.files[static_cast<std::size_t>(at)];
        onGuiThread([session, position = at + 1, total, name = nameOf(file)] {
            if (session)
                session->setJob(Job{true,
                                    ui::localized("Adding %lld/%lld: %@", {QString::number(position), QString::number(total), name}),
                                    std::nullopt, std::nullopt});
        });
        if (const auto failure = fileFailure([&] { importOne(run, file, tally); }))
            tally.failures << nameOf(file) + QStringLiteral(": ") + *failure;
    }

    // Why an archive was not unpacked whole comes after what the run itself has to say.
    std::optional<QString> note = run.note;
    if (expansion.unpackingStopped) {
        const QString stopped = QString::fromStdString(*expansion.unpackingStopped);
        note = note ? *note + ' ' + stopped : stopped;
    }
    const QString summary = summaryOf(tally, note);
    const bool isError = !tally.failures.empty() || note.has_value();
    // Whatever was unpacked or fetched for the run is gone before the run tells its end: whoever waits
    // for that end (the next pass of a friend's link among them) finds no leftovers.
    removeFolders();
    onGuiThread([session, completion = run.completion, processed = tally.processed, tile = run.tile,
                 firstPhotoID = tally.firstPhotoID, summary, isError,
                 documents = std::make_shared<ProjectReading>(ProjectReading::read(run.store, shown))] {
        if (completion)
            completion(processed);
        if (!session)
            return;
        session->setJob(Job{false, ui::localized("Ready"), std::nullopt, std::nullopt});
        // Read on the import's thread, as an edit's documents are.
        session->publishReading(std::move(*documents));
        if (tile && firstPhotoID) {
            if (session->slot(*firstPhotoID)) {
                session->setNotice(Notice{ui::localized("That photo is already in the mosaic.") + ' ' +
                                              ui::localized("It has not been duplicated."),
                                          true});
            } else {
                // The swap's own end says what happened.
                session->clearSelection();
                session->swapPhoto(*firstPhotoID, *tile, layoutIDText(session->layout()));
            }
            return;
        }
        session->setNotice(Notice{summary.isEmpty() ? ui::localized("Nothing was added.") : summary, isError});
        if (!tile)
            session->setRequestedTab(QStringLiteral("uploads"));
    });
}

}  // namespace rirazovar
