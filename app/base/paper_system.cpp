#include "app/base/paper_system.h"

#include <QLocale>

#include "app/base/studio_prefs.h"

namespace rirazovar {

std::optional<PaperSystem> PaperSystem::fromRawValue(const QString& text)
{
    if (text == QLatin1String("iso"))
        return iso;
    if (text == QLatin1String("us"))
        return us;
    return std::nullopt;
}

PaperSystem PaperSystem::current()
{
    if (const auto stored = studioPref(QStringLiteral("studio.paperSystem")))
        if (const auto system = fromRawValue(*stored))
            return *system;
    // The user's measurement setting (LC_MEASUREMENT), whatever language the interface speaks.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? us : iso;
}

QString PaperSystem::rawValue() const
{
    return case_ == Case::us ? QStringLiteral("us") : QStringLiteral("iso");
}

}  // namespace rirazovar
