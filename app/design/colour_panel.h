#pragma once
// The application's one colour window, shared by whatever lets the user pick any colour (the maker's
// own colour, the studio's background). It stays open beside the window while the user drags through
// it, reports every colour it passes through to its one target, and has no buttons: the colour in it is
// the colour picked. Whoever opens it makes itself the target, in place of the one before. Lives on the
// GUI thread.
#include <QColor>
#include <QColorDialog>
#include <QObject>
#include <QPointer>
#include <functional>

namespace rirazovar {

class ColourPanel : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static ColourPanel& shared();

    // The window, made on first use: not the desktop's own dialog (it reports nothing while the user
    // drags, and cannot go without buttons), no alpha, no buttons, titled "Colours".
    [[nodiscard]] QColorDialog& dialog();
    // Makes `target` the one the window reports its colours to, with `changed`; the earlier target hears
    // nothing more. A target that is gone hears nothing.
    void setTarget(QObject* target, std::function<void(const QColor&)> changed);
    [[nodiscard]] QObject* target() const { return target_; }
    // Sets the window's colour, which reports it to the target like any other change.
    void setColour(const QColor& colour);
    // Shows the window in front, as the active one.
    void bringToFront();

private:
    ColourPanel() = default;
    void report(const QColor& colour);

    QPointer<QColorDialog> dialog_;
    QPointer<QObject> target_;
    std::function<void(const QColor&)> changed_;
};

}  // namespace rirazovar
