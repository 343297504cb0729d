// The start of a checkout from the order panel: the request made from the order, the shop's answer, the
// order record written before any payment page opens, and the hand-over to the payment page or, when
// nothing is left to pay, to the paid path.
#include <QPromise>
#include <chrono>
#include <utility>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/checkout_request.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/random_key.h"
#include "engine/core/url.h"

namespace rirazovar {

CheckoutRequest PrintOrderPanel::checkoutRequest(const AcceptedContract& terms, const std::string& quoteID) const
{
    return CheckoutRequest{terms, quoteID, address_, country_, copies_, instructions_, note_, giftCode_, email_, approved_};
}

QFuture<void> PrintOrderPanel::startCheckout()
{
    // Nothing before the stage is set waits, so a second press finds the stage set and stops here.
    if (stage_ || disabledReason())
        return QtFuture::makeReadyFuture();
    const auto terms = contract_->accepted();
    const auto offer = chosenOffer();
    const auto quote = offer ? stringMember(*offer, "quote_id") : std::nullopt;
    if (!terms || !quote)
        return QtFuture::makeReadyFuture();

    setMessage(std::nullopt);
    address_.save();
    setStage(PrintOrderSheet::Stage::preparing(ui::localized("Starting the checkout…")));

    const CheckoutRequest request = checkoutRequest(*terms, *quote);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    // A new key for every press: a press after a failure is a new checkout, never a repeat of the last.
    Purchases::request("POST", "checkout", {}, request.body(), randomUUID())
        .then(this, [this, request, offer = *offer, done](const QFuture<JSON>& answered) {
            takeCheckoutAnswer(answered, request, offer, done);
        });
    return finished;
}

void PrintOrderPanel::takeCheckoutAnswer(const QFuture<JSON>& answered, const CheckoutRequest& request,
                                         const JSON& offer, const std::shared_ptr<QPromise<void>>& done)
{
    JSON answer;
    try {
        answer = answered.result();
    } catch (const Purchases::APIError& refusal) {
        setStage(std::nullopt);
        if (refusal.code != "terms_changed" && refusal.code != "terms_required") {
            setMessage(qtext(refusal.message));
            done->finish();
            return;
        }
        // The shop wants the terms it has now: they load again, to be read and accepted anew.
        setApproved(false);
        contract_->reload();
        const auto told = [this, done] {
            setMessage(ui::localized("The terms have changed. Please review and accept them again."));
            done->finish();
        };
        if (!contract_->loading()) {
            told();
            return;
        }
        auto* watch = new QObject(this);
        connect(contract_, &CheckoutConsentModel::loadingChanged, watch, [this, watch, told] {
            if (contract_->loading())
                return;
            watch->deleteLater();
            told();
        });
        return;
    } catch (const std::exception& failure) {
        // No answer (no connection, a time-out) or anything else: its own words, which the panel shows
        // as the friendly error text.
        setStage(std::nullopt);
        setMessage(QString::fromUtf8(failure.what()));
        done->finish();
        return;
    }

    const auto id = stringMember(answer, "checkout_id");
    if (!id) {
        setStage(std::nullopt);
        setMessage(ui::localized("The checkout could not be opened."));
        done->finish();
        return;
    }
    // Anything but a text that is an absolute URL means that no payment page is due.
    const auto urlText = stringMember(answer, "url");
    const auto url = urlText ? Url::parse(*urlText) : std::nullopt;
    setCheckout(Checkout{qtext(*id), url ? std::optional<QUrl>(QUrl(qtext(url->text()))) : std::nullopt});

    // The record is on disk before the buyer pays: the session follows it from there, whatever
    // becomes of this panel.
    bool recorded = true;
    try {
        session_.recordPrintOrder(request.record(*id, answer, offer, paper(), frame(), std::chrono::system_clock::now()));
    } catch (const EngineError&) {
        recorded = false;
    }
    const QString unsaved = ui::localized("The order could not be saved in the project folder. Check that the folder "
                                          "can be written, then try again.");

    if (!url) {
        // A gift code paid the whole order: straight on to the print file, the stage kept until that
        // path changes it.
        if (!recorded)
            setMessage(unsaved);
        // The checkout's future finishes when the hand-off has ended, however it ended.
        handOverPrintFile().then(this, [done](QFuture<void>) { done->finish(); }).onCanceled(this, [done] {
            done->finish();
        });
        return;
    }
    if (!recorded) {
        setStage(std::nullopt);
        setMessage(unsaved);
    } else if (!url->isPlainHTTPS()) {
        // A page elsewhere than on plain https is not opened; the record stays for the session.
        setStage(std::nullopt);
        setMessage(ui::localized("The checkout could not be opened."));
    } else {
        setStage(PrintOrderSheet::Stage::paying());
    }
    done->finish();
}

}  // namespace rirazovar
