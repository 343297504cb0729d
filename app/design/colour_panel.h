#pragma once
// Comes with "Maker pages: the look, the lettering and the caption": the one colour window of the
// application, which the maker's colour bridge and the studio's own colour panel make their target in
// turn. Declared here only as far as the studio's own colour panel needs it.
//
// One non-modal QColorDialog, not the desktop's native one (which neither reports while the user drags
// nor stays open without buttons): no alpha, no buttons, titled "Colours". Its currentColorChanged is
// the colour message; whichever target was set last receives it.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>

class QColorDialog;

namespace rirazovar {

class ColourPanel : public QObject {
    Q_OBJECT
public:
    // The panel of the process, made on first use.
    [[nodiscard]] static ColourPanel& shared();

    // The dialog, made on first use.
    [[nodiscard]] QColorDialog& dialog();
    // Sends the panel's colour messages to `changed` while `target` lives, until another target is set.
    void setTarget(QObject* target, std::function<void(const QColor&)> changed);
    [[nodiscard]] QObject* target() const { return target_; }
    // Shows the dialog in front, as the active window.
    void present();

private:
    ColourPanel() = default;

    QColorDialog* dialog_ = nullptr;
    QPointer<QObject> target_;
    std::function<void(const QColor&)> changed_;
};

}  // namespace rirazovar
