#include "app/base/paper_system.h"

#include <QLocale>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/base/studio_prefs.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

std::optional<PaperSystem> PaperSystem::fromRawValue(const QString& text)
{
    if (text == QLatin1String("iso"))
        return iso;
    if (text == QLatin1String("us"))
        return us;
    return std::nullopt;
}

// The user's measurement setting (LC_MEASUREMENT), whatever language the interface speaks.
std::function<QLocale::MeasurementSystem()> PaperSystem::localeMeasurement = [] {
    return QLocale::system().measurementSystem();
};

PaperSystem PaperSystem::current()
{
    if (const auto stored = studioPref(QStringLiteral("studio.paperSystem")))
        if (const auto system = fromRawValue(*stored))
            return *system;
    // UK measures are metric enough for A-series paper.
    return localeMeasurement() == QLocale::ImperialUSSystem ? us : iso;
}

bool PaperSystem::isCentimetreSize(std::string_view paper) { return Engine::centimetreSizes().contains(paper); }

QString PaperSystem::sizeLabel(std::string_view paper, bool portrait)
{
    if (isCentimetreSize(paper))
        return qtext(Engine::paperLabel(paper));
    const auto centimetres = Engine::centimetreLabel(paper, portrait);
    if (!centimetres)
        return qtext(Engine::paperLabel(paper));
    if (Engine::inches().contains(paper))
        return qtext(Engine::paperLabel(paper)) + QStringLiteral(" (") + qtext(*centimetres) + u')';
    return qtext(paper) + QStringLiteral(" \u00B7 ") + qtext(*centimetres);
}

std::optional<QString> PaperSystem::sizeNote(std::string_view paper)
{
    if (paper == "A0")
        return ui::localized("Sixteen sheets of printer paper. Fits above a sofa.");
    if (paper == "70x100" || paper == "US24x36")
        return ui::localized("Fits above a sofa.");
    if (paper == "50x70" || paper == "US18x24")
        return ui::localized("Fits above a desk or a sideboard.");
    if (paper == "A2")
        return ui::localized("Four sheets of printer paper. Fits above a desk or a sideboard.");
    if (paper == "A3")
        return ui::localized("Two sheets of printer paper. Fits on a shelf or a narrow wall.");
    if (paper == "US11x17")
        return ui::localized("Two sheets of letter paper. Fits on a shelf or a narrow wall.");
    return std::nullopt;
}

QString PaperSystem::rawValue() const
{
    return case_ == Case::us ? QStringLiteral("us") : QStringLiteral("iso");
}

}  // namespace rirazovar
