#pragma once
// Whether the studio draws dark or light. The desktop portal's colour-scheme setting decides and is
// followed while the application runs; without a portal (or with no preference set there) the
// desktop's palette as it was at start decides. One object for the process, on the GUI thread.
#include <QDBusConnection>
#include <QObject>
#include <optional>

class QDBusVariant;
class QPalette;
class QWidget;

namespace rirazovar {

class Appearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
public:
    // The desktop's appearance, asked of the portal on the session bus; made on first use, before the
    // studio's own palette replaces the desktop's.
    [[nodiscard]] static Appearance& shared();

    // Reads the application palette as it is now, then asks the portal on the bus; its answer comes
    // later (the call does not wait), and each change it reports after that.
    explicit Appearance(const QDBusConnection& bus, QObject* parent = nullptr);

    [[nodiscard]] bool isDark() const { return dark_; }
    // Dark or light whatever the desktop says, for the gallery and the tests; none follows the desktop
    // again.
    void setOverride(std::optional<bool> dark);

    // The portal's "color-scheme" value, however many variants wrap it: 1 is dark, 2 is light; 0 (no
    // preference) and anything else give none.
    [[nodiscard]] static std::optional<bool> darkFromColorScheme(const QVariant& value);
    // Dark when the window colour is darker than the text on it.
    [[nodiscard]] static bool isDarkPalette(const QPalette& palette);

signals:
    // After the appearance switched: views repaint, and the application palette follows
    // (installStudioPalette()).
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void decide();

    bool paletteDark_ = false;
    std::optional<bool> portalDark_;
    std::optional<bool> override_;
    bool dark_ = false;
};

// Repaints the widget whenever the appearance changes, for views that draw their own colours.
void repaintOnAppearance(QWidget* widget);

}  // namespace rirazovar
