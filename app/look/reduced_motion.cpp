#include "app/look/reduced_motion.h"

#include <QDBusVariant>

#include "app/look/desktop_settings.h"

namespace rirazovar {

namespace {

using DesktopSettings::appearanceGroup;
using DesktopSettings::unwrapped;
const QString motionKey = QStringLiteral("reduced-motion");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

}  // namespace

ReducedMotion& ReducedMotion::shared()
{
    static auto* motion = new ReducedMotion(QDBusConnection::sessionBus());
    return *motion;
}

ReducedMotion::ReducedMotion(const QDBusConnection& bus, QObject* parent) : QObject(parent)
{
    if (!bus.isConnected())
        return;
    DesktopSettings::followChanges(bus, this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    ask(bus, appearanceGroup, motionKey);
    ask(bus, interfaceGroup, animationsKey);
}

void ReducedMotion::ask(const QDBusConnection& bus, const QString& group, const QString& key)
{
    DesktopSettings::read(bus, group, key, this, [this, group, key](const QVariant& value) { take(group, key, value); });
}

void ReducedMotion::setOverride(std::optional<bool> reduced)
{
    override_ = reduced;
    decide();
}

std::optional<bool> ReducedMotion::reducedFromMotionSetting(const QVariant& value)
{
    const QVariant inner = unwrapped(value);
    switch (inner.typeId()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: break;
    default: return std::nullopt;  // texts and truth values are not the setting's kind
    }
    const qlonglong setting = inner.toLongLong();
    if (setting != 0 && setting != 1)
        return std::nullopt;
    return setting == 1;
}

std::optional<bool> ReducedMotion::reducedFromAnimationSwitch(const QVariant& value)
{
    const QVariant inner = unwrapped(value);
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !inner.toBool();
}

void ReducedMotion::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    take(group, key, QVariant::fromValue(value));
}

void ReducedMotion::take(const QString& group, const QString& key, const QVariant& value)
{
    if (group == appearanceGroup && key == motionKey)
        motionSetting_ = reducedFromMotionSetting(value);
    else if (group == interfaceGroup && key == animationsKey)
        animationSwitch_ = reducedFromAnimationSwitch(value);
    else
        return;
    decide();
}

void ReducedMotion::decide()
{
    const bool reduced = override_.value_or(motionSetting_.value_or(false) || animationSwitch_.value_or(false));
    if (reduced == reduced_)
        return;
    reduced_ = reduced;
    emit changed();
}

}  // namespace rirazovar
