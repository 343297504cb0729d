#include "app/shows/show_package_saving.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <system_error>
#include <vector>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/failure_text.h"
#include "app/base/gui_thread.h"
#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/base/reveal_in_file_manager.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "engine/shows/show_package.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// The player program inside its folder.
constexpr const char* playerProgram = "ruvu-verero";

bool holdsPlayer(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(folder / playerProgram, error);
}

// A save dialog that takes an existing show package as the file it names: the package is a folder,
// which a file dialog would otherwise open.
class PackageSaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && ShowPackage::isPackage(fs::path(files.first().toStdString()))) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

}  // namespace

ShowPackageSaving ShowPackageSaving::standard()
{
    ShowPackageSaving saving;
    saving.ask = &askForShowPackage;
    saving.copyPlayer = [](const fs::path& player, const fs::path& target) {
        fs::copy(player, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    };
    saving.reveal = [](const fs::path& package) { revealInFileManager(package); };
    saving.contents = bundleContentsURL();
    saving.library = PhotosAccess::shared().library();
    saving.version = QStringLiteral(RIRAZOVAR_VERSION);
    return saving;
}

std::optional<ShowPackageSaving::Choice> askForShowPackage(QWidget* parent, const QString& suggestedName)
{
    PackageSaveDialog dialog(parent, ui::localized("Export for the Ruvu Verero…"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(qtext(ShowPackage::fileExtension));
    dialog.selectFile(suggestedName);

    auto* message = new QLabel(
        ui::localized("The show and its photos are saved together in one folder. The Ruvu Verero plays it."), &dialog);
    message->setWordWrap(true);
    auto* player = new QCheckBox(ui::localized("Put the Rirazovar Ruvu Verero next to it"), &dialog);
    player->setObjectName(QStringLiteral("withPlayer"));
    player->setChecked(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(message, row, 0, 1, grid->columnCount());
        grid->addWidget(player, row + 1, 0, 1, grid->columnCount());
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ShowPackageSaving::Choice{fs::path(dialog.selectedFiles().first().toStdString()), player->isChecked()};
}

QString showPackageMaker(const QString& version)
{
    return QStringLiteral("Rirazovar ") + (version.isEmpty() ? QStringLiteral("?") : version);
}

void saveShowPackage(StudioSession& session, const ShowPackageSaving& saving)
{
    const QString suggested = session.posterSlug() + QStringLiteral(" show.") + qtext(ShowPackage::fileExtension);
    const auto choice = saving.ask ? saving.ask(QApplication::activeWindow(), suggested) : std::nullopt;
    if (!choice || choice->destination.empty())
        return;

    session.setJob({true, ui::localized("Preparing the show package…"), std::nullopt, std::nullopt});
    (void)QtConcurrent::run([store = session.store(), saving, choice = *choice, session = QPointer(&session)] {
        ShowPackageResult result;
        try {
            result.info = ShowPackage::exportPackage(
                store, saving.library, showPackageMaker(saving.version).toStdString(), choice.destination,
                saving.contents / "Resources/app/assets",
                [session](std::int64_t done, std::int64_t total) { showPackageProgress(done, total, session); });
            // Off the GUI thread too: the player is a folder of programs and resources.
            result.playerCopied = choice.withPlayer && copyPlayerBeside(choice.destination, saving);
        } catch (...) {
            result.error = failureText(std::current_exception(), ui::localized("The show package could not be made."));
        }
        onGuiThread(session, [result, destination = choice.destination, saving](StudioSession& session) {
            finishShowPackage(result, session, destination, saving);
        });
    });
}

void showPackageProgress(std::int64_t done, std::int64_t total, QPointer<StudioSession> session)
{
    if (done % 10 != 0 && done != total)
        return;
    onGuiThread(std::move(session), [done, total](StudioSession& session) {
        session.setJob({true,
                        ui::localizedCount("Preparing the show package · %lld of %lld photos",
                                           static_cast<double>(total), {QString::number(done), QString::number(total)}),
                        std::nullopt, std::nullopt});
    });
}

std::optional<fs::path> playerAppInBundle(const fs::path& contents)
{
    std::error_code error;
    std::vector<fs::path> folders;
    for (fs::directory_iterator entry(contents / "SharedSupport", error), end; !error && entry != end;
         entry.increment(error))
        folders.push_back(entry->path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders)
        if (holdsPlayer(folder))
            return folder;
    return std::nullopt;
}

bool copyPlayerBeside(const fs::path& destination, const ShowPackageSaving& saving)
{
    const auto player = playerAppInBundle(saving.contents);
    if (!player || !saving.copyPlayer)
        return false;
    const fs::path target = destination.parent_path() / player->filename();
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error))) {
        // Only an earlier copy of the player goes; anything else of that name stays, and no copy is made.
        if (fs::is_symlink(fs::symlink_status(target, error)) || !holdsPlayer(target))
            return false;
        fs::remove_all(target, error);
    }
    try {
        saving.copyPlayer(*player, target);
    } catch (const std::exception&) {
        // The package is saved all the same; the notice then leaves the player out.
        return false;
    }
    return true;
}

void finishShowPackage(const ShowPackageResult& result, StudioSession& session, const fs::path& destination,
                       const ShowPackageSaving& saving)
{
    session.setJob({false, ui::localized("Ready"), std::nullopt, std::nullopt});
    if (!result.info) {
        session.setNotice(StudioSession::Notice{
            ui::localized("The show package could not be made: %@", {result.error}), true});
        session.setNoticeUndoable(false);
        return;
    }
    const std::int64_t memories = integerMember(*result.info, "memories").value_or(0);
    const std::int64_t skipped = integerMember(*result.info, "skipped").value_or(0);
    QString text = result.playerCopied
                       ? ui::localizedCount("Show package saved: %lld memories, with the Ruvu Verero beside it.",
                                            static_cast<double>(memories), {QString::number(memories)})
                       : ui::localizedCount("Show package saved: %lld memories.", static_cast<double>(memories),
                                            {QString::number(memories)});
    if (skipped > 0)
        text += QStringLiteral(" ") + ui::localizedCount("%lld unreadable photos were left out.",
                                                         static_cast<double>(skipped), {QString::number(skipped)});
    session.setNotice(StudioSession::Notice{text, skipped > 0});
    session.setNoticeUndoable(false);
    if (saving.reveal)
        saving.reveal(destination);
}

}  // namespace rirazovar
