#pragma once
// The open design ideas of a project: the designs on offer, which one the poster shows already, the one
// the user picked, whether the session is applying it, and the proportions of the poster's paper. The
// session makes one each time the ideas open and drops it when they close. Lives on the GUI thread.
//
// Comes with "The design ideas sheet": the loading of the designs and their previews, the preview images,
// the failure text, moving the selection and the captions. Here only what the session reads and writes.
#include <QObject>
#include <cstdint>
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

    Q_PROPERTY(Designs designs READ designs WRITE setDesigns NOTIFY designsChanged)
    Q_PROPERTY(std::optional<std::int64_t> current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(std::int64_t selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool applying READ applying WRITE setApplying NOTIFY applyingChanged)
    Q_PROPERTY(Aspect aspect READ aspect WRITE setAspect NOTIFY aspectChanged)

    // Made the way the session makes it: when the last holder lets go, from whatever thread, it is deleted
    // on its own thread's event loop.
    [[nodiscard]] static std::shared_ptr<DesignChoice> make();

    [[nodiscard]] const Designs& designs() const { return designs_; }
    void setDesigns(Designs designs);
    // The design the poster already shows, when one of them does.
    [[nodiscard]] std::optional<std::int64_t> current() const { return current_; }
    void setCurrent(std::optional<std::int64_t> current);
    [[nodiscard]] std::int64_t selected() const { return selected_; }
    void setSelected(std::int64_t selected);
    [[nodiscard]] bool applying() const { return applying_; }
    void setApplying(bool applying);
    [[nodiscard]] Aspect aspect() const { return aspect_; }
    void setAspect(Aspect aspect);

    // The design at the selected index, none when the index lies outside the designs.
    [[nodiscard]] std::optional<PosterDesign> selectedDesign() const;

    // Makes the designs and their previews from the poster's documents. Runs off the GUI thread.
    // Comes with "The design ideas sheet".
    void load(const DesignPreviews& previews, const JSON& layout, const JSON& manifest, const JSON& settings);

signals:
    void designsChanged();
    void currentChanged();
    void selectedChanged();
    void applyingChanged();
    void aspectChanged();

private:
    DesignChoice() = default;

    Designs designs_;
    std::optional<std::int64_t> current_;
    std::int64_t selected_ = 0;
    bool applying_ = false;
    Aspect aspect_;
};

}  // namespace rirazovar
