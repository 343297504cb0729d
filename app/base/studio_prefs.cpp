#include "app/base/studio_prefs.h"

#include <map>

#include "app/base/app_settings.h"

namespace rirazovar {

namespace {

const QString entry = QStringLiteral("studioPrefs");

// In the INI file the entry is the group [studioPrefs]. One stray value hides every key: the entry is
// either wholly a group of texts or nothing.
std::map<QString, QString> readEntry(QSettings& settings)
{
    if (settings.contains(entry))
        return {};
    std::map<QString, QString> values;
    settings.beginGroup(entry);
    const bool nested = !settings.childGroups().isEmpty();
    for (const QString& key : settings.childKeys()) {
        const QVariant value = settings.value(key);
        if (value.typeId() != QMetaType::QString) {
            values.clear();
            break;
        }
        values.emplace(key, value.toString());
    }
    settings.endGroup();
    if (nested)
        return {};
    return values;
}

}  // namespace

std::optional<QString> studioPref(const QString& key)
{
    const auto settings = appSettings();
    const auto values = readEntry(*settings);
    if (const auto it = values.find(key); it != values.end())
        return it->second;
    return std::nullopt;
}

void setStudioPref(const QString& key, const QString& value)
{
    const auto settings = appSettings();
    auto values = readEntry(*settings);
    values[key] = value;
    settings->remove(entry);
    settings->beginGroup(entry);
    for (const auto& [name, text] : values)
        settings->setValue(name, text);
    settings->endGroup();
}

bool studioPrefFlag(const QString& key) { return studioPref(key) == QStringLiteral("1"); }

}  // namespace rirazovar
