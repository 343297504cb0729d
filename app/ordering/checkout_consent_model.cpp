#include "app/ordering/checkout_consent_model.h"

#include "app/base/localized.h"
#include "app/base/task_cancellation.h"
#include "app/ordering/purchases.h"

namespace rirazovar {

CheckoutConsentModel::CheckoutConsentModel(QObject* parent) : QObject(parent) {}

// A load still running ends with the model: its task goes with it.
CheckoutConsentModel::~CheckoutConsentModel() = default;

void CheckoutConsentModel::setConsent(CheckoutConsent consent)
{
    if (consent == consent_)
        return;
    consent_ = std::move(consent);
    emit consentChanged();
}

void CheckoutConsentModel::setAccepted(bool accepted)
{
    CheckoutConsent consent = consent_;
    consent.setAccepted(accepted);
    setConsent(std::move(consent));
}

std::optional<QString> CheckoutConsentModel::blocker() const
{
    if (loading_)
        return ui::localized("Loading terms…");
    if (failed_ || !consent_.document())
        return ui::localized("The terms could not be loaded. Try again before paying.");
    if (!consent_.accepted())
        return ui::localized("Accept the terms of sale to continue.");
    return std::nullopt;
}

std::optional<AcceptedContract> CheckoutConsentModel::accepted() const { return consent_.agreement(); }

void CheckoutConsentModel::reload()
{
    if (loading_)
        return;
    setConsent(CheckoutConsent());
    setFailed(false);
    setLoading(true);
    auto load = std::make_shared<TaskCancellation>();
    load_ = load;
    Purchases::currentTerms(load)
        .then(this,
              [this, load](const CheckoutContract& terms) {
                  // Terms that arrive after the load was ended are not shown: it failed.
                  if (load->isCancelled()) {
                      setFailed(true);
                      return;
                  }
                  CheckoutConsent consent;
                  consent.replace(terms);
                  setConsent(std::move(consent));
              })
        .onFailed(this,
                  [this] {
                      // The reason is not shown: the view offers "Retry" and the blocker says why
                      // paying waits.
                      setFailed(true);
                  })
        .then(this, [this, load] {
            if (load_ == load)
                load_ = nullptr;
            setLoading(false);
        });
}

void CheckoutConsentModel::cancel()
{
    if (load_)
        load_->cancel();
}

void CheckoutConsentModel::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    emit loadingChanged();
}

void CheckoutConsentModel::setFailed(bool failed)
{
    if (failed == failed_)
        return;
    failed_ = failed;
    emit failedChanged();
}

}  // namespace rirazovar
