#include "app/shell/new_project.h"

#include <QDateTime>
#include <QLocale>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

#include "app/base/app_folders.h"
#include "app/base/design_profiles.h"
#include "app/base/recent_projects.h"
#include "app/maker/maker_previews.h"
#include "app/session/session_tasks.h"
#include "engine/composition/renderer.h"
#include "engine/core/json.h"
#include "engine/photos/year_filter.h"
#include "engine/project/project_store.h"
#include "engine/project/shapes.h"

namespace rirazovar {

QString newProjectFolderName(const std::string& subjectName, std::chrono::system_clock::time_point now)
{
    QString name = QString::fromStdString(subjectName);
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    // A NUL would end the path early, so that the folder made and the folder named part ways.
    name.replace(QChar(u'\0'), QLatin1Char('-'));
    if (name.isEmpty())
        name = appName();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const QDateTime minute = QDateTime::fromMSecsSinceEpoch(milliseconds);
    // Digits and separators the same in every language.
    return name + QLatin1Char(' ') + QLocale::c().toString(minute, QStringLiteral("yyyy-MM-dd HH:mm"));
}

std::filesystem::path makeNewProjectFolder(const std::filesystem::path& projects, const QString& name)
{
    std::error_code ignored;
    std::filesystem::create_directories(projects, ignored);
    const std::filesystem::path first = projects / name.toStdString();
    std::filesystem::path folder = first;
    // mkdir(2) makes a folder only where nothing stands: the folder found is this gathering's alone.
    for (int number = 2; ::mkdir(folder.c_str(), 0777) != 0; ++number) {
        if (errno != EEXIST)
            return first;
        folder = projects / (name + QLatin1Char(' ') + QString::number(number)).toStdString();
    }
    // An empty file; a failure shows as the builder's.
    std::ofstream marker(folder / gatheringMarker);
    return folder;
}

std::optional<std::int64_t> gatheringPhotoYear(const MakerChoices& choices)
{
    if (choices.kind != MakerKind::year || !choices.onlyThatYear)
        return std::nullopt;
    const auto valid = choices.validOccasion();
    if (!valid)
        return std::nullopt;
    return YearFilter::occasionYear(*valid);
}

ProjectBuilder::Request gatheringRequest(const GatheringPlan& plan)
{
    const Subject& subject = plan.subject.subject;
    const auto people = subject.personUUIDs();
    ProjectBuilder::Request request(plan.folder, plan.library, plan.assets, people.empty() ? std::string() : people.front());
    // A single person travels as its identifier alone.
    if (!subject.isPerson())
        request.subject = subject;
    request.displayName = plan.subject.name;
    request.occasion = plan.choices.occasionWord();
    request.limit = plan.limit;
    request.tiles = firstPosterTiles(plan.choices.paper);
    request.paper = plan.choices.paper;
    if (Shapes::shape(*request.occasion))
        request.orientation = "portrait";
    request.photoYear = plan.photoYear;
    request.occasionKind = std::string(plan.choices.kind.rawValue());
    request.removeProjectOnCancel = true;
    return request;
}

std::optional<QString> buildFirstPoster(const FirstPoster& poster)
{
    const ProjectStore store(poster.folder);
    const MakerChoices& choices = poster.choices;
    const auto failure = session::failureOf([&] {
        const JSON manifest = store.loadManifest();
        const JSON settings = store.saveSettings(
            JSON::object({
                {"display_name", JSON(poster.posterName)},
                {"occasion", JSON(choices.validOccasion().value_or(choices.occasionWord()))},
                {"caption", JSON(poster.captionText)},
                {"footer", JSON(trimmedSpacesAndTabs(choices.footer))},
                {std::string(DesignProfiles::settingsKey), JSON(choices.kind.rawValue())},
            }),
            manifest);
        const PosterDesign design = choices.design(poster.photoTone);

        Renderer::Options options;
        options.target = firstPosterTiles(choices.paper);
        options.mosaicStyle = choices.mosaicStyle;
        options.recordMosaicStyle = true;
        options.palette = design.palette;
        options.background = design.background;
        options.textStyle = design.textStyle;
        options.captionStyle = design.captionStyle;
        options.textScale = design.textScale;
        options.orientation = design.orientation;
        options.showNumberBackground = design.shapeBehind;
        options.paper = choices.paper;
        options.settings = settings;
        (void)Renderer::render(store, poster.assets, manifest, options);
    });
    if (failure)
        return failure;
    MakerPreviews::removePreviewOutput(store);
    std::error_code ignored;
    std::filesystem::remove(poster.folder / gatheringMarker, ignored);
    return std::nullopt;
}

}  // namespace rirazovar
