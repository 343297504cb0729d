#pragma once
// Between the maker's "Own colour" and the application's colour window: the window reports every colour
// the pointer passes through, and only a colour that stays put for 0.35 s reaches the maker (one preview
// per pause, not one per mouse move). Opening the window at a colour reports nothing. One for the whole
// process; each opening replaces the callback of the one before. The window stays open after a pick.
// Lives on the GUI thread.
#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace rirazovar {

class MakerColourPanel : public QObject {
    Q_OBJECT
public:
    // How long a colour stays put before it is delivered.
    static constexpr int quietMilliseconds = 350;

    [[nodiscard]] static MakerColourPanel& shared();

    // Shows the colour window at the colour of the hex text ("#rrggbb") and from then on calls `picked`
    // with each colour the user settles on, as "#rrggbb" in lower case.
    void open(const QString& hex, std::function<void(const QString&)> picked);
    // A colour the window reports. Ignored while the window is being set to its starting colour, and
    // for a colour without an sRGB form; otherwise it waits for the quiet period, replacing any colour
    // still waiting.
    void changed(const QColor& colour);

    // Whether a colour is waiting to be delivered.
    [[nodiscard]] bool isWaiting() const { return timer_.isActive(); }

private:
    MakerColourPanel();
    void deliver();

    std::function<void(const QString&)> picked_;
    QTimer timer_;
    QString waiting_;
    bool opening_ = false;
};

}  // namespace rirazovar
