// The order panel after the checkout: the watch on the payment, the print file's hand-off and the end of
// the order in the completion screen.
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <utility>

#include "app/base/failure_text.h"
#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/base/task_cancellation.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/purchases.h"
#include "app/session/print_orders.h"
#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"

namespace rirazovar {

using Stage = PrintOrderSheet::Stage;

// One watch: the checkout it asks about, the rounds asked so far, and its end.
struct PrintOrderPanel::PaymentWatch {
    std::string checkout;
    std::shared_ptr<TaskCancellation> cancellation;
    int round = 0;
    QPromise<void> done;

    void end()
    {
        if (!done.future().isFinished())
            done.finish();
    }
};

void PrintOrderPanel::setPaymentPolling(std::chrono::milliseconds pause, int rounds)
{
    pollPause_ = pause;
    pollRounds_ = rounds;
}

QFuture<void> PrintOrderPanel::pollPayment(std::shared_ptr<TaskCancellation> cancellation)
{
    if (!checkout_)
        return QtFuture::makeReadyFuture();
    auto watch = std::make_shared<PaymentWatch>();
    watch->checkout = checkout_->id.toStdString();
    watch->cancellation = cancellation != nullptr ? std::move(cancellation) : std::make_shared<TaskCancellation>();
    watch->done.start();
    QFuture<void> ended = watch->done.future();
    askPaymentStatus(watch);
    return ended;
}

void PrintOrderPanel::askPaymentStatus(const std::shared_ptr<PaymentWatch>& watch)
{
    // After the last round the watch ends without a word, and the page stays: a payment that comes
    // later reaches the order's record through the session's refresh.
    if (watch->cancellation->isCancelled() || watch->round >= pollRounds_) {
        watch->end();
        return;
    }
    ++watch->round;
    // A panel that goes takes the answer with it; the watch's end then comes with its last owner.
    static_cast<void>(Purchases::checkoutStatus(watch->checkout, watch->cancellation)
                          .then(this, [this, watch](QFuture<JSON> answered) {
                              JSON answer;
                              try {
                                  answer = answered.result();
                              } catch (...) {
                                  // No answer, or a refusal: asked again after the pause, unseen.
                                  pausePaymentWatch(watch);
                                  return;
                              }
                              // An answer about no checkout or another one is no answer: it would add
                              // a record or change another order. Asked again after the pause.
                              if (!PrintOrderSheet::isAbout(answer, watch->checkout)) {
                                  pausePaymentWatch(watch);
                                  return;
                              }
                              // Every answer about the checkout reaches its record, whatever it says.
                              if (auto failure = session::failureOf([&] {
                                      session_.recordPrintOrder(PrintOrderSheet::orderUpdate(answer));
                                  }))
                                  setMessage(*failure);
                              if (watch->cancellation->isCancelled()) {
                                  watch->end();
                                  return;
                              }
                              const auto status = stringMember(answer, "status");
                              if (status == "paid") {
                                  static_cast<void>(handOverPrintFile().then([watch](QFuture<void>) { watch->end(); }));
                              } else if (status == "expired") {
                                  setMessage(ui::localized("The payment page expired. Start the order again."));
                                  watch->end();
                              } else if (status == "refunded") {
                                  setMessage(ui::localized("This payment was refunded."));
                                  watch->end();
                              } else {
                                  pausePaymentWatch(watch);
                              }
                          })
                          .onCanceled(this, [this, watch] { pausePaymentWatch(watch); }));
}

void PrintOrderPanel::pausePaymentWatch(const std::shared_ptr<PaymentWatch>& watch)
{
    // The pause ends at its time or as soon as the watch is cancelled, once; the next round then looks.
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    const auto next = [this, pause, watch, ended = std::make_shared<bool>(false)] {
        if (std::exchange(*ended, true))
            return;
        pause->stop();
        pause->deleteLater();
        askPaymentStatus(watch);
    };
    connect(pause, &QTimer::timeout, this, next);
    connect(watch->cancellation.get(), &TaskCancellation::cancelled, pause, next);
    pause->start(pollPause_);
}

std::string PrintOrderPanel::printProfile() const
{
    const std::string checkout = checkout_ ? checkout_->id.toStdString() : std::string();
    for (const JSON& order : readPrintOrders(session_.store().data())) {
        if (stringMember(order, "checkout_id") != checkout)
            continue;
        if (auto profile = stringMember(order, "pdf_profile"))
            return *profile;
        break;
    }
    if (const auto offer = chosenOffer())
        if (auto profile = stringMember(*offer, "pdf_profile"))
            return *profile;
    return defaultPrintProfile;
}

QFuture<void> PrintOrderPanel::handOverPrintFile()
{
    if (!checkout_)
        return QtFuture::makeReadyFuture();
    const std::string checkout = checkout_->id.toStdString();
    const std::string profile = printProfile();
    setStage(Stage::preparing(ui::localized("Paid. Preparing the print file for the printer…")));
    auto progress = [panel = QPointer<PrintOrderPanel>(this)](const QString& text) {
        if (panel)
            panel->setStage(Stage::preparing(text));
    };
    // The session delivers the file whatever becomes of the page or of this panel, and marks the order's
    // record when the file is sent; a second hand-off of the checkout joins the delivery under way.
    QFuture<void> sent = handOff_ ? handOff_(checkout, profile, progress) : session_.sendPrintFile(checkout, profile, progress);
    return sent
        .then(this,
              [this](QFuture<void> delivered) {
                  try {
                      delivered.waitForFinished();
                  } catch (const StudioSession::PrintStillPreparing&) {
                      // The print is still being made: the session sends the file once it is.
                  } catch (...) {
                      setStage(Stage::unsent(failureText(std::current_exception(), ui::localized("Something went wrong."))));
                      return;
                  }
                  finishOrder();
              })
        .onCanceled(this, [this] { setStage(Stage::unsent(ui::localized("Something went wrong."))); });
}

bool PrintOrderPanel::isCurrentCheckout(const JSON& record) const
{
    const auto id = stringMember(record, "checkout_id");
    if (!checkout_)
        return !id.has_value();
    return id == checkout_->id.toStdString();
}

void PrintOrderPanel::finishOrder()
{
    setStage(std::nullopt);
    std::optional<JSON> record;
    for (JSON& order : readPrintOrders(session_.store().data())) {
        if (isCurrentCheckout(order)) {
            record = std::move(order);
            break;
        }
    }
    Completion completion{qtext(paper()), frame(), std::nullopt, std::nullopt, std::nullopt};
    if (const auto offer = chosenOffer())
        completion.delivery = deliveryWindow(*offer);
    if (record) {
        if (const auto number = stringMember(*record, "order_number"))
            completion.order = qtext(*number);
        if (const auto address = stringMember(*record, "address"))
            completion.address = qtext(*address);
    }
    // The completion first: the studio shows the completion screen as the step reaches the order.
    session_.setCompletion(std::move(completion));
    session_.setStep(JourneyStep::order);
}

}  // namespace rirazovar
