#pragma once
// Whether the desktop asks for less motion: the portal's "reduced-motion" setting (1 reduces) and the
// desktop's own animation switch (GNOME's "enable-animations" off reduces), followed while the
// application runs. Without a portal, or before it answers, there is motion. One object for the
// process, on the GUI thread.
#include <QDBusConnection>
#include <QObject>
#include <optional>

class QDBusVariant;

namespace rirazovar {

class ReducedMotion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduced READ isReduced NOTIFY changed)
public:
    // The desktop's setting, asked of the portal on the session bus; made on first use.
    [[nodiscard]] static ReducedMotion& shared();

    // Asks the portal on the bus; its answers come later (the call does not wait), and each change it
    // reports after that.
    explicit ReducedMotion(const QDBusConnection& bus, QObject* parent = nullptr);

    [[nodiscard]] bool isReduced() const { return reduced_; }
    // Reduced or not whatever the desktop says, for tests; none follows the desktop again.
    void setOverride(std::optional<bool> reduced);

    // The portal's "reduced-motion" value, however many variants wrap it: 1 reduces, 0 does not, anything
    // else says nothing.
    [[nodiscard]] static std::optional<bool> reducedFromMotionSetting(const QVariant& value);
    // The desktop's "enable-animations" value: false reduces, true does not, anything else says nothing.
    [[nodiscard]] static std::optional<bool> reducedFromAnimationSwitch(const QVariant& value);

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void ask(const QDBusConnection& bus, const QString& group, const QString& key);
    void take(const QString& group, const QString& key, const QVariant& value);
    void decide();

    std::optional<bool> motionSetting_;
    std::optional<bool> animationSwitch_;
    std::optional<bool> override_;
    bool reduced_ = false;
};

}  // namespace rirazovar
