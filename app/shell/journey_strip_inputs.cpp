#include "app/shell/journey_strip_inputs.h"

#include <QStringList>

namespace rirazovar {

std::optional<QString> JourneyStripInputs::hint(JourneyStep step) const
{
    if (const auto found = hints.find(step); found != hints.end())
        return found->second;
    return std::nullopt;
}

QString journeyStepName(JourneyStep step)
{
    switch (step) {
    case JourneyStep::photos: return QStringLiteral("photos");
    case JourneyStep::person: return QStringLiteral("person");
    case JourneyStep::occasion: return QStringLiteral("occasion");
    case JourneyStep::mosaic: return QStringLiteral("mosaic");
    case JourneyStep::choose: return QStringLiteral("choose");
    case JourneyStep::order: return QStringLiteral("order");
    }
    return QStringLiteral("?");
}

QString describe(const JourneyStripInputs& inputs)
{
    QStringList reachable;
    for (const JourneyStep step : inputs.reachable)
        reachable << journeyStepName(step);
    QStringList hints;
    for (const auto& [step, text] : inputs.hints)
        hints << journeyStepName(step);
    const QString position = inputs.makePosition
                                 ? QStringLiteral("%1/%2").arg(inputs.makePosition->index).arg(inputs.makePosition->count)
                                 : QStringLiteral("-");
    const auto listed = [](const QStringList& list) { return list.isEmpty() ? QStringLiteral("-") : list.join(u','); };
    return QStringLiteral("current=%1 reachable=%2 hints=%3 position=%4")
        .arg(journeyStepName(inputs.current), listed(reachable), listed(hints), position);
}

}  // namespace rirazovar
