#pragma once
// The start window's content: the player's icon and name, what it plays, "Open…" (the default button)
// and "Playing on a TV", and the footnote that nothing leaves the computer.
#include <QColor>
#include <QWidget>

namespace rirazovar {

class StartView : public QWidget {
    Q_OBJECT
public:
    explicit StartView(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyAppearance();
};

// The grey of the icon, the explanation and the footnote: 163/255 on each channel in the dark
// appearance, 92/255 in the light one.
[[nodiscard]] QColor footnoteGrey(bool dark);

}  // namespace rirazovar
