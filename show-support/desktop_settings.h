#pragma once
// The desktop's settings as the settings portal (org.freedesktop.portal.Settings) on the session bus
// gives them: one value read without waiting, and the portal's change signal followed.
#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <functional>

class QObject;

namespace rirazovar::DesktopSettings {

// The group of the portal's own appearance settings ("color-scheme", "reduced-motion").
inline const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");

// Asks the portal for the setting; the answer goes to take on the GUI thread, unless the desktop has no
// portal or no such key (an error answer) or context is gone. A slow portal is not waited for.
void read(const QDBusConnection& bus, const QString& group, const QString& key, QObject* context,
          std::function<void(const QVariant& value)> take);

// Connects the portal's SettingChanged(group, key, value) signal to receiver's slot, given with SLOT().
void followChanges(const QDBusConnection& bus, QObject* receiver, const char* slot);

// The value inside however many D-Bus variants wrap it.
[[nodiscard]] QVariant unwrapped(const QVariant& value);

}  // namespace rirazovar::DesktopSettings
