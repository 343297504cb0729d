#pragma once
// The buyer's consent to the shop's current terms of sale, as the order panel holds it: the terms
// loaded from the shop, whether the buyer accepted them, and why paying is still blocked. Every load,
// whatever its outcome, withdraws an earlier acceptance: the buyer accepts the terms on screen now.
// Lives on the GUI thread; nothing of it is stored.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "engine/print/terms_of_sale.h"

namespace rirazovar {

class TaskCancellation;

class CheckoutConsentModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(rirazovar::CheckoutConsent consent READ consent WRITE setConsent NOTIFY consentChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
public:
    // No terms, not accepted, not loading, not failed; loads nothing.
    explicit CheckoutConsentModel(QObject* parent = nullptr);
    ~CheckoutConsentModel() override;

    // The terms, if any, and whether the buyer accepted them. The check box writes the acceptance.
    [[nodiscard]] const CheckoutConsent& consent() const { return consent_; }
    void setConsent(CheckoutConsent consent);
    void setAccepted(bool accepted);
    // A load runs.
    [[nodiscard]] bool loading() const { return loading_; }
    // The last load failed (or was ended).
    [[nodiscard]] bool failed() const { return failed_; }

    // Why paying is blocked by the terms, in the user's language; none once terms are loaded and accepted.
    [[nodiscard]] std::optional<QString> blocker() const;
    // The terms as accepted; none until terms are loaded and the buyer accepted them.
    [[nodiscard]] std::optional<AcceptedContract> accepted() const;

    // Loads the shop's current terms, unless a load runs already (that one stands). The consent is
    // cleared at once; on success it holds the new terms, not accepted; a failure leaves it cleared and
    // sets failed.
    void reload();
    // Ends a running load (the panel went off screen); it counts as failed.
    void cancel();

signals:
    void consentChanged();
    void loadingChanged();
    void failedChanged();

private:
    void setLoading(bool loading);
    void setFailed(bool failed);

    CheckoutConsent consent_;
    bool loading_ = false;
    bool failed_ = false;
    std::shared_ptr<TaskCancellation> load_;
};

}  // namespace rirazovar
