// The application model's new project: the maker handed the chosen subject, the subject's photos
// gathered into a folder of their own while the maker asks, the progress shown on the building screen,
// and the last step that writes the maker's choices, renders the first poster and opens the project.
#include <QPointer>
#include <QThread>
#include <mutex>
#include <system_error>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/maker/maker_model.h"
#include "app/session/session_tasks.h"
#include "app/shell/new_project.h"
#include "app/shell/studio_model.h"

namespace rirazovar {

namespace {

// Final builds run one at a time: a build the user went back from may still write into the folder
// that the next build of the same gathering renders into, or that a dropped gathering removes.
std::mutex& finalBuilds()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

void StudioModel::prepareMaker(const ChosenSubject& subject)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (maker_ != nullptr)
        maker_->update(subject);
    else
        setMaker(makeMaker(subject, this));
    if (maker_ == nullptr)
        return;
    maker_->go(MakerStep::occasion);
    startGathering(*maker_);
}

void StudioModel::setMaker(MakerModel* maker)
{
    MakerModel* previous = maker_;
    if (previous == maker)
        return;
    maker_ = maker;
    if (maker != nullptr) {
        // What the maker asks of the application model. A maker let go asks nothing more.
        connect(maker, &MakerModel::gatheringRequested, this, [this, maker] {
            if (maker_ == maker)
                startGathering(*maker);
        });
        connect(maker, &MakerModel::subjectChooserRequested, this, [this, maker] {
            if (maker_ == maker)
                setFirstRunStep(FirstRunStep::people());
        });
        connect(maker, &MakerModel::finishRequested, this, [this, maker] {
            if (maker_ == maker)
                finishMaker();
        });
    }
    emit makerChanged();
    // Views still showing the old maker while they follow the change find it alive.
    if (previous != nullptr)
        previous->deleteLater();
}

void StudioModel::startGathering(MakerModel& maker)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const ChosenSubject subject = maker.subject();
    const MakerChoices choices = maker.choices();
    const auto photoYear = gatheringPhotoYear(choices);
    const std::int64_t limit = choices.gatherLimit();
    // A gathering of the same photos that gathers enough serves, running or done; so does one that found
    // fewer photos than its limit, which holds every photo there is.
    if (gathering_ && gathering_->subject == subject && gathering_->photoYear == photoYear &&
        (gathering_->limit >= limit || (gathering_->found && *gathering_->found < gathering_->limit)))
        return;
    dropGathering();

    const auto folder = makeNewProjectFolder(projectsFolder(), newProjectFolderName(subject.name, clock()));
    buildFolder_ = folder;
    const std::int64_t run = ++gatheringRun_;
    BuildProgress progress;
    progress.stage = ui::localized("Starting…");
    setBuild(std::move(progress));
    setBuildError(std::nullopt);
    setGathering(Gathering{folder, subject, photoYear, limit, false, std::nullopt});

    const auto request = gatheringRequest(GatheringPlan{folder, photosAccess().library(), appResourcesFolder() / "assets",
                                                        subject, choices, limit, photoYear});
    QPointer<StudioModel> self(this);
    GatheringReader::Receiver receiver{
        [self, run, folder](const GatheringReader::Delivery& delivery) {
            if (self)
                self->handleGatheringEvent(delivery, run, folder);
        },
        [self, run, folder](const GatheringReader::End& end) {
            if (self)
                self->gatheringEnded(end, run, folder);
        },
    };
    const auto reader = GatheringReader::start(projectBuilder, request, clock, std::move(receiver));
    buildTask_ = BuildTask{[reader] { reader->cancel(); }};
}

bool StudioModel::isCurrentGathering(std::int64_t run) const { return buildFolder_ && run == gatheringRun_; }

void StudioModel::handleGatheringEvent(const GatheringReader::Delivery& delivery, std::int64_t run,
                                       const std::filesystem::path& folder)
{
    if (!isCurrentGathering(run) || buildFolder_ != folder)
        return;
    BuildProgress progress = build_;
    if (const auto* stage = std::get_if<ProjectBuilder::Event::Stage>(&delivery.event.value)) {
        progress.stage = QString::fromStdString(stage->text);
    } else if (const auto* photo = std::get_if<ProjectBuilder::Event::Photo>(&delivery.event.value)) {
        progress.done = photo->done;
        progress.total = photo->total;
        if (gathering_ && gathering_->folder == folder && gathering_->found != photo->total) {
            Gathering counted = *gathering_;
            counted.found = photo->total;
            setGathering(std::move(counted));
        }
        progress.stage = ui::localized("Preparing photos and finding faces…");
        if (photo->id && !delivery.thumbnail.isNull())
            progress.faces.push_back(BuildProgress::Face{QString::fromStdString(*photo->id), delivery.thumbnail});
    } else {
        // Finished: the end of the stream follows.
        return;
    }
    setBuild(std::move(progress));
}

void StudioModel::gatheringEnded(const GatheringReader::End& end, std::int64_t run, const std::filesystem::path& folder)
{
    if (!isCurrentGathering(run)) {
        // A gathering dropped while its builder ran, which ended before it was told to stop. Nobody has
        // removed its folder (made for it alone) since it was made: it goes now.
        if (!end.folderRemoved) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        return;
    }
    // Stopped as the application ends: nothing more to say.
    if (end.cancelled)
        return;
    buildTask_.reset();
    if (end.error) {
        // The gathering stays, not done: the maker goes on, and finishing gathers again.
        setBuildError(end.error);
        return;
    }
    gatheringFinished(folder);
}

void StudioModel::gatheringFinished(const std::filesystem::path& folder)
{
    if (!gathering_ || gathering_->folder != folder)
        return;
    Gathering done = *gathering_;
    done.done = true;
    setGathering(std::move(done));
    // The maker's previews draw from the subject's own photos from now on.
    if (maker_ != nullptr)
        maker_->previews().use(folder);
    if (finishing_)
        startBuild();
}

void StudioModel::dropGathering()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const auto old = buildFolder_;
    const bool done = gathering_ && gathering_->done;
    const bool reading = buildTask_.has_value();
    buildFolder_.reset();
    if (buildTask_) {
        if (buildTask_->cancel)
            buildTask_->cancel();
        buildTask_.reset();
    }
    setGathering(std::nullopt);
    if (!old)
        return;
    if (done) {
        // A final build the user went back from may still write into a finished gathering: its folder
        // goes once the final builds are through, off the GUI thread.
        session::inBackground([folder = *old] {
            const std::lock_guard afterFinalBuilds(finalBuilds());
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    } else if (!reading) {
        // Its builder failed and has ended: nothing writes there any more.
        std::error_code ignored;
        std::filesystem::remove_all(*old, ignored);
    }
    // Else the builder, told to stop, removes the folder as it stops (or the reader, or the end's
    // arrival, when it ended before it heard). Until then the folder keeps its name from new gatherings:
    // removing it here would free the name while the builder may still write into the folder.
    if (maker_ != nullptr)
        maker_->gatheringDropped(*old);
}

void StudioModel::finishMaker()
{
    if (maker_ == nullptr)
        return;
    // The retry after a failure: a gathering that failed starts again, a finished one serves.
    if (buildError_ && !(gathering_ && gathering_->done))
        dropGathering();
    startGathering(*maker_);
    setFinishing(true);
    setFirstRunStep(FirstRunStep::building(QString::fromStdString(maker_->posterName())));
    if (gathering_ && gathering_->done)
        startBuild();
}

void StudioModel::startBuild()
{
    if (!finishing_ || maker_ == nullptr || !gathering_ || !gathering_->done)
        return;
    const FirstPoster poster{gathering_->folder,    appResourcesFolder() / "assets", maker_->choices(),
                             maker_->posterName(), maker_->captionText(),           maker_->previews().photoTone()};
    setBuildError(std::nullopt);
    BuildProgress progress = build_;
    progress.stage = ui::localized("Arranging the mosaic…");
    setBuild(std::move(progress));

    const std::int64_t run = ++buildRun_;
    const std::int64_t gathering = gatheringRun_;
    QPointer<StudioModel> self(this);
    // Nothing keeps or cancels it: it runs to its end even when the user goes back or quits.
    session::inBackground([self, run, gathering, poster, work = firstPoster] {
        std::optional<QString> error;
        {
            const std::lock_guard oneAtATime(finalBuilds());
            error = work ? work(poster) : std::nullopt;
        }
        session::onGuiThread([self, run, gathering, folder = poster.folder, error] {
            if (self)
                self->applyBuildResult(folder, gathering, run, error);
        });
    });
}

void StudioModel::applyBuildResult(const std::filesystem::path& folder, std::int64_t gathering, std::int64_t run,
                                   const std::optional<QString>& error)
{
    // The user went back, started over, or asked for another build since.
    if (!finishing_ || !gathering_ || gathering_->folder != folder || gathering != gatheringRun_ || run != buildRun_)
        return;
    if (error) {
        setBuildError(error);
        return;
    }
    setFinishing(false);
    setGathering(std::nullopt);
    buildFolder_.reset();
    setMaker(nullptr);
    choose(folder);
    setFirstRunStep(FirstRunStep::access());
    start();
}

void StudioModel::returnToMaker()
{
    setFinishing(false);
    if (maker_ != nullptr) {
        // The observer keeps the equal subject and the gathering that serves it.
        setFirstRunStep(FirstRunStep::occasion(maker_->subject()));
        if (maker_ != nullptr)
            maker_->go(MakerStep::caption);
        return;
    }
    setFirstRunStep(FirstRunStep::people());
}

void StudioModel::leaveMaker()
{
    discardMaker();
    setFirstRunStep(FirstRunStep::people());
}

void StudioModel::discardMaker()
{
    dropGathering();
    setFinishing(false);
    setMaker(nullptr);
}

}  // namespace rirazovar
