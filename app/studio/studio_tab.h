#pragma once
// The tabs of the studio window's content column: the mosaic, the photo collection and friends'
// uploads. Each has a raw value, which is also its identity, and a short title for the tab switch.
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace rirazovar {

class StudioTab {
public:
    enum class Case : std::uint8_t { mosaic, collection, uploads };

    static const StudioTab mosaic;
    static const StudioTab collection;
    static const StudioTab uploads;

    // The mosaic, the first tab, unless another is named.
    constexpr StudioTab() : case_(Case::mosaic) {}
    constexpr StudioTab(Case c) : case_(c) {}

    // Every tab, in the order the tab switch shows them.
    [[nodiscard]] static constexpr std::array<StudioTab, 3> allCases();
    // The tab whose raw value is exactly the text ("The mosaic", "Photo collection", "Uploads"); none for
    // any other text.
    [[nodiscard]] static std::optional<StudioTab> fromRawValue(QStringView text);

    [[nodiscard]] constexpr Case kind() const { return case_; }
    [[nodiscard]] QString rawValue() const;
    // "Vizuvo", "Photos", "Friends", in the user's language.
    [[nodiscard]] QString title() const;

    friend constexpr bool operator==(StudioTab, StudioTab) = default;

private:
    Case case_;
};

inline constexpr StudioTab StudioTab::mosaic{StudioTab::Case::mosaic};
inline constexpr StudioTab StudioTab::collection{StudioTab::Case::collection};
inline constexpr StudioTab StudioTab::uploads{StudioTab::Case::uploads};

constexpr std::array<StudioTab, 3> StudioTab::allCases() { return {mosaic, collection, uploads}; }

}  // namespace rirazovar
