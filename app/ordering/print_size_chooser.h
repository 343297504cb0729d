#pragma once
// The order panel's size chooser, shown in a popover from "Change size…": "Size", the poster to scale
// beside a person among the sizes on offer, and one row per size (the poster's own checked, each with
// where it hangs and, for another shape, that the photos are laid out again). A row chooses its size
// through the panel; the rows wait while the session is busy.
#include <QWidget>
#include <vector>

class QAbstractButton;

namespace rirazovar {

class PrintOrderPanel;
class SizeScale;

class PrintSizeChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 320;
    static constexpr int padding = 16;
    static constexpr int spacing = 12;
    static constexpr int scaleHeight = 120;
    static constexpr int rowSpacing = 2;
    static constexpr int rowPadding = 6;

    explicit PrintSizeChooser(PrintOrderPanel& panel, QWidget* parent = nullptr);

    [[nodiscard]] SizeScale& scale() const { return *scale_; }
    // One per size, smallest first; each named after its paper id.
    [[nodiscard]] const std::vector<QAbstractButton*>& rows() const { return rows_; }

private:
    void followSession();

    PrintOrderPanel& panel_;
    SizeScale* scale_;
    std::vector<QAbstractButton*> rows_;
};

}  // namespace rirazovar
