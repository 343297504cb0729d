#pragma once
// The application-wide model: what the window shows (the first-run flow while no project is open, else
// the studio of one open project), which project opens at start and is remembered for the next, the
// recent projects, a new artwork started beside an open project and the way back to it, the sheets the
// commands ask for, and the state of a new project's gathering and build. Lives on the GUI thread.
#include <QImage>
#include <QLatin1String>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "app/base/chosen_subject.h"
#include "app/base/recent_projects.h"
#include "app/maker/maker_studio.h"
#include "app/shell/gathering_reader.h"

namespace rirazovar {

class MakerModel;
class PhotosAccess;
class StudioSession;
struct FirstPoster;

// It is also the application model the maker's screens see (MakerStudio): in the no-project phase the
// root view shows MakerWhoView for the step people, MakerView of maker() (only while one exists) for
// occasion and MakerBuildingView with the step's name for building, each made with this model.
class StudioModel : public QObject, public MakerStudio {
    Q_OBJECT
    // The maker's whole type only where its property is made: this header stays light for its includers.
    Q_MOC_INCLUDE("app/maker/maker_model.h")
public:
    // What the choice of a subject hands to the maker (declared in the floor, which the chooser and the
    // maker share).
    using ChosenSubject = rirazovar::ChosenSubject;

    // What the window shows: the first-run flow, or the studio of the open project (session()).
    enum class Phase { noProject, studio };
    Q_ENUM(Phase)

    // The screen of the first-run flow while no project is open: the Photos access screen, the choice of
    // who or what the poster is for, the maker for a chosen subject, or the building screen with the name
    // on the poster. Steps are equal when their case and payload are.
    class FirstRunStep {
    public:
        struct Access {
            friend bool operator==(const Access&, const Access&) = default;
        };
        struct People {
            friend bool operator==(const People&, const People&) = default;
        };
        struct Occasion {
            ChosenSubject subject;
            friend bool operator==(const Occasion&, const Occasion&) = default;
        };
        struct Building {
            QString name;
            friend bool operator==(const Building&, const Building&) = default;
        };
        using Case = std::variant<Access, People, Occasion, Building>;

        FirstRunStep() = default;
        [[nodiscard]] static FirstRunStep access() { return FirstRunStep(Access{}); }
        [[nodiscard]] static FirstRunStep people() { return FirstRunStep(People{}); }
        [[nodiscard]] static FirstRunStep occasion(ChosenSubject subject)
        {
            return FirstRunStep(Occasion{std::move(subject)});
        }
        [[nodiscard]] static FirstRunStep building(QString name) { return FirstRunStep(Building{std::move(name)}); }

        [[nodiscard]] const Case& value() const { return value_; }
        // The subject of an occasion step; none for the other steps.
        [[nodiscard]] const ChosenSubject* occasionSubject() const;

        friend bool operator==(const FirstRunStep&, const FirstRunStep&) = default;

    private:
        explicit FirstRunStep(Case value) : value_(std::move(value)) {}
        Case value_ = Access{};
    };

    // The photos a new project gathers, and how far its gathering and build have got: the maker's
    // screens read them too.
    using Gathering = MakerStudio::Gathering;
    using BuildProgress = MakerStudio::BuildProgress;

    // The running gathering: cancelling it tells the builder to stop, without waiting for it.
    struct BuildTask {
        std::function<void()> cancel;
    };

    // Makes the maker for a chosen subject (the model owns it). Replaceable: tests choose the previews' work.
    using MakerFactory = std::function<MakerModel*(const ChosenSubject&, QObject* parent)>;
    // The last step of a new project, off the GUI thread: the failure's text, none on success.
    using FirstPosterBuild = std::function<std::optional<QString>(const FirstPoster&)>;

    // Asks the user for a folder to open; none when they cancel. Replaceable, so tests need no dialog.
    using OpenPanel = std::function<std::optional<std::filesystem::path>()>;
    // Tells the user something went wrong: a message and a line of advice. Replaceable.
    using Alert = std::function<void(const QString& message, const QString& informative)>;

    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(rirazovar::RecentProjects recent READ recent WRITE setRecent NOTIFY recentChanged)
    Q_PROPERTY(std::optional<std::filesystem::path> returnProject READ returnProject NOTIFY returnProjectChanged)
    Q_PROPERTY(FirstRunStep firstRunStep READ firstRunStep WRITE setFirstRunStep NOTIFY firstRunStepChanged)
    Q_PROPERTY(rirazovar::MakerModel* maker READ maker NOTIFY makerChanged)
    Q_PROPERTY(bool reportingProblem READ reportingProblem WRITE setReportingProblem NOTIFY reportingProblemChanged)
    Q_PROPERTY(bool showingHelp READ showingHelp WRITE setShowingHelp NOTIFY showingHelpChanged)
    Q_PROPERTY(bool showingPricing READ showingPricing WRITE setShowingPricing NOTIFY showingPricingChanged)
    Q_PROPERTY(BuildProgress build READ build WRITE setBuild NOTIFY buildChanged)
    Q_PROPERTY(std::optional<QString> buildError READ buildError WRITE setBuildError NOTIFY buildErrorChanged)
    Q_PROPERTY(std::optional<Gathering> gathering READ gathering WRITE setGathering NOTIFY gatheringChanged)
    Q_PROPERTY(bool finishing READ finishing WRITE setFinishing NOTIFY finishingChanged)

    // The setting that remembers the last project the user chose.
    static constexpr QLatin1String projectKey{"projectPath"};
    // The environment variable that names a project to open at start; read, never written.
    static constexpr const char* projectVariable = "MOSAIC_PROJECT_DIR";

    // The one model of the application, made on first use and kept for the life of the process.
    [[nodiscard]] static StudioModel& shared();

    // A model with every field at its start: no project, the Photos access step. `access` is the Photos
    // access it asks (none: the application's, taken when first needed); tests make their own models.
    explicit StudioModel(PhotosAccess* access = nullptr, QObject* parent = nullptr);
    ~StudioModel() override;

    // --- Published state ---

    [[nodiscard]] Phase phase() const { return session_ != nullptr ? Phase::studio : Phase::noProject; }
    // The open project's session in the studio phase; none without a project. The model owns it.
    [[nodiscard]] StudioSession* session() const { return session_; }
    // The Photos access the model asks.
    [[nodiscard]] PhotosAccess& photosAccess();
    [[nodiscard]] const RecentProjects& recent() const { return recent_; }
    void setRecent(RecentProjects recent);
    // The project to go back to after a new artwork was started from it.
    [[nodiscard]] const std::optional<std::filesystem::path>& returnProject() const { return returnProject_; }
    [[nodiscard]] const FirstRunStep& firstRunStep() const { return firstRunStep_; }
    // Every assignment runs the step observer: a new subject's occasion step prepares the maker.
    void setFirstRunStep(FirstRunStep step);
    // The open new-poster wizard; the model owns it.
    [[nodiscard]] MakerModel* maker() const override { return maker_; }
    // The problem report, the "How Rirazovar Works…" sheet and the pricing sheet are asked for.
    [[nodiscard]] bool reportingProblem() const { return reportingProblem_; }
    void setReportingProblem(bool asked);
    [[nodiscard]] bool showingHelp() const { return showingHelp_; }
    void setShowingHelp(bool asked);
    [[nodiscard]] bool showingPricing() const { return showingPricing_; }
    void setShowingPricing(bool asked);
    // The new project's gathering and build: its progress, its last failure, the gathering, and whether
    // the user has asked for the poster (the building screen shows).
    [[nodiscard]] const BuildProgress& build() const override { return build_; }
    void setBuild(BuildProgress progress);
    [[nodiscard]] const std::optional<QString>& buildError() const override { return buildError_; }
    void setBuildError(std::optional<QString> error);
    [[nodiscard]] const std::optional<Gathering>& gathering() const override { return gathering_; }
    void setGathering(std::optional<Gathering> gathering);
    [[nodiscard]] bool finishing() const { return finishing_; }
    void setFinishing(bool finishing);

    // --- As the maker's screens see it (MakerStudio) ---

    // Follows makerChanged, buildChanged, buildErrorChanged or gatheringChanged.
    QMetaObject::Connection whenChanged(Change change, const QObject* context, std::function<void()> call) override;
    // The first-run steps people and occasion(subject), with the step observer.
    void showSubjectChooser() override;
    void showMaker(const ChosenSubject& subject) override;

    // --- Not published ---

    // The running gathering, and the folder it gathers into.
    [[nodiscard]] const std::optional<BuildTask>& buildTask() const { return buildTask_; }
    void setBuildTask(std::optional<BuildTask> task) { buildTask_ = std::move(task); }
    [[nodiscard]] const std::optional<std::filesystem::path>& buildFolder() const { return buildFolder_; }
    // The project the user chose during this run; once set it is never cleared.
    [[nodiscard]] const std::optional<std::filesystem::path>& chosen() const { return chosen_; }

    // --- Opening projects ---

    // Opens the project that should be open now (closing the open one first), or shows the first-run
    // flow. Interrupted gatherings in the projects folder go first, unless a gathering runs. Leaves the
    // first-run step, the maker and a running gathering alone.
    void start();
    // Asks for a project folder and opens it; a folder that is no project gets an alert. A maker or a
    // gathering goes on beside the opened project.
    void openProjectFolder();
    // Opens a recent project when it is still one (leaving the maker first); else only reads the recent
    // projects again, so that a stale entry drops out of the menus.
    void openRecent(const std::filesystem::path& folder);
    // Leaves the open project, remembered as the one to return to, and shows the first-run flow: the
    // choice of subject when the Photos library can be read, else the access screen (probing again).
    void startNewArtwork();
    // Opens the project a new artwork was started from.
    void returnToProject();
    // When the application ends: cancels the gathering, drops an unfinished one, and stops the open
    // project's running work.
    void willTerminate();

    // The folder start() opens: the one chosen during this run, else the one MOSAIC_PROJECT_DIR names,
    // else the one "projectPath" remembers; none without any.
    [[nodiscard]] std::optional<std::filesystem::path> projectToOpen() const;
    // Makes the folder the chosen project of this run and remembers it under "projectPath".
    void choose(const std::filesystem::path& project);
    // Stops the session's running work (its print worker); the session stays open until the phase
    // changes.
    void closeSession(StudioSession& session);

    // The step observer's rule: moving to the occasion step of a subject prepares the maker, unless the
    // step before was the occasion step of an equal subject.
    [[nodiscard]] static bool stepPreparesMaker(const FirstRunStep& previous, const FirstRunStep& next);

    // --- A new project, gathered while the maker asks ---

    // Gathers the maker's subject's photos into a new project folder, unless the current gathering
    // serves: the same subject and photo year, and at least as many photos. A new gathering drops the
    // current one first. Every successful move of the maker asks for it again.
    void startGathering(MakerModel& maker);
    // Ends the current gathering and removes its folder: at once when its builder has failed, once the
    // final builds are through when it was done, else by its builder as it stops.
    void dropGathering();
    // The maker's last step: shows the building screen and builds the project once its photos are
    // gathered. After a failure it is the retry: a failed gathering starts again, a finished one stays.
    void finishMaker() override;
    // Leaves the building screen for the maker's last step (or the choice of subject without a maker).
    void returnToMaker() override;
    // Abandons the maker and goes back to the choice of subject.
    void leaveMaker() override;
    // Drops the gathering, the request to build and the maker.
    void discardMaker();

    // What makes the maker, the builder of gatherings (the engine's), the clock that names new folders
    // and dates their photos, and the new project's last step. Replaceable, so that tests play builds back.
    MakerFactory makeMaker;
    GatheringReader::Builder projectBuilder = ProjectBuilder::build;
    GatheringReader::Clock clock = std::chrono::system_clock::now;
    FirstPosterBuild firstPoster;

    // The folder panel and the alert of openProjectFolder().
    OpenPanel openPanel = folderOpenPanel();
    Alert alert = windowModalAlert();
    // A folder-only dialog over the active window, accepting with "Open Project".
    [[nodiscard]] static OpenPanel folderOpenPanel();
    // A window-modal message box over the active window.
    [[nodiscard]] static Alert windowModalAlert();

signals:
    void phaseChanged();
    void recentChanged();
    void returnProjectChanged();
    void firstRunStepChanged();
    void makerChanged();
    void reportingProblemChanged();
    void showingHelpChanged();
    void showingPricingChanged();
    void buildChanged();
    void buildErrorChanged();
    void gatheringChanged();
    void finishingChanged();
    // closeSession() stopped the session's running work.
    void sessionClosed(rirazovar::StudioSession* session);

private:
    template <typename Value>
    void publish(Value& member, Value value, void (StudioModel::*changed)());

    void setReturnProject(std::optional<std::filesystem::path> folder);
    // Makes `session` (or none) the open project; the previous session is let go.
    void setSession(StudioSession* session);
    // Removes the projects folder's entries that hold "maker-gathering": gatherings or builds that were
    // interrupted. What cannot be listed or removed is left.
    static void removeInterruptedGatherings();
    // The step observer's hand-over: makes the maker for the subject (or switches it to the subject),
    // shows its occasion step and starts gathering.
    void prepareMaker(const ChosenSubject& subject);
    // Makes `maker` (or none) the model's; the previous one is let go.
    void setMaker(MakerModel* maker);
    // Whether gathering number `run` is the current one.
    [[nodiscard]] bool isCurrentGathering(std::int64_t run) const;
    // What the reader of gathering number `run` hands over, applied only while it is the current one.
    void handleGatheringEvent(const GatheringReader::Delivery& delivery, std::int64_t run,
                              const std::filesystem::path& folder);
    void gatheringEnded(const GatheringReader::End& end, std::int64_t run, const std::filesystem::path& folder);
    void gatheringFinished(const std::filesystem::path& folder);
    // Builds the project from the finished gathering, when the user asked for it.
    void startBuild();
    // The final build's result, applied only when it is the newest build, of the current gathering, which
    // is still being finished.
    void applyBuildResult(const std::filesystem::path& folder, std::int64_t gathering, std::int64_t run,
                          const std::optional<QString>& error);

    PhotosAccess* access_;
    StudioSession* session_ = nullptr;
    RecentProjects recent_;
    std::optional<std::filesystem::path> returnProject_;
    FirstRunStep firstRunStep_;
    MakerModel* maker_ = nullptr;
    bool reportingProblem_ = false;
    bool showingHelp_ = false;
    bool showingPricing_ = false;
    BuildProgress build_;
    std::optional<QString> buildError_;
    std::optional<BuildTask> buildTask_;
    std::optional<std::filesystem::path> buildFolder_;
    std::optional<Gathering> gathering_;
    bool finishing_ = false;
    std::optional<std::filesystem::path> chosen_;
    // Count the gatherings and the final builds started: only the current gathering's events and the
    // newest build's result are applied (a folder's name may serve again once the folder is gone).
    std::int64_t gatheringRun_ = 0;
    std::int64_t buildRun_ = 0;
};

}  // namespace rirazovar
