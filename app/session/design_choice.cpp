#include "app/session/design_choice.h"

namespace rirazovar {

std::shared_ptr<DesignChoice> DesignChoice::make()
{
    // A task that loads the designs may hold the last reference and end on a worker thread; the object
    // belongs to the GUI thread, so it is deleted there.
    return std::shared_ptr<DesignChoice>(new DesignChoice, [](DesignChoice* choice) { choice->deleteLater(); });
}

void DesignChoice::setDesigns(Designs designs)
{
    if (designs_ == designs)
        return;
    designs_ = std::move(designs);
    emit designsChanged();
}

void DesignChoice::setCurrent(std::optional<std::int64_t> current)
{
    if (current_ == current)
        return;
    current_ = current;
    emit currentChanged();
}

void DesignChoice::setSelected(std::int64_t selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    emit selectedChanged();
}

void DesignChoice::setApplying(bool applying)
{
    if (applying_ == applying)
        return;
    applying_ = applying;
    emit applyingChanged();
}

void DesignChoice::setAspect(Aspect aspect)
{
    if (aspect_ == aspect)
        return;
    aspect_ = aspect;
    emit aspectChanged();
}

std::optional<PosterDesign> DesignChoice::selectedDesign() const
{
    if (selected_ < 0 || selected_ >= static_cast<std::int64_t>(designs_.size()))
        return std::nullopt;
    return designs_[static_cast<std::size_t>(selected_)];
}

void DesignChoice::load(const DesignPreviews& /*previews*/, const JSON& /*layout*/, const JSON& /*manifest*/,
                        const JSON& /*settings*/)
{
    // Comes with "The design ideas sheet": the designs from previews.designs(…), the one the layout already
    // shows as current and selected, then their previews, each published on the GUI thread as it is done.
}

}  // namespace rirazovar
