// Saving a copy of an output file where the user chooses.
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <system_error>

#include "app/base/localized.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/core/random_key.h"

namespace rirazovar {

using session::failureOf;
using session::inBackground;
using session::onGuiThread;

namespace {

// Copies the file to the destination without ever removing what is there first: the bytes go to a new
// hidden file beside the destination, which is then renamed over it. On failure that file goes and the
// destination stays as it was; a folder at the destination is never replaced. Runs off the GUI thread.
std::optional<QString> saveCopy(const std::filesystem::path& source, const std::filesystem::path& destination)
{
    std::filesystem::path sibling;
    std::error_code error;
    if (auto failure = failureOf([&] {
            std::string name = ".";
            name.append(destination.filename().string()).append(".").append(randomHex(6)).append(".partial");
            sibling = destination.parent_path() / name;
        }))
        return failure;
    // A new name: copy_file refuses to write over a file that happens to be there.
    if (std::filesystem::copy_file(source, sibling, std::filesystem::copy_options::none, error))
        std::filesystem::rename(sibling, destination, error);
    if (!error)
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::remove(sibling, ignored);
    return ui::localized("The file “%@” could not be saved.", {QString::fromStdString(destination.filename().string())}) +
           ' ' + QString::fromStdString(error.message());
}

}  // namespace

StudioSession::SavePanel StudioSession::fileSavePanel()
{
    return [](const QString& suggestedName, std::function<void(std::optional<std::filesystem::path>)> answer) {
        auto* dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(suggestedName);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& file) {
            answer(file.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(file.toStdString()));
        });
        QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
        // Over its window without blocking: the answer comes when the dialog closes.
        dialog->open();
    };
}

void StudioSession::download(const std::optional<std::filesystem::path>& file, const QString& suggestedName)
{
    std::error_code ignored;
    if (!file || !std::filesystem::exists(*file, ignored)) {
        setNotice(Notice{ui::localized("That file is not ready yet."), true});
        return;
    }
    QPointer<StudioSession> self(this);
    savePanel(suggestedName, [self, source = *file](std::optional<std::filesystem::path> destination) {
        if (!destination || destination->empty())
            return;
        inBackground([self, source, destination = *destination] {
            const auto failure = saveCopy(source, destination);
            // A saved copy shows nothing: the user chose where it went.
            if (!failure)
                return;
            onGuiThread([self, failure] {
                if (!self)
                    return;
                self->setNotice(Notice{*failure, true});
            });
        });
    });
}

}  // namespace rirazovar
