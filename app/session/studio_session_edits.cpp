// The session's one edit entry, the end of an action, and the design ideas.
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "app/base/localized.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "engine/print/print_worker.h"
#include "engine/print/printer_pdf_export.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

using session::failureOf;
using session::inBackground;
using session::onGuiThread;
using session::ProjectReading;

StudioSession::ActionCall StudioSession::studioActionsCall()
{
    return [](const ActionRequest& request, const StudioActions::Progress& progress) {
        StudioActions actions(request.store, request.assets, request.assets / "color" / "ISOcoated_v2_eci.icc");
        actions.progress = progress;
        // "export-pdf" writes the printer PDF of the current composition.
        actions.exporter = PrinterPDF::exportCurrent;
        actions.run(request.action, request.payload);
    };
}

bool StudioSession::printJobBusy(const std::optional<JSON>& printJob)
{
    if (!printJob)
        return false;
    const auto status = stringMember(*printJob, "status");
    if (!status)
        return false;
    for (const std::string_view busy : {"queued", "preparing", "waiting", "rendering", "pausing"})
        if (*status == busy)
            return true;
    return false;
}

bool StudioSession::canEdit() const { return !job_.busy && !printJobBusy(printJob_); }

void StudioSession::run(const QString& action, const JSON& payload, ActionCompletion completion)
{
    // One action at a time: the busy job is the only guard against two edits of the project at once.
    if (job_.busy) {
        if (completion)
            completion(false);
        return;
    }
    if (printJobBusy(printJob_)) {
        setNotice(Notice{ui::localized("Pause the print worker to edit the mosaic."), true});
        if (completion)
            completion(false);
        return;
    }
    const QString message =
        action == QLatin1String("export-pdf") ? ui::localized("Exporting printer PDF…") : ui::localized("Working…");
    setJob(Job{true, message, std::nullopt, action});

    QPointer<StudioSession> self(this);
    // Each progress text reaches the GUI thread by itself and changes only the job's message.
    StudioActions::Progress progress = [self](const std::string& text) {
        onGuiThread([self, message = QString::fromStdString(text)] {
            if (!self)
                return;
            Job job = self->job();
            job.message = message;
            self->setJob(std::move(job));
        });
    };
    inBackground([call = runAction, request = ActionRequest{store_, assets_, action.toStdString(), payload},
                  progress = std::move(progress), self, action, completion = std::move(completion), shown = shownDocuments(),
                  worker = printWorker_] {
        const auto error = failureOf([&] { call(request, progress); });
        // An edit that brings the printed poster back (an undo, a saved composition restored) makes a
        // layout of its own without the print: it is given the print before the documents are read.
        // A layout that cannot be given it here stays without, and the print's next start (Prepare,
        // a delivery) gives it or tells why not.
        bool printGiven = false;
        if (worker)
            static_cast<void>(failureOf([&] { printGiven = worker->attachPrint(); }));
        // The documents the action left are read and compared with those shown here, off the GUI thread,
        // which then takes in only what changed.
        auto documents = std::make_shared<ProjectReading>(ProjectReading::read(request.store, shown));
        onGuiThread([self, action, error, completion, documents, printGiven] {
            if (self)
                self->finishAction(action, error, std::move(*documents));
            // Paid orders waiting for the print get it now.
            if (self && printGiven)
                self->refreshPrintOrders();
            // The caller hears of the end also when the session is gone.
            if (completion)
                completion(!error);
        });
    });
}

void StudioSession::finishAction(const QString& action, const std::optional<QString>& error,
                                 ProjectReading documents)
{
    setJob(Job{false, error ? ui::localized("Could not finish") : ui::localized("Saved"), error, std::nullopt});
    publishReading(std::move(documents));
    if (error) {
        setNotice(Notice{friendlyLoadError(*error), true});
    } else if (const JSON* limited = layout_.find("source_limited");
               action == QLatin1String("recalculate") && limited != nullptr && *limited == JSON(true)) {
        setNotice(Notice{ui::localized("Every photo of %@ is in.", {displayName()}) + ' ' +
                             ui::localized("Add more photos (Photo collection) for a fuller mosaic."),
                         false});
    } else {
        setNotice(Notice{ui::localized("Saved"), false});
    }
    if (!pendingRemoval_.empty()) {
        // The removals that waited for this action go out once its caller has heard of its end.
        onGuiThread([self = QPointer<StudioSession>(this)] {
            if (self)
                self->flushPendingRemovals();
        });
    }
}

// --- The design ideas ---

void StudioSession::openDesignChoice()
{
    if (designChoice_ || loadError_)
        return;
    const auto choice = DesignChoice::make();
    setDesignChoice(choice);
    DesignPreviews previews(store_, assets_);
    const std::string paper = stringMember(layout_, "paper").value_or("A2");
    const auto portrait = Engine::paperMillimetres(paper, true);
    const auto landscape = Engine::paperMillimetres(paper, false);
    if (portrait && landscape)
        choice->setAspect({portrait->width / portrait->height, landscape->width / landscape->height});
    // The task holds the choice until it ends, also when the ideas close before.
    inBackground([choice, previews = std::move(previews), layout = layout_, manifest = manifest_, settings = settings_] {
        choice->load(previews, layout, manifest, settings);
    });
}

void StudioSession::applyDesignChoice()
{
    const auto choice = designChoice_;
    if (!choice || choice->applying())
        return;
    const auto design = choice->selectedDesign();
    if (!design)
        return;
    if (choice->current() && *choice->current() == choice->selected()) {
        // The poster shows this design already.
        setDesignChoice(nullptr);
        return;
    }
    choice->setApplying(true);
    QPointer<StudioSession> self(this);
    run(QStringLiteral("design"), design->json(), [self, weak = std::weak_ptr<DesignChoice>(choice)](bool succeeded) {
        const auto choice = weak.lock();
        // Ideas closed or opened anew meanwhile are no longer this apply's to close.
        if (!self || !choice || self->designChoice_ != choice)
            return;
        if (succeeded)
            self->setDesignChoice(nullptr);
        else
            choice->setApplying(false);
    });
}

QFuture<void> StudioSession::loadSuggestedGrounds()
{
    QPointer<StudioSession> self(this);
    return QtConcurrent::run([previews = DesignPreviews(store_, assets_), layout = layout_, manifest = manifest_,
                              settings = settings_]() -> SuggestedGrounds {
               try {
                   return DesignProfiles::suggestedGrounds(previews.designs(layout, manifest, settings));
               } catch (const std::exception&) {
                   // Suggestions are a refresh in the background: without designs there are none.
                   return {};
               }
           })
        .then(QCoreApplication::instance(), [self](SuggestedGrounds grounds) {
            if (self)
                self->setSuggestedGrounds(std::move(grounds));
        });
}

}  // namespace rirazovar
