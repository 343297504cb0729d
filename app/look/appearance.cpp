#include "app/look/appearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace rirazovar {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

}  // namespace

Appearance& Appearance::shared()
{
    static auto* appearance = new Appearance(QDBusConnection::sessionBus());
    return *appearance;
}

Appearance::Appearance(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), paletteDark_(isDarkPalette(QGuiApplication::palette()))
{
    dark_ = paletteDark_;
    if (!bus.isConnected())
        return;
    QDBusConnection(bus).connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    auto message = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << appearanceGroup << colorSchemeKey;
    // A desktop without the portal answers with an error at once; a slow one is not waited for.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError()) {
            portalDark_ = darkFromColorScheme(QVariant::fromValue(reply.value()));
            decide();
        }
        call->deleteLater();
    });
}

void Appearance::setOverride(std::optional<bool> dark)
{
    override_ = dark;
    decide();
}

std::optional<bool> Appearance::darkFromColorScheme(const QVariant& value)
{
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    bool isNumber = false;
    const uint scheme = inner.toUInt(&isNumber);
    if (!isNumber || (scheme != 1 && scheme != 2))
        return std::nullopt;
    return scheme == 1;
}

bool Appearance::isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

void Appearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    portalDark_ = darkFromColorScheme(QVariant::fromValue(value));
    decide();
}

void Appearance::decide()
{
    const bool dark = override_.value_or(portalDark_.value_or(paletteDark_));
    if (dark == dark_)
        return;
    dark_ = dark;
    emit changed();
}

}  // namespace rirazovar
