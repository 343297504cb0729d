#pragma once
// The pieces of a new project that the application model puts together while the maker asks: the folder
// a gathering gets (named after the subject and the minute, made by this gathering alone), the request
// that asks the builder for the subject's photos, and the last step that turns the gathered photos into
// the chosen poster.
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/base/chosen_subject.h"
#include "app/base/poster_tiles.h"
#include "app/maker/maker_choices.h"
#include "engine/composition/project_builder.h"

namespace rirazovar {

// The folder name of a new project: the subject's name with every "/" and ":" (and NUL) made a "-"
// (the application's name when that leaves nothing), a space, and the local minute as
// "yyyy-MM-dd HH:mm".
[[nodiscard]] QString newProjectFolderName(const std::string& subjectName, std::chrono::system_clock::time_point now);

// Makes the new project's folder inside `projects` (made first when missing) and its marker. The folder
// is made by this call and no other: when the name is taken, " 2", " 3", … follows it, so a gathering
// never shares a folder with an earlier one (whose builder may still be removing it). When the folder
// cannot be made at all, the first name is returned and the builder reports the failure.
[[nodiscard]] std::filesystem::path makeNewProjectFolder(const std::filesystem::path& projects,
                                                         const QString& name);

// The photo year a gathering is limited to: the typed year of a year poster that uses only that year's
// photos; none for any other poster, or an occasion that names no year.
[[nodiscard]] std::optional<std::int64_t> gatheringPhotoYear(const MakerChoices& choices);

// The builder's request for a new project's photos.
struct GatheringPlan {
    std::filesystem::path folder;
    std::filesystem::path library;  // the Photos library
    std::filesystem::path assets;   // the application's assets
    ChosenSubject subject;
    MakerChoices choices;
    std::int64_t limit = 0;
    std::optional<std::int64_t> photoYear;
};
[[nodiscard]] ProjectBuilder::Request gatheringRequest(const GatheringPlan& plan);

// What the last step of a new project needs, copied from the model so that it runs away from it.
struct FirstPoster {
    std::filesystem::path folder;
    std::filesystem::path assets;
    MakerChoices choices;
    std::string posterName;
    std::string captionText;
    std::optional<std::string> photoTone;
};

// Writes the maker's choices into the gathered project's settings, renders its first poster in the
// chosen design, removes the maker's preview renders and the marker. Runs off the GUI thread. Returns
// the text of the failure that stopped it (of reading the manifest, saving the settings or rendering;
// the marker then stays), none on success.
[[nodiscard]] std::optional<QString> buildFirstPoster(const FirstPoster& poster);

}  // namespace rirazovar
