#pragma once
// A text button that reads as a quiet link in running text or under a panel: the callout font, coral
// link ink (accent) or the muted ink, no bezel, underlined only while the pointer is over it, padded by
// 6 points above and below, the padding clickable too. The print order panel, the storefront and the
// completion screen use it for their secondary commands.
#include <QAbstractButton>
#include <QString>
#include <functional>

#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

class QuietLink : public HoverFollowing<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr int verticalPadding = 6;

    struct Look {
        AdaptiveColour colour;
        bool underlined = false;
    };
    [[nodiscard]] static Look lookFor(bool accent, bool hovering);

    // text is the label in the user's language; a click runs action.
    QuietLink(const QString& text, bool accent, std::function<void()> action, QWidget* parent = nullptr);

    [[nodiscard]] bool isAccent() const { return accent_; }
    [[nodiscard]] Look look() const { return lookFor(accent_, isHovering()); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool accent_ = false;
};

}  // namespace rirazovar
