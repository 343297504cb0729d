#pragma once
// The slim bar of first-time tips above the poster: three things the studio does not show by itself (a
// photo of the mosaic can be clicked to replace it, friends' photos can be dropped anywhere, Undo brings
// anything back), and "Got it", which hides the bar for good through the function its host gives.
#include <QWidget>
#include <functional>
#include <string_view>

class QPushButton;

namespace rirazovar {

struct StudioViews;

class FirstTimeTips : public QWidget {
    Q_OBJECT
public:
    explicit FirstTimeTips(std::function<void()> dismiss, QWidget* parent = nullptr);

    // One tip: the symbol in the accent colour beside the text in the callout font and secondary ink.
    [[nodiscard]] static QWidget* tip(std::string_view symbol, const QString& text, QWidget* parent);

    [[nodiscard]] QPushButton& gotItButton() const { return *gotIt_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> dismiss_;
    QPushButton* gotIt_;
};

// Sets the maker of the studio window's first-time tips.
void fillTipsView(StudioViews& views);

}  // namespace rirazovar
