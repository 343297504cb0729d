#pragma once
// The guided poster maker for one chosen subject: every choice made so far, the step on screen and the
// furthest one reached, why Next was refused, the year count of the occasion step, and the live previews.
// It decides when a step may be left (only the occasion and the name can refuse, with fixed texts), what
// one preview depends on, and when the application model hears of progress: every successful move asks
// it to plan the gathering of photos again, and Next on the last step hands over to the build.
//
// Lives on the GUI thread. It never includes the application model: what it asks of it goes out as
// signals, which the shell connects.
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/base/chosen_subject.h"
#include "app/maker/maker_choices.h"
#include "app/maker/maker_preview_request.h"
#include "app/maker/maker_previews.h"
#include "app/maker/maker_step.h"
#include "engine/composition/poster_design.h"
#include "engine/photos/year_filter.h"

namespace rirazovar {

class TaskCancellation;

class MakerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(rirazovar::ChosenSubject subject READ subject NOTIFY subjectChanged)
    Q_PROPERTY(rirazovar::MakerChoices choices READ choices WRITE setChoices NOTIFY choicesChanged)
    Q_PROPERTY(rirazovar::MakerStep step READ step NOTIFY stepChanged)
    Q_PROPERTY(rirazovar::MakerStep reached READ reached NOTIFY reachedChanged)
    Q_PROPERTY(std::optional<QString> reason READ reason NOTIFY reasonChanged)
    Q_PROPERTY(std::optional<rirazovar::YearFilter::Count> yearCount READ yearCount WRITE setYearCount NOTIFY yearCountChanged)
    Q_PROPERTY(std::optional<std::int64_t> countingYear READ countingYear WRITE setCountingYear NOTIFY countingYearChanged)
public:
    // A maker for the subject, on the occasion step, with the kind the subject suggests: a year for an
    // album, a trip or day, or a search (the subject's last year when it has one), an anniversary for
    // two people, else a birthday. Its previews start from the sample project.
    explicit MakerModel(ChosenSubject subject, MakerPreviews::Jobs jobs = {}, QObject* parent = nullptr);

    [[nodiscard]] const ChosenSubject& subject() const { return subject_; }
    [[nodiscard]] const MakerChoices& choices() const { return choices_; }
    [[nodiscard]] MakerStep step() const { return step_; }
    [[nodiscard]] MakerStep reached() const { return reached_; }
    [[nodiscard]] std::optional<QString> reason() const { return reason_; }
    [[nodiscard]] std::optional<YearFilter::Count> yearCount() const { return yearCount_; }
    [[nodiscard]] std::optional<std::int64_t> countingYear() const { return countingYear_; }
    [[nodiscard]] MakerPreviews& previews() { return *previews_; }
    [[nodiscard]] const MakerPreviews& previews() const { return *previews_; }

    // Every edit of the maker's steps: when the choices really change, the refusal clears and a new
    // preview is asked for.
    void setChoices(const MakerChoices& choices);
    // Copies the choices, lets `edit` change the copy, and assigns it back once.
    void changeChoices(const std::function<void(MakerChoices&)>& edit);
    // Written by the occasion step's year count.
    void setYearCount(const std::optional<YearFilter::Count>& count);
    void setCountingYear(const std::optional<std::int64_t>& year);

    // --- The occasion step ---

    // Moves the occasion's number by `by` (+1 or -1) within the kind's range: 1 to 99 years married, the
    // years from 1900 to this one, else 1 to 120. A number outside the range comes into it at the first
    // step; an occasion that is no whole number steps from the kind's default number.
    void stepOccasion(std::int64_t by);
    // Counts the subject's usable photos of the year into yearCount: countingYear names the year at once,
    // the count starts a quarter second later and reads the Photos library off the GUI thread. The flag
    // belongs to the calling task: once it is set, the pause ends and no count is kept. No year, or the
    // year already counted, changes nothing. A library that cannot be opened or counted gives no count.
    void countYear(std::optional<std::int64_t> year, const std::shared_ptr<TaskCancellation>& cancellation);
    // Where the Photos library lies when a year is counted, asked at each count: PhotosAccess's library
    // unless a test names another.
    void setPhotosLibrary(std::function<std::filesystem::path()> location);

    // --- Driven by the application model ---

    // Switches to another subject: its name replaces the typed one, a typed caption gives way to the
    // kind's default (an emptied one stays empty), the year count goes, and the previews start again
    // from the sample. Every other choice stays. An equal subject changes nothing.
    void update(const ChosenSubject& subject);
    // Shows a step without any check; the photos step shows as the occasion step.
    void go(MakerStep target);
    // The application model dropped a gathering: when the previews draw from its folder, they go back to
    // the sample until the next gathering's folder arrives (previews().use(folder), once it is complete).
    void gatheringDropped(const std::filesystem::path& folder);

    // --- Called by the maker's window ---

    // Next: refused with the step's blocker; on the caption step hands over to the build.
    void next();
    // Back: the step before, or the subject chooser from the occasion step.
    void back();
    // A checked move: going forward, the first step on the way that refuses stops the move there.
    void move(MakerStep target);

    [[nodiscard]] std::string posterName() const;
    [[nodiscard]] std::string captionText() const;
    [[nodiscard]] std::array<std::string, 3> captionSuggestions() const;
    [[nodiscard]] MakerPreviewRequest previewRequest() const;

    // Why a step may not be left, or none.
    [[nodiscard]] std::optional<std::string> blocker(MakerStep step) const;
    // The year kind's refusal when the counted year has too few usable photos.
    [[nodiscard]] std::optional<std::string> yearReason() const;
    [[nodiscard]] static std::string yearMessage(std::int64_t year, std::int64_t usable);

    // The ground and own colour that reproduce a design idea's background.
    [[nodiscard]] std::pair<std::string, std::optional<std::string>> groundChoice(const PosterDesign& design) const;
    // Whether the choices already show the design idea.
    [[nodiscard]] bool isChosen(const PosterDesign& design) const;
    // Takes the design idea's background, lettering, shape, caption style and scale in one edit.
    void apply(const PosterDesign& design);

signals:
    void subjectChanged();
    // With the choices from before the change.
    void choicesChanged(const rirazovar::MakerChoices& from);
    void stepChanged();
    void reachedChanged();
    void reasonChanged();
    void yearCountChanged();
    void countingYearChanged();

    // What the maker asks of the application model, which connects them: show the subject chooser again
    // (its first-run step becomes "people"), plan the gathering of photos for this maker's choices (after
    // every successful move), and build the project from them.
    void subjectChooserRequested();
    void gatheringRequested();
    void finishRequested();

private:
    [[nodiscard]] bool collection() const;
    [[nodiscard]] std::int64_t people() const;
    void setStep(MakerStep step);
    void setReached(MakerStep step);
    void setReason(const std::optional<QString>& reason);
    void requestPreview();

    ChosenSubject subject_;
    MakerChoices choices_;
    MakerStep step_ = MakerStep::occasion;
    MakerStep reached_ = MakerStep::occasion;
    std::optional<QString> reason_;
    std::optional<YearFilter::Count> yearCount_;
    std::optional<std::int64_t> countingYear_;
    std::unique_ptr<MakerPreviews> previews_;
    std::function<std::filesystem::path()> photosLibrary_;
};

}  // namespace rirazovar
