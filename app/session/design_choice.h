#pragma once
// The open design ideas of a project: the designs on offer, their previews as they arrive, which one the
// poster shows already, the one the user picked, whether the session is applying it, what stopped the
// making of the designs, and the proportions of the poster's paper. The session makes one each time the
// ideas open and drops it when they close; a model is never used twice. Lives on the GUI thread; only
// its loading runs elsewhere, and what it finds comes back to the GUI thread to be published.
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/composition/design_previews.h"
#include "engine/composition/poster_design.h"
#include "engine/core/json.h"

namespace rirazovar {

class DesignChoice : public QObject {
    Q_OBJECT
public:
    // Width divided by height of a portrait and of a landscape poster.
    struct Aspect {
        double portrait = 70.0 / 99.0;
        double landscape = 99.0 / 70.0;
        friend bool operator==(const Aspect&, const Aspect&) = default;
    };
    using Designs = std::vector<PosterDesign>;
    // The previews by the index of their design.
    using Images = std::map<std::int64_t, QImage>;

    // What the loading asks of the engine: the designs of the poster, and their previews, each handed to
    // `ready` as soon as it is drawn (from worker threads, in any order). Either may throw. The
    // engine's own is `previewsOf(DesignPreviews)`; tests give their own.
    struct Previews {
        std::function<Designs(const JSON& layout, const JSON& manifest, const JSON& settings)> designs;
        std::function<void(const Designs& designs, const JSON& layout, const JSON& manifest, const JSON& settings,
                           std::int64_t longEdge, const DesignPreviews::Ready& ready)>
            render;
    };
    [[nodiscard]] static Previews previewsOf(DesignPreviews previews);

    // The long edge of every preview, in pixels.
    static constexpr std::int64_t previewLongEdge = 720;

    Q_PROPERTY(Designs designs READ designs WRITE setDesigns NOTIFY designsChanged)
    Q_PROPERTY(Images images READ images NOTIFY imagesChanged)
    Q_PROPERTY(std::optional<std::int64_t> current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(std::int64_t selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool applying READ applying WRITE setApplying NOTIFY applyingChanged)
    Q_PROPERTY(std::optional<QString> failure READ failure WRITE setFailure NOTIFY failureChanged)
    Q_PROPERTY(Aspect aspect READ aspect WRITE setAspect NOTIFY aspectChanged)

    // Made the way the session makes it: when the last holder lets go, from whatever thread, it is deleted
    // on its own thread's event loop.
    [[nodiscard]] static std::shared_ptr<DesignChoice> make();

    [[nodiscard]] const Designs& designs() const { return designs_; }
    void setDesigns(Designs designs);
    [[nodiscard]] const Images& images() const { return images_; }
    // Stores a preview under its design's index, replacing the one stored there.
    void setImage(std::int64_t index, QImage image);
    // The design the poster already shows, when one of them does.
    [[nodiscard]] std::optional<std::int64_t> current() const { return current_; }
    void setCurrent(std::optional<std::int64_t> current);
    [[nodiscard]] std::int64_t selected() const { return selected_; }
    void setSelected(std::int64_t selected);
    [[nodiscard]] bool applying() const { return applying_; }
    void setApplying(bool applying);
    // What stopped the making or the drawing of the designs.
    [[nodiscard]] const std::optional<QString>& failure() const { return failure_; }
    void setFailure(std::optional<QString> failure);
    [[nodiscard]] Aspect aspect() const { return aspect_; }
    void setAspect(Aspect aspect);

    // The design at the selected index, none when the index lies outside the designs.
    [[nodiscard]] std::optional<PosterDesign> selectedDesign() const;

    // Moves the selection by a step in the order of the designs, held to the first and the last; nothing
    // without designs. It neither wraps nor keeps the column.
    void move(std::int64_t step);

    // The caption of the design at an index of `designs` (callers pass only those): its orientation
    // word when the designs mix orientations, its ground, its lettering, and whether the shape is left
    // out. Defined in the design area, with the caption of one design (DesignCaption::caption), which the
    // poster maker's ideas share.
    [[nodiscard]] QString caption(std::int64_t at) const;

    // Makes the designs and their previews from the poster's documents, off the GUI thread, publishing
    // the designs, the one the poster shows and the selection at once, then each preview as it is drawn;
    // a failure lands in `failure`. Returns when the last preview is drawn; throws nothing.
    void load(const DesignPreviews& previews, const JSON& layout, const JSON& manifest, const JSON& settings);
    void load(const Previews& previews, const JSON& layout, const JSON& manifest, const JSON& settings);

    // One preview drawn, on the worker that drew it: turned into a Qt image there and stored on the GUI
    // thread, unless the model is gone by then. A picture Qt cannot take is dropped.
    void previewReady(const DesignPreviews::Preview& preview);

signals:
    void designsChanged();
    void imagesChanged();
    // A preview stored under an index (after imagesChanged).
    void previewArrived(std::int64_t index);
    void currentChanged();
    void selectedChanged();
    void applyingChanged();
    void failureChanged();
    void aspectChanged();

private:
    DesignChoice() = default;

    Designs designs_;
    Images images_;
    std::optional<std::int64_t> current_;
    std::int64_t selected_ = 0;
    bool applying_ = false;
    std::optional<QString> failure_;
    Aspect aspect_;
};

}  // namespace rirazovar
