#include "show-support/appearance.h"

#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include "show-support/desktop_settings.h"

namespace rirazovar {

namespace {

using DesktopSettings::appearanceGroup;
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
    DesktopSettings::followChanges(bus, this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    DesktopSettings::read(bus, appearanceGroup, colorSchemeKey, this, [this](const QVariant& value) {
        portalDark_ = darkFromColorScheme(value);
        decide();
    });
}

void Appearance::setOverride(std::optional<bool> dark)
{
    override_ = dark;
    decide();
}

std::optional<bool> Appearance::darkFromColorScheme(const QVariant& value)
{
    const QVariant inner = DesktopSettings::unwrapped(value);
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

void repaintOnAppearance(QWidget* widget)
{
    QObject::connect(&Appearance::shared(), &Appearance::changed, widget, qOverload<>(&QWidget::update));
}

}  // namespace rirazovar
