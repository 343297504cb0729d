#pragma once
// Whether paper sizes are offered in the metric set (A-series and centimetre sizes) or the US inch set.
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace rirazovar {

class PaperSystem {
public:
    enum class Case : std::uint8_t { iso, us };

    static const PaperSystem iso;
    static const PaperSystem us;

    constexpr PaperSystem(Case c) : case_(c) {}

    // The system of exactly "iso" or "us" (case matters); none for any other text.
    [[nodiscard]] static std::optional<PaperSystem> fromRawValue(const QString& text);
    // The system in use, read afresh at each call: the studio preference "studio.paperSystem" when it
    // names one, else the user's measurement system (US measures give us; metric and UK measures iso).
    [[nodiscard]] static PaperSystem current();
    // The user's measurement system, which current() asks when no choice is stored: that of
    // QLocale::system() (LC_MEASUREMENT here) by default; tests replace it.
    static std::function<QLocale::MeasurementSystem()> localeMeasurement;

    // Whether the paper is one of the engine's whole-centimetre sizes ("50x70", "70x100").
    [[nodiscard]] static bool isCentimetreSize(std::string_view paper);
    // What every size chooser calls a paper, never localised: a centimetre size as the engine labels it
    // ("50 × 70 cm", in either orientation); an inch size with its centimetres, short side first
    // ("18 × 24 in (46 × 61 cm)"); an A-series size with its centimetres in the orientation's order
    // ("A2 · 42 × 59 cm"); a paper the engine does not know as its id.
    [[nodiscard]] static QString sizeLabel(std::string_view paper, bool portrait);

    // How big a poster of the paper is against printer paper and where it hangs, localised, for "A0",
    // "70x100", "50x70", "A2", "A3", "US24x36", "US18x24" and "US11x17"; none for any other paper.
    [[nodiscard]] static std::optional<QString> sizeNote(std::string_view paper);

    [[nodiscard]] constexpr Case kind() const { return case_; }
    [[nodiscard]] QString rawValue() const;

    friend constexpr bool operator==(PaperSystem, PaperSystem) = default;

private:
    Case case_;
};

inline constexpr PaperSystem PaperSystem::iso{PaperSystem::Case::iso};
inline constexpr PaperSystem PaperSystem::us{PaperSystem::Case::us};

}  // namespace rirazovar
