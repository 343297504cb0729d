#pragma once
// A push button in the command look for a narrow column (the settings sidebar): as wide as its title on
// one line while the column has room, and where it has not, as wide as the column with its title
// wrapped at spaces onto more lines, never narrower than its widest word.
#include <QPushButton>
#include <QString>

namespace rirazovar {

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& text = {}, QWidget* parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // One line's height, and a line more for each line its title wraps onto at that width.
    [[nodiscard]] int heightForWidth(int width) const override;
    // The widest word of its title within the padding, one line high.
    [[nodiscard]] QSize minimumSizeHint() const override;
};

}  // namespace rirazovar
