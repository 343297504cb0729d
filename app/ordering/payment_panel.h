#pragma once
// The payment panel of a started checkout, as its view draws it: the checkout page's address and id,
// the order panel's message line, what the page reports (its load state, and that it went back to the
// shop's return address), whether it has been loading for long, and the retries. The panel never
// decides that an order is paid: the order panel that shows it asks the shop and moves on by itself;
// the panel only says "Paid. Confirming the payment…" once the page went back to the shop. Where no web
// view can start (the root user with the web engine's sandbox on), the panel has no page and says why;
// the browser stays the way to pay.
//
// Lives on the GUI thread.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

#include "app/ordering/payment_page.h"

namespace rirazovar {

class PaymentPanel : public QObject {
    Q_OBJECT
public:
    // How long the page may load before the panel offers the browser and a retry.
    static constexpr std::chrono::milliseconds slowAfter{std::chrono::seconds(8)};

    // What the status line says, in this order of precedence: paid, no page at all, loading (or loading
    // for long), failed, shown.
    enum class Status { paid, unavailable, loading, slow, failed, loaded };

    // `close` is what Cancel (and Escape) does: the owner stops showing the panel.
    PaymentPanel(QUrl url, QString checkoutID, std::optional<QString> message, std::function<void()> close,
                 QObject* parent = nullptr);

    [[nodiscard]] const QUrl& url() const { return url_; }
    [[nodiscard]] const QString& checkoutID() const { return checkoutID_; }
    // Whether the provider's page can show: a web view can start in this process (showWebEngineCanStart),
    // as decided when the panel is made.
    [[nodiscard]] bool pageAvailable() const { return pageAvailable_; }
    // The order panel's line, shown under the status as written.
    [[nodiscard]] const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> message);

    // The page went back to the shop's return address for this checkout; never undone.
    [[nodiscard]] bool finished() const { return finished_; }
    void setFinished();
    [[nodiscard]] const PaymentPage::LoadState& load() const { return load_; }
    void setLoad(PaymentPage::LoadState load);
    // The page has been loading for slowAfter since the panel came on screen or since the last retry.
    [[nodiscard]] bool slow() const { return slow_; }
    // The retries so far: the page's reload token.
    [[nodiscard]] int reloads() const { return reloads_; }

    [[nodiscard]] Status status() const;
    // Whether the status line offers the browser itself (loading for long, or failed): the footer's link
    // then stands back.
    [[nodiscard]] bool statusOffersBrowser() const;
    // The status line's text, in the user's language; for a failure the whole text, before ErrorText
    // makes it friendly; without a page, why it cannot start.
    [[nodiscard]] QString statusText() const;

    // The panel came on screen: the watch on a slow page starts, the first time only (never without a
    // page).
    void appear();
    // "Pay in the browser instead": the checkout page in the browser, when its address is plain https.
    // The panel stays: a payment made there arrives like any other.
    void openInBrowser() const;
    // "Try again": the page loads the checkout again and the watch on a slow page starts over.
    void retry();
    // "Cancel".
    void close() const;

    // The time before the page counts as slow (tests shorten it); the watch running takes it at its
    // next start.
    void setSlowAfter(std::chrono::milliseconds after) { slowWatch_.setInterval(after); }

signals:
    // The status line may read otherwise: finished, load or slow changed.
    void statusChanged();
    void messageChanged();
    void reloadsChanged();

private:
    void startSlowWatch();

    QUrl url_;
    QString checkoutID_;
    bool pageAvailable_;
    std::optional<QString> message_;
    std::function<void()> close_;
    bool finished_ = false;
    PaymentPage::LoadState load_ = PaymentPage::LoadState::loading();
    bool slow_ = false;
    int reloads_ = 0;
    bool appeared_ = false;
    QTimer slowWatch_;
};

}  // namespace rirazovar
