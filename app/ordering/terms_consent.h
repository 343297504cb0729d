#pragma once
// The buyer's consent to the terms of sale in the order panel, drawn from a CheckoutConsentModel: with
// terms loaded, a link that opens the full terms and a check box labelled with the terms' own consent
// text; while they load, a spinner and "Loading terms…"; without them, why, and "Retry". The texts of
// the terms are shown as the shop wrote them, as plain text.
#include <QWidget>

class QLabel;
class QPushButton;

namespace rirazovar {

class CheckoutConsentModel;
class StudioLink;
class StudioSheet;
class WrappingCheckbox;

class TermsConsent : public QWidget {
    Q_OBJECT
public:
    explicit TermsConsent(CheckoutConsentModel& model, QWidget* parent = nullptr);

    // Whether the full terms are shown, in a sheet over the window.
    [[nodiscard]] bool reading() const { return sheet_ != nullptr; }
    void setReading(bool reading);
    [[nodiscard]] StudioSheet* termsSheet() const { return sheet_; }

    // The parts of each state, for tests: the terms' link and check box, the loading line, the failure
    // line and its button.
    [[nodiscard]] StudioLink& readLink() const { return *readLink_; }
    [[nodiscard]] WrappingCheckbox& checkbox() const { return *checkbox_; }
    [[nodiscard]] QWidget& loadingLine() const { return *loadingLine_; }
    [[nodiscard]] QLabel& failureText() const { return *failureText_; }
    [[nodiscard]] QPushButton& retryButton() const { return *retry_; }

signals:
    void readingChanged();

private:
    void update();

    CheckoutConsentModel& model_;
    QWidget* terms_;
    StudioLink* readLink_;
    WrappingCheckbox* checkbox_;
    QWidget* loadingLine_;
    QWidget* failure_;
    QLabel* failureText_;
    QPushButton* retry_;
    StudioSheet* sheet_ = nullptr;
};

}  // namespace rirazovar
