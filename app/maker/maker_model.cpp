#include "app/maker/maker_model.h"

#include <algorithm>

#include "engine/composition/poster_colours.h"
#include "engine/core/localization.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

bool isSuggestion(std::string_view id)
{
    return std::any_of(PosterColours::suggestions.begin(), PosterColours::suggestions.end(),
                       [&](const PosterColours::Suggestion& suggestion) { return suggestion.id == id; });
}

}  // namespace

MakerModel::MakerModel(ChosenSubject subject, MakerPreviews::Jobs jobs, QObject* parent)
    : QObject(parent), subject_(std::move(subject)), previews_(std::make_unique<MakerPreviews>(std::move(jobs)))
{
    MakerChoices start;
    if (subject_.subject.isAlbum()) {
        start.setKind(MakerKind::year);
        if (subject_.lastYear && YearFilter::occasionYear(*subject_.lastYear))
            start.occasion = *subject_.lastYear;
    } else {
        start.setKind(subject_.subject.personUUIDs().size() == 2 ? MakerKind::anniversary : MakerKind::birthday);
    }
    setChoices(start);
    changeChoices([&](MakerChoices& choices) { choices.name = subject_.name; });
    previews_->startSample();
    requestPreview();
}

void MakerModel::setChoices(const MakerChoices& choices)
{
    if (choices == choices_)
        return;
    const MakerChoices from = std::exchange(choices_, choices);
    emit choicesChanged(from);
    // Any edit clears a refusal at once, and asks for the poster it gives; the previews decide whether
    // that needs a render.
    setReason(std::nullopt);
    requestPreview();
}

void MakerModel::changeChoices(const std::function<void(MakerChoices&)>& edit)
{
    MakerChoices changed = choices_;
    edit(changed);
    setChoices(changed);
}

void MakerModel::setYearCount(const std::optional<YearFilter::Count>& count)
{
    if (yearCount_ == count)
        return;
    yearCount_ = count;
    emit yearCountChanged();
}

void MakerModel::setCountingYear(const std::optional<std::int64_t>& year)
{
    if (countingYear_ == year)
        return;
    countingYear_ = year;
    emit countingYearChanged();
}

void MakerModel::update(const ChosenSubject& subject)
{
    if (subject == subject_)
        return;
    subject_ = subject;
    emit subjectChanged();
    changeChoices([&](MakerChoices& choices) { choices.name = subject_.name; });
    changeChoices([](MakerChoices& choices) {
        // A typed caption speaks of the old subject; an emptied one stays empty.
        if (choices.caption && !choices.caption->empty())
            choices.caption.reset();
    });
    setYearCount(std::nullopt);
    previews_->restart();
    requestPreview();
}

void MakerModel::go(MakerStep target)
{
    setStep(target == MakerStep::photos ? MakerStep::occasion : target);
    if (step_ > reached_)
        setReached(step_);
}

void MakerModel::gatheringDropped(const std::filesystem::path& folder)
{
    if (previews_->project() != folder)
        return;
    // The folder is gone: every later preview would fail behind the old picture.
    previews_->restart();
    requestPreview();
}

void MakerModel::next()
{
    if (const auto refusal = blocker(step_)) {
        setReason(QString::fromStdString(*refusal));
        return;
    }
    if (const auto following = step_.next())
        move(*following);
    else
        emit finishRequested();
}

void MakerModel::back()
{
    const auto previous = step_.previous();
    if (!previous || *previous == MakerStep::photos) {
        emit subjectChooserRequested();
        return;
    }
    move(*previous);
}

void MakerModel::move(MakerStep target)
{
    if (target == MakerStep::photos) {
        emit subjectChooserRequested();
        return;
    }
    if (step_ < target) {
        for (auto step = step_; step < target; step = *step.next()) {
            if (const auto refusal = blocker(step)) {
                setStep(step);
                // The refusing step counts as reached: the user stands on it.
                if (step_ > reached_)
                    setReached(step_);
                setReason(QString::fromStdString(*refusal));
                return;
            }
        }
    }
    setReason(std::nullopt);
    setStep(target);
    if (target > reached_)
        setReached(target);
    emit gatheringRequested();
    requestPreview();
}

std::string MakerModel::posterName() const { return choices_.posterName(subject_.name); }

bool MakerModel::collection() const { return subject_.subject.isAlbum(); }

std::int64_t MakerModel::people() const { return static_cast<std::int64_t>(subject_.subject.personUUIDs().size()); }

std::string MakerModel::captionText() const { return choices_.captionText(posterName(), collection(), people()); }

std::array<std::string, 3> MakerModel::captionSuggestions() const
{
    return choices_.kind.defaultCaptions(posterName(), choices_.occasionWord(), collection(), people());
}

MakerPreviewRequest MakerModel::previewRequest() const
{
    MakerPreviewRequest request;
    request.occasion = choices_.occasionWord();
    request.mosaicStyle = choices_.mosaicStyle;
    request.paper = choices_.paper;
    request.portrait = Shapes::shape(request.occasion).has_value();
    request.name = posterName();
    request.caption = captionText();
    request.footer = trimmedSpacesAndTabs(choices_.footer);
    request.design = choices_.design(previews_->photoTone());
    return request;
}

std::optional<std::string> MakerModel::blocker(MakerStep step) const
{
    if (step == MakerStep::name) {
        // The subject's name does not count here, although the poster would fall back to it.
        if (trimmedSpacesAndTabs(choices_.name).empty())
            return localized("Type their name first.");
        return std::nullopt;
    }
    if (step == MakerStep::occasion) {
        if (auto reason = choices_.occasionReason())
            return reason;
        return yearReason();
    }
    return std::nullopt;
}

std::optional<std::string> MakerModel::yearReason() const
{
    if (choices_.kind != MakerKind::year || !choices_.onlyThatYear)
        return std::nullopt;
    const auto valid = choices_.validOccasion();
    if (!valid)
        return std::nullopt;
    const auto year = YearFilter::occasionYear(*valid);
    // A count that has not arrived, or one of another year, never refuses.
    if (!year || !yearCount_ || yearCount_->year != *year || yearCount_->usable >= YearFilter::minimumPhotos)
        return std::nullopt;
    return yearMessage(*year, yearCount_->usable);
}

std::string MakerModel::yearMessage(std::int64_t year, std::int64_t usable)
{
    return localizedCount("A mosaic needs at least %lld photos; %@ has %lld. Use photos from every year, or another year.", YearFilter::minimumPhotos,
                     {std::to_string(YearFilter::minimumPhotos), std::to_string(year), std::to_string(usable)});
}

std::pair<std::string, std::optional<std::string>> MakerModel::groundChoice(const PosterDesign& design) const
{
    if (Engine::palettes().contains(design.ground) || isSuggestion(design.ground))
        return {design.ground, std::nullopt};
    if (!design.background)
        return {design.palette, std::nullopt};
    if (previews_->photoTone() && design.background == previews_->photoTone())
        return {"photos", std::nullopt};
    return {"own", design.background};
}

bool MakerModel::isChosen(const PosterDesign& design) const
{
    const auto [ground, own] = groundChoice(design);
    return choices_.ground == ground && (!own || choices_.ownColour == own) &&
           choices_.textStyle == design.textStyle && choices_.shapeBehind == design.shapeBehind &&
           choices_.captionStyle == design.captionStyle && choices_.textScale == design.textScale;
}

void MakerModel::apply(const PosterDesign& design)
{
    const auto [ground, own] = groundChoice(design);
    changeChoices([&](MakerChoices& choices) {
        choices.ground = ground;
        if (own)
            choices.ownColour = own;
        choices.textStyle = design.textStyle;
        choices.shapeBehind = design.shapeBehind;
        choices.captionStyle = design.captionStyle;
        choices.textScale = design.textScale;
    });
}

void MakerModel::setStep(MakerStep step)
{
    if (step_ == step)
        return;
    step_ = step;
    emit stepChanged();
}

void MakerModel::setReached(MakerStep step)
{
    if (reached_ == step)
        return;
    reached_ = step;
    emit reachedChanged();
}

void MakerModel::setReason(const std::optional<QString>& reason)
{
    if (reason_ == reason)
        return;
    reason_ = reason;
    emit reasonChanged();
}

void MakerModel::requestPreview() { previews_->request(previewRequest()); }

}  // namespace rirazovar
