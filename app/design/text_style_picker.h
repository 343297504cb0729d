#pragma once
// The lettering controls of the studio sidebar: the lettering style (a preview of the poster's own name
// between two step buttons, and a popover of every style), the name's size and the caption's face.
// Each reads the session's layout and sends its change as "render"; all are disabled while it is busy.
// Previews are drawn in the poster's own faces (LetteringLine).
#include <QAnyStringView>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/look/lettering_line.h"
#include "app/studio/button_look.h"
#include "engine/project/text_style.h"

class QAbstractButton;
class QLabel;

namespace rirazovar {

class StudioSession;

// The poster's name as the controls preview it: the layout's and settings' "title", trimmed of spaces
// and tabs at both ends; empty when there is none or the engine cannot make the texts.
[[nodiscard]] QString posterTitle(const StudioSession& session);

class TextStylePicker : public QWidget {
    Q_OBJECT
public:
    explicit TextStylePicker(StudioSession& session, QWidget* parent = nullptr);

    // The display name of a lettering style id, compared exactly; any other id is given back capitalised
    // word by word, not translated ("retro" → "Retro"). The design ideas' captions and the poster maker
    // name styles by it too.
    [[nodiscard]] static QString styleName(QAnyStringView id);
    // The size a style previews at: its name line's size × 15 / 70, rounded.
    [[nodiscard]] static double previewSize(const TextStyle& style);
    // Each style's name face at its preview size, made once; a face that cannot be made is missing.
    [[nodiscard]] static const std::map<std::string, Font, std::less<>>& previewFonts();
    // The style's preview face, or the desktop font at its preview size in semibold.
    [[nodiscard]] static LetteringFace previewFont(const TextStyle& style);

    // The current style of the layout, none without a known one.
    [[nodiscard]] std::optional<TextStyle> currentStyle() const;
    // The preview line's text and letter spacing, and the name shown under it.
    [[nodiscard]] QString previewText() const;
    [[nodiscard]] double previewTracking() const;
    [[nodiscard]] QString shownName() const;

    // Sends the style `delta` places on (−1 or +1), around the ends.
    void step(int delta);

    [[nodiscard]] bool showingStyles() const { return popover_ != nullptr && popover_->isVisible(); }
    void setShowingStyles(bool showing);

    [[nodiscard]] QAbstractButton* previousButton() const { return previous_; }
    [[nodiscard]] QAbstractButton* styleButton() const { return styleButton_; }
    [[nodiscard]] QAbstractButton* nextButton() const { return next_; }
    [[nodiscard]] LetteringLine* preview() const { return preview_; }
    // The popover while it exists; its rows are its buttons, in table order.
    [[nodiscard]] QFrame* popover() const { return popover_; }
    [[nodiscard]] std::vector<QAbstractButton*> popoverRows() const;

private:
    void refresh();
    void choose(const std::string& id);

    QPointer<StudioSession> session_;
    QAbstractButton* previous_ = nullptr;
    ContentButton* styleButton_ = nullptr;
    QAbstractButton* next_ = nullptr;
    LetteringLine* preview_ = nullptr;
    QLabel* name_ = nullptr;
    QPointer<QFrame> popover_;
};

}  // namespace rirazovar
