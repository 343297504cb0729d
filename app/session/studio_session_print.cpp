// The session's print job: its worker made and wired as the project opens, the start, the user's
// commands, the worker's reports, the computer kept awake while it works, and the printer PDF saved.
#include <QPointer>
#include <mutex>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/base/studio_prefs.h"
#include "app/session/print_orders.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/composition/renderer.h"
#include "engine/core/json_members.h"
#include "engine/print/original_exporter.h"
#include "engine/print/print_preparation.h"
#include "engine/print/print_worker.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

using session::failureOf;
using session::inBackground;
using session::onGuiThread;

namespace {

// The print panel's folded state, which the panel remembers.
const QString workerCollapsedPref = QStringLiteral("studio.workerCollapsed");

bool hasStatus(const std::optional<JSON>& state, std::string_view status)
{
    return state && stringMember(*state, "status") == status;
}

// Copies originals out of the Photos library folder the project's manifest names ("library"). The
// folder is looked up at the first export rather than as the project opens: a manifest that could not
// be read then may be readable by the time the job needs an original.
class ManifestLibraryExporter final : public OriginalExporter {
public:
    explicit ManifestLibraryExporter(ProjectStore store) : store_(std::move(store)) {}

    [[nodiscard]] std::vector<std::filesystem::path> exportOriginal(const std::string& uuid,
                                                                    const std::filesystem::path& into,
                                                                    const Tick& tick) const override
    {
        return LibraryFileExporter(library()).exportOriginal(uuid, into, tick);
    }

private:
    [[nodiscard]] std::filesystem::path library() const
    {
        const std::lock_guard guard(mutex_);
        if (!library_) {
            // Without a manifest or a library in it, the exporter reports the library as unreadable.
            std::string named;
            try {
                named = stringMember(store_.rawManifest(), "library").value_or("");
            } catch (const std::exception&) {
                return {};
            }
            library_ = named;
        }
        return *library_;
    }

    ProjectStore store_;
    mutable std::mutex mutex_;
    mutable std::optional<std::filesystem::path> library_;
};

}  // namespace

// --- The worker ---

StudioSession::PrintWorkerFactory StudioSession::projectPrintWorker()
{
    return [](const ProjectStore& store, const std::filesystem::path& assets) {
        const PrintPreparation preparation(store.data(), std::make_shared<ManifestLibraryExporter>(store));
        return PrintWorker::create(
            store.data(), store.output(),
            [preparation](const JSON& photo, const JSON& layout, const OriginalExporter::Tick& tick) {
                return preparation.prepare(photo, layout, tick);
            },
            printRender(store, assets), [store] { return JSON::parseFile(store.output() / "current.json"); });
    };
}

StudioSession::PrintRender StudioSession::printRender(const ProjectStore& store, const std::filesystem::path& assets)
{
    return [store, assets](const JSON& manifest, const JSON& layout, const std::string& run) {
        Renderer::Options options = Renderer::Options::reproducing(layout, run, true);
        // An edit may be published while the print renders: a print that made itself current would put
        // the poster it was made of back over that edit. The worker makes it current under the
        // project's lock, and only while the project still shows that poster.
        options.publish = false;
        return Renderer::render(store, assets, manifest, options);
    };
}

StudioSession::PrintWorkerFactory& StudioSession::printWorkerFactory()
{
    static PrintWorkerFactory factory = projectPrintWorker();
    return factory;
}

void StudioSession::setUpPrintWorker()
{
    if (printWorker_ || !printWorkerFactory())
        return;
    printWorker_ = printWorkerFactory()(store_, assets_);
    if (!printWorker_)
        return;
    // Called on the worker's threads, sometimes while it holds its lock: the report only travels.
    printWorker_->setOnStatus([self = QPointer<StudioSession>(this)](const JSON& state) {
        onGuiThread([self, state] {
            if (self)
                self->receivePrintStatus(state);
        });
    });
    printWorker_->recover();
    setPrintJob(printWorker_->publicState());
    applyPrintActivityRule();
    // A project left with the printed poster current but without its print (as an undo left it before
    // the print was given back) gets it as it opens.
    attachFinishedPrint();
}

void StudioSession::attachFinishedPrint()
{
    if (!printWorker_ || !hasStatus(printJob_, "complete") || printJobOutOfDate())
        return;
    inBackground([self = QPointer<StudioSession>(this), worker = printWorker_] {
        bool given = false;
        auto failure = failureOf([&] { given = worker->attachPrint(); });
        onGuiThread([self, given, failure = std::move(failure)] {
            if (!self)
                return;
            if (failure) {
                self->setNotice(Notice{*failure, true});
                return;
            }
            if (!given)
                return;
            self->reload();
            self->refreshPrintOrders();
        });
    });
}

void StudioSession::stopPrintWork()
{
    printWorkStopped_ = true;
    if (printWorker_) {
        printWorker_->setOnStatus({});
        printWorker_->stop();
    }
    printActivity_.reset();
}

void StudioSession::applyPrintActivityRule()
{
    if (!printJobBusy(printJob_)) {
        printActivity_.reset();
        return;
    }
    if (printActivity_)
        return;
    if (const auto& inhibitor = SleepInhibitor::shared())
        printActivity_ = inhibitor->hold(ui::localized("Preparing the print"));
}

// --- Start, commands and reports ---

void StudioSession::prepareFullResolutionPrint()
{
    if (job_.busy || !printWorker_)
        return;
    std::optional<JSON> started;
    if (auto failure = failureOf([&] {
            const JSON manifest = store_.loadManifest();
            const JSON layout = JSON::parseFile(store_.output() / "current.json");
            started = printWorker_->start(manifest, layout);
        })) {
        setNotice(Notice{*failure, true});
        return;
    }
    setPrintJob(started);
    // The print of this composition is made already: the layout shown may only lack its name.
    attachFinishedPrint();
    // The desktop's notification server asks for no permission, so there is none to ask for before the
    // print is announced.
    applyPrintActivityRule();
    if (studioPrefFlag(workerCollapsedPref) && !hasStatus(printJob_, "complete")) {
        const std::string paper = stringMember(layout_, "paper").value_or("A2");
        setNotice(Notice{ui::localized("Preparing the %@ print.", {qtext(Engine::paperLabel(paper))}) + ' ' +
                             ui::localized("Follow it under Printing on the Fine-tune step."),
                         false});
    }
}

bool StudioSession::printJobOutOfDate() const
{
    if (!printJob_ || printJobBusy(printJob_))
        return false;
    const auto key = stringMember(*printJob_, "composition_key");
    return key && *key != layoutKey_;
}

void StudioSession::controlPrintWorker(std::string_view command)
{
    if (!printWorker_) {
        setPrintJob(std::nullopt);
        return;
    }
    std::optional<JSON> state;
    if (auto failure = failureOf([&] { state = printWorker_->control(command); })) {
        setNotice(Notice{*failure, true});
        return;
    }
    // The activity follows the worker's reports, not the command.
    setPrintJob(std::move(state));
}

void StudioSession::receivePrintStatus(const std::optional<JSON>& state)
{
    if (printWorkStopped_)
        return;
    const bool completion = hasStatus(state, "complete") && !hasStatus(printJob_, "complete");
    setPrintJob(state);
    applyPrintActivityRule();
    if (!completion)
        return;

    // The layout now names the new print file: unless the poster was changed while its print was made,
    // so that the print shows an earlier poster, which is no print for the user to download.
    reload();
    if (!printJobOutOfDate()) {
        // The paper as the layout stores it ("50x70"), as the worker's own messages name it.
        const std::string paper = stringMember(layout_, "paper").value_or("A2");
        setNotice(Notice{ui::localized("%@ print is ready to download.", {qtext(paper)}), false});
    }

    // A print meant for a print partner (an order waiting for its file), or one of an earlier poster, is
    // not the user's to download.
    bool forPartner = printJobOutOfDate();
    for (const JSON& order : readPrintOrders(store_.data())) {
        const JSON* sent = order.find("file_sent");
        if (!(sent != nullptr && *sent == JSON(true)) && order.find("pdf_profile") != nullptr)
            forPartner = true;
    }
    if (!forPartner && notify) {
        const QString name = qtext(stringMember(Engine::showTexts(settings_), "name").value_or(""));
        notify(MacNotifications::artworkReady(name, QString::fromStdString(project_.string())));
    }
    // Paid orders waiting for this print get it now.
    onGuiThread([self = QPointer<StudioSession>(this)] {
        if (self)
            self->refreshPrintOrders();
    });
}

StudioSession::Notify StudioSession::desktopNotifications()
{
    return [](const MacNotifications::Notice& notice) { MacNotifications::shared().post(notice); };
}

// --- The printer PDF ---

void StudioSession::downloadPrinterPDF()
{
    if (localURL(memberOrNull(layout_, "printer_pdf"))) {
        savePrinterPDF();
        return;
    }
    // The export records the new PDF in the layout; a failed one has shown its error already.
    run(QStringLiteral("export-pdf"), JSON::object(), [self = QPointer<StudioSession>(this)](bool succeeded) {
        if (succeeded && self)
            self->savePrinterPDF();
    });
}

void StudioSession::savePrinterPDF()
{
    const std::string paper = stringMember(layout_, "paper").value_or("A2");
    download(localURL(memberOrNull(layout_, "printer_pdf")),
             posterSlug() + '-' + qtext(paper) + QStringLiteral("-printer-300dpi.pdf"));
}

}  // namespace rirazovar
