#include "app/session/design_choice.h"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "app/base/gui_thread.h"
#include "app/base/qt_image.h"
#include "app/session/session_tasks.h"

namespace rirazovar {

namespace {

// A failure reaches the model on the GUI thread, unless the model is gone by then.
void publishFailure(const QPointer<DesignChoice>& model, QString failure)
{
    onGuiThread(model, [failure = std::move(failure)](DesignChoice& choice) { choice.setFailure(failure); });
}

}  // namespace

DesignChoice::Previews DesignChoice::previewsOf(DesignPreviews previews)
{
    const auto engine = std::make_shared<const DesignPreviews>(std::move(previews));
    return {
        [engine](const JSON& layout, const JSON& manifest, const JSON& settings) {
            return engine->designs(layout, manifest, settings);
        },
        [engine](const Designs& designs, const JSON& layout, const JSON& manifest, const JSON& settings,
                 std::int64_t longEdge, const DesignPreviews::Ready& ready) {
            // Previews reach the model through `ready` alone.
            static_cast<void>(engine->render(designs, layout, manifest, settings, longEdge, ready));
        },
    };
}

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

void DesignChoice::setImage(std::int64_t index, QImage image)
{
    images_[index] = std::move(image);
    emit imagesChanged();
    emit previewArrived(index);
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

void DesignChoice::setFailure(std::optional<QString> failure)
{
    if (failure_ == failure)
        return;
    failure_ = std::move(failure);
    emit failureChanged();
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

void DesignChoice::move(std::int64_t step)
{
    if (designs_.empty())
        return;
    const auto last = static_cast<std::int64_t>(designs_.size()) - 1;
    setSelected(std::min(std::max(selected_ + step, std::int64_t{0}), last));
}

void DesignChoice::load(const DesignPreviews& previews, const JSON& layout, const JSON& manifest,
                        const JSON& settings)
{
    load(previewsOf(previews), layout, manifest, settings);
}

void DesignChoice::load(const Previews& previews, const JSON& layout, const JSON& manifest, const JSON& settings)
{
    // The caller holds the model until this returns; what reaches the GUI thread later looks first.
    const QPointer<DesignChoice> self(this);
    Designs designs;
    if (auto failure = session::failureOf([&] { designs = previews.designs(layout, manifest, settings); })) {
        publishFailure(self, std::move(*failure));
        return;
    }
    // The first design the poster shows wins.
    std::optional<std::int64_t> current;
    for (std::size_t index = 0; index < designs.size(); ++index) {
        if (designs[index].matches(layout)) {
            current = static_cast<std::int64_t>(index);
            break;
        }
    }
    onGuiThread(self, [designs, current](DesignChoice& choice) {
        choice.setDesigns(designs);
        choice.setCurrent(current);
        choice.setSelected(current.value_or(0));
    });
    if (auto failure = session::failureOf([&] {
            previews.render(designs, layout, manifest, settings, previewLongEdge,
                            [this](const DesignPreviews::Preview& preview) { previewReady(preview); });
        }))
        publishFailure(self, std::move(*failure));
}

void DesignChoice::previewReady(const DesignPreviews::Preview& preview)
{
    QImage image = qImage(preview.image);
    if (image.isNull())
        return;
    // A copy of its own, so that the model's image does not hold the engine's picture; one point per pixel.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    onGuiThread(QPointer<DesignChoice>(this), [index = preview.index, image = std::move(image)](DesignChoice& choice) {
        choice.setImage(index, image);
    });
}

}  // namespace rirazovar
