#pragma once
// The payment panel as the order panel's checkout sheet shows it, 552 points high: the header ("Payment",
// "Secure payment by Stripe"), the provider's page in a rounded frame taking the height the rest leaves,
// the status area under it (what the page is doing, with "Pay in the browser instead" and "Try again"
// when it is slow or failed, then the order panel's message as written), and the footer with the way
// out to the browser and Cancel. Escape anywhere in the panel is Cancel. Where no web view can start, the
// frame says that the payment page can't start and why, with no status line; the browser and Cancel stay.
//
// The view draws its PaymentPanel and forwards what the page reports and what the buyer presses.
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace rirazovar {

class PaymentPage;
class PaymentPanel;
class QuietLink;

class PaymentPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 552;
    static constexpr int spacing = 12;
    static constexpr int pageMinimumHeight = 240;
    static constexpr double pageCornerRadius = 10;
    static constexpr int statusMaximumHeight = 150;
    static constexpr int statusSpacing = 8;
    static constexpr int rowSpacing = 10;

    explicit PaymentPanelView(PaymentPanel& panel, QWidget* parent = nullptr);

    [[nodiscard]] PaymentPanel& panel() const { return panel_; }
    // The provider's page; none where no web view can start (PaymentPanel::pageAvailable).
    [[nodiscard]] PaymentPage* page() const { return page_; }
    // The status line as shown now, and the message under it (hidden without one).
    [[nodiscard]] QWidget& statusLine() const { return *statusLine_; }
    [[nodiscard]] QLabel& message() const { return *message_; }
    // The retry row's two buttons, while the status line shows them.
    [[nodiscard]] QPushButton* retryBrowserButton() const { return retryBrowser_; }
    [[nodiscard]] QPushButton* retryButton() const { return retry_; }
    // The footer.
    [[nodiscard]] QuietLink& browserLink() const { return *browserLink_; }
    [[nodiscard]] QPushButton& cancelButton() const { return *cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class PageFrame;

    void followStatus();
    void followMessage();

    PaymentPanel& panel_;
    PaymentPage* page_ = nullptr;
    QVBoxLayout* statusColumn_ = nullptr;
    QWidget* statusLine_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* retryBrowser_ = nullptr;
    QPushButton* retry_ = nullptr;
    QuietLink* browserLink_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace rirazovar
