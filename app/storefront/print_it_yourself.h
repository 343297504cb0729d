#pragma once
// How to print the poster elsewhere: which file goes to a professional printer and which to a copy shop,
// the exact size to print at, the paper to choose, what to do for another size and, for the US paper
// sizes, which colour standard the PDF follows. Read out as one block.
#include <QStringList>
#include <QWidget>
#include <string>
#include <string_view>

namespace rirazovar {

class PrintItYourself : public QWidget {
    Q_OBJECT
public:
    // The instructions, localised, in order: five, six for an inch paper. Only the third, the size to
    // print at, depends on the orientation.
    [[nodiscard]] static QStringList lines(std::string_view paper, bool portrait);

    PrintItYourself(std::string paper, bool portrait, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& paper() const { return paper_; }
    [[nodiscard]] bool isPortrait() const { return portrait_; }

private:
    std::string paper_;
    bool portrait_ = true;
};

}  // namespace rirazovar
