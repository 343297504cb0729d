#include "app/shell/studio_model.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <system_error>
#include <utility>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/localized.h"
#include "app/maker/maker_model.h"
#include "app/session/studio_session.h"
#include "app/shell/new_project.h"

namespace rirazovar {

namespace {

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The window dialogs of the model stand over.
QWidget* dialogParent()
{
    if (QWidget* window = QApplication::activeWindow())
        return window;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible() && window->isWindow() && window->windowType() == Qt::Window)
            return window;
    return nullptr;
}

}  // namespace

const ChosenSubject* StudioModel::FirstRunStep::occasionSubject() const
{
    const auto* occasion = std::get_if<Occasion>(&value_);
    return occasion != nullptr ? &occasion->subject : nullptr;
}

StudioModel& StudioModel::shared()
{
    // Never destroyed: views may still ask for it while the application object goes away.
    static StudioModel* const model = new StudioModel;
    return *model;
}

StudioModel::StudioModel(PhotosAccess* access, QObject* parent)
    : QObject(parent),
      makeMaker([](const ChosenSubject& subject, QObject* owner) { return new MakerModel(subject, {}, owner); }),
      firstPoster(buildFirstPoster),
      access_(access)
{
    build_.stage = ui::localized("Starting…");
    // The session travels in sessionClosed, also to queued and recorded receivers.
    qRegisterMetaType<StudioSession*>();
}

StudioModel::~StudioModel()
{
    // A gathering nobody will open: its builder stops and removes the folder.
    if (buildTask_ && buildTask_->cancel)
        buildTask_->cancel();
    delete session_;
}

template <typename Value>
void StudioModel::publish(Value& member, Value value, void (StudioModel::*changed)())
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
}

PhotosAccess& StudioModel::photosAccess() { return access_ != nullptr ? *access_ : PhotosAccess::shared(); }

void StudioModel::setRecent(RecentProjects recent) { publish(recent_, std::move(recent), &StudioModel::recentChanged); }

void StudioModel::setReturnProject(std::optional<std::filesystem::path> folder)
{
    publish(returnProject_, std::move(folder), &StudioModel::returnProjectChanged);
}

void StudioModel::setFirstRunStep(FirstRunStep step)
{
    FirstRunStep previous = firstRunStep_;
    publish(firstRunStep_, std::move(step), &StudioModel::firstRunStepChanged);
    // The observer runs after every assignment, also one that leaves the step as it was.
    if (stepPreparesMaker(previous, firstRunStep_))
        prepareMaker(*firstRunStep_.occasionSubject());
}

bool StudioModel::stepPreparesMaker(const FirstRunStep& previous, const FirstRunStep& next)
{
    const ChosenSubject* subject = next.occasionSubject();
    if (subject == nullptr)
        return false;
    const ChosenSubject* before = previous.occasionSubject();
    return before == nullptr || !(*before == *subject);
}

void StudioModel::setReportingProblem(bool asked)
{
    publish(reportingProblem_, asked, &StudioModel::reportingProblemChanged);
}

void StudioModel::setShowingHelp(bool asked) { publish(showingHelp_, asked, &StudioModel::showingHelpChanged); }

void StudioModel::setShowingPricing(bool asked) { publish(showingPricing_, asked, &StudioModel::showingPricingChanged); }

void StudioModel::setBuild(BuildProgress progress) { publish(build_, std::move(progress), &StudioModel::buildChanged); }

void StudioModel::setBuildError(std::optional<QString> error)
{
    publish(buildError_, std::move(error), &StudioModel::buildErrorChanged);
}

void StudioModel::setGathering(std::optional<Gathering> gathering)
{
    publish(gathering_, std::move(gathering), &StudioModel::gatheringChanged);
}

void StudioModel::setFinishing(bool finishing) { publish(finishing_, finishing, &StudioModel::finishingChanged); }

QMetaObject::Connection StudioModel::whenChanged(Change change, const QObject* context, std::function<void()> call)
{
    switch (change) {
    case Change::maker: return connect(this, &StudioModel::makerChanged, context, std::move(call));
    case Change::build: return connect(this, &StudioModel::buildChanged, context, std::move(call));
    case Change::buildError: return connect(this, &StudioModel::buildErrorChanged, context, std::move(call));
    case Change::gathering: return connect(this, &StudioModel::gatheringChanged, context, std::move(call));
    }
    return {};
}

void StudioModel::showSubjectChooser() { setFirstRunStep(FirstRunStep::people()); }

void StudioModel::showMaker(const ChosenSubject& subject) { setFirstRunStep(FirstRunStep::occasion(subject)); }

void StudioModel::setSession(StudioSession* session)
{
    StudioSession* previous = session_;
    if (previous == nullptr && session == nullptr)
        return;
    session_ = session;
    // The menus of recent projects name the open project as its settings do now.
    if (session != nullptr)
        connect(session, &StudioSession::settingsChanged, this, [this, session] {
            if (session_ == session)
                setRecent(loadRecentProjects());
        });
    emit phaseChanged();
    // Views still reading the old session while they follow the change find it alive; it goes once they
    // are done.
    if (previous != nullptr)
        previous->deleteLater();
}

// --- Opening projects ---

void StudioModel::start()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (session_ != nullptr)
        closeSession(*session_);
    if (!gathering_)
        removeInterruptedGatherings();

    const auto project = projectToOpen();
    const bool opens = project && isFinishedProject(*project);
    if (opens)
        rememberRecentProject(*project);
    setRecent(loadRecentProjects());
    if (opens) {
        setReturnProject(std::nullopt);
        setSession(new StudioSession(*project));
        return;
    }
    // A project that is gone or unfinished opens nothing, silently; "projectPath" keeps it for later.
    setSession(nullptr);
}

void StudioModel::removeInterruptedGatherings()
{
    std::vector<std::filesystem::path> interrupted;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(projectsFolder(), error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code missing;
        if (std::filesystem::exists(entry->path() / gatheringMarker, missing))
            interrupted.push_back(entry->path());
    }
    for (const auto& folder : interrupted) {
        // An entry that is a link goes as a link: what it points to is not the projects folder's.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void StudioModel::openProjectFolder()
{
    const auto folder = openPanel ? openPanel() : std::nullopt;
    if (!folder)
        return;
    if (isFinishedProject(*folder)) {
        choose(*folder);
        start();
        return;
    }
    if (alert)
        alert(ui::localized("This folder is not a mosaic project."),
              ui::localized("A project folder contains data/manifest.json."));
}

void StudioModel::openRecent(const std::filesystem::path& folder)
{
    if (!isFinishedProject(folder)) {
        setRecent(loadRecentProjects());
        return;
    }
    if (buildTask_ || maker_ != nullptr)
        leaveMaker();
    // The folder may be an element of the list that start() replaces.
    const std::filesystem::path project = folder;
    choose(project);
    start();
}

void StudioModel::startNewArtwork()
{
    if (buildTask_ || maker_ != nullptr)
        leaveMaker();
    if (session_ != nullptr) {
        setReturnProject(session_->project());
        closeSession(*session_);
    }
    setSession(nullptr);
    const bool granted = photosAccess().state() == PhotosAccess::State::granted;
    setFirstRunStep(granted ? FirstRunStep::people() : FirstRunStep::access());
    if (!granted)
        photosAccess().probe();
}

void StudioModel::returnToProject()
{
    if (!returnProject_)
        return;
    if (buildTask_ || maker_ != nullptr)
        leaveMaker();
    const std::filesystem::path project = *returnProject_;
    openRecent(project);
}

void StudioModel::willTerminate()
{
    // The gathering stops; unless the poster is being made from it, it goes with its folder (dropping
    // it cancels it). A final build under way is neither stopped nor waited for here. Its folder keeps
    // the marker until the build is through: should the process end first, the next start removes it.
    if (!finishing_)
        dropGathering();
    else if (buildTask_ && buildTask_->cancel)
        buildTask_->cancel();
    if (session_ != nullptr)
        closeSession(*session_);
}

std::optional<std::filesystem::path> StudioModel::projectToOpen() const
{
    if (chosen_)
        return chosen_;
    if (const QString named = qEnvironmentVariable(projectVariable); !named.isEmpty())
        return std::filesystem::path(named.toStdString());
    const QVariant remembered = appSettings()->value(projectKey);
    if (remembered.typeId() == QMetaType::QString && !remembered.toString().isEmpty())
        return std::filesystem::path(remembered.toString().toStdString());
    return std::nullopt;
}

void StudioModel::choose(const std::filesystem::path& project)
{
    chosen_ = project;
    appSettings()->setValue(projectKey, text(project));
}

void StudioModel::closeSession(StudioSession& session)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The print job saves its progress for the next opening (the worker's thread is waited for a
    // bounded time), and the computer may sleep again.
    session.stopPrintWork();
    emit sessionClosed(&session);
}

// --- The panel and the alert ---

StudioModel::OpenPanel StudioModel::folderOpenPanel()
{
    return []() -> std::optional<std::filesystem::path> {
        QFileDialog panel(dialogParent(), ui::localized("Choose a mosaic project folder (it contains data/manifest.json)."));
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly);
        panel.setLabelText(QFileDialog::Accept, ui::localized("Open Project"));
        if (panel.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = panel.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return std::nullopt;
        return std::filesystem::path(chosen.first().toStdString());
    };
}

StudioModel::Alert StudioModel::windowModalAlert()
{
    return [](const QString& message, const QString& informative) {
        auto* box = new QMessageBox(QMessageBox::Warning, message, message, QMessageBox::Ok, dialogParent());
        box->setInformativeText(informative);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
}

}  // namespace rirazovar
