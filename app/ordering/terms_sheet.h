#pragma once
// The full terms of sale over the order panel's window, the content of the sheet the consent opens: the
// title, the terms' text in a scrolling view (selectable; empty once the terms are gone), and "Done",
// which ends the sheet, as Escape does.
#include <QWidget>

class QLabel;
class QPushButton;

namespace rirazovar {

class CheckoutConsentModel;
class StudioSheet;

class TermsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 520;
    static constexpr int padding = 24;
    static constexpr int spacing = 12;
    static constexpr int textHeight = 340;

    TermsSheet(CheckoutConsentModel& model, StudioSheet& sheet);

    [[nodiscard]] QLabel& text() const { return *text_; }
    [[nodiscard]] QPushButton& doneButton() const { return *done_; }

    // The sheet's width is fixed: the least height is what its texts need at that width, not at the
    // width of their longest word, so that the sheet can shrink round short terms.
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    CheckoutConsentModel& model_;
    QLabel* text_;
    QPushButton* done_;
};

}  // namespace rirazovar
