#include "app/ordering/payment_panel.h"

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "show-support/web_engine_start.h"

namespace rirazovar {

PaymentPanel::PaymentPanel(QUrl url, QString checkoutID, std::optional<QString> message, std::function<void()> close,
                           QObject* parent)
    : QObject(parent), url_(std::move(url)), checkoutID_(std::move(checkoutID)),
      pageAvailable_(showWebEngineCanStart()), message_(std::move(message)), close_(std::move(close))
{
    slowWatch_.setSingleShot(true);
    slowWatch_.setInterval(slowAfter);
    // A retry or a closed panel stops the watch before it can look: an older watch never sets slow.
    connect(&slowWatch_, &QTimer::timeout, this, [this] {
        if (load_.kind() == PaymentPage::LoadState::Kind::loading && !slow_) {
            slow_ = true;
            emit statusChanged();
        }
    });
}

void PaymentPanel::setMessage(std::optional<QString> message)
{
    if (message == message_)
        return;
    message_ = std::move(message);
    emit messageChanged();
}

void PaymentPanel::setFinished()
{
    if (finished_)
        return;
    finished_ = true;
    emit statusChanged();
}

void PaymentPanel::setLoad(PaymentPage::LoadState load)
{
    if (load == load_)
        return;
    load_ = std::move(load);
    emit statusChanged();
}

PaymentPanel::Status PaymentPanel::status() const
{
    if (finished_)
        return Status::paid;
    if (!pageAvailable_)
        return Status::unavailable;
    switch (load_.kind()) {
    case PaymentPage::LoadState::Kind::loading: return slow_ ? Status::slow : Status::loading;
    case PaymentPage::LoadState::Kind::failed: return Status::failed;
    case PaymentPage::LoadState::Kind::loaded: return Status::loaded;
    }
    return Status::loading;
}

bool PaymentPanel::statusOffersBrowser() const
{
    const Status shown = status();
    return shown == Status::slow || shown == Status::failed;
}

QString PaymentPanel::statusText() const
{
    switch (status()) {
    case Status::paid: return ui::localized("Paid. Confirming the payment…");
    case Status::unavailable:
        return ui::localized("Its web view does not run as the root user. Start the program as another user.");
    case Status::loading: return ui::localized("Loading Stripe's secure page…");
    case Status::slow:
        return ui::localized("This is taking longer than usual. Stripe's page can open in your browser instead; this "
                             "window moves on by itself when the payment arrives either way.");
    case Status::failed:
        // For translators: %@ is the browser's description of the failure.
        return ui::localized("Stripe's page could not be loaded. (%@)", {load_.description()});
    case Status::loaded:
        // For translators: %@ is the application's name.
        return ui::localized("Your card details go to Stripe, not to %@. This window moves on by itself when the "
                             "payment arrives.",
                             {appName()});
    }
    return QString();
}

void PaymentPanel::appear()
{
    if (appeared_)
        return;
    appeared_ = true;
    if (pageAvailable_)
        startSlowWatch();
}

void PaymentPanel::openInBrowser() const
{
    if (PaymentPage::isPlainHTTPS(url_))
        PaymentPage::opener()(url_);
}

void PaymentPanel::retry()
{
    ++reloads_;
    emit reloadsChanged();
    startSlowWatch();
}

void PaymentPanel::close() const
{
    if (close_)
        close_();
}

void PaymentPanel::startSlowWatch()
{
    slowWatch_.stop();
    if (slow_) {
        slow_ = false;
        emit statusChanged();
    }
    slowWatch_.start();
}

}  // namespace rirazovar
