#pragma once
// The end of the order panel: the order summary with its consents, and the pay row. The summary shows
// while the chosen offer has a price: its line, the returns note, the approval box and the terms of
// sale. The pay row names what is still missing beside the pay button, which is disabled until nothing
// is; the reason is also the button's tooltip and its description for assistive technology. Both follow
// the panel.
#include <QWidget>

class QLabel;

namespace rirazovar {

class DisabledReason;
class OrderSummary;
class PrintOrderPanel;
class StudioFilledButton;
class TermsConsent;
class WrappingCheckbox;

class OrderSummarySection : public QWidget {
    Q_OBJECT
public:
    static constexpr double footerTextSize = 14;
    static constexpr int approvalTopPadding = 4;

    explicit OrderSummarySection(PrintOrderPanel& panel, QWidget* parent = nullptr);

    // The summary while there is one; it is made again when its line or total changes.
    [[nodiscard]] OrderSummary* summary() const { return summary_; }
    [[nodiscard]] QLabel& returnsNote() const { return *returns_; }
    [[nodiscard]] WrappingCheckbox& approval() const { return *approval_; }
    [[nodiscard]] TermsConsent& terms() const { return *terms_; }

private:
    void followSummary();
    void followApproval();

    PrintOrderPanel& panel_;
    // The footer outlives the summaries it is shown in, so that the terms and their sheet stay.
    QWidget* footer_;
    QLabel* returns_;
    WrappingCheckbox* approval_;
    TermsConsent* terms_;
    OrderSummary* summary_ = nullptr;
    QString shownLabel_;
    QString shownAmount_;
    QString shownTotal_;
};

class PayRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int labelPadding = 6;

    explicit PayRow(PrintOrderPanel& panel, QWidget* parent = nullptr);

    [[nodiscard]] DisabledReason& reason() const { return *reason_; }
    [[nodiscard]] StudioFilledButton& payButton() const { return *pay_; }

    // Return in the form: presses the pay button when it is enabled; whether it did.
    bool payFromKeyboard();

private:
    void follow();

    PrintOrderPanel& panel_;
    DisabledReason* reason_;
    StudioFilledButton* pay_;
};

}  // namespace rirazovar
