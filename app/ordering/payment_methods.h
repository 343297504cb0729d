#pragma once
// The payment methods the shop accepts, and the order form's row of them: one small outlined chip per
// method, wrapping onto further lines when the width runs out, read out as "Payment methods".
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace rirazovar {

struct PaymentMethod {
    std::string id;
    std::string symbol;               // its icon's name
    std::optional<std::string> name;  // a brand's own name, shown as it is; none for the localised "Card"

    // The chip's title.
    [[nodiscard]] QString title() const;

    // Card, "iDEAL | Wero", "Bancontact" and "Google Pay", in this order. Apple Pay is not offered on
    // this desktop.
    [[nodiscard]] static const std::vector<PaymentMethod>& all();

    friend bool operator==(const PaymentMethod&, const PaymentMethod&) = default;
};

// One method: its icon and title in the callout font and the muted ink, inside a hairline capsule, at
// its own size; read out as its title.
class PaymentMethodChip : public QWidget {
    Q_OBJECT
public:
    explicit PaymentMethodChip(PaymentMethod method, QWidget* parent = nullptr);

    [[nodiscard]] const PaymentMethod& method() const { return method_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaymentMethod method_;
    QString title_;
};

class PaymentMethodLabels : public QWidget {
    Q_OBJECT
public:
    // Between chips and between lines.
    static constexpr int spacing = 6;

    // `trailing` (taken as a child; none for nothing) follows the chips in the same flow.
    explicit PaymentMethodLabels(QWidget* trailing = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<PaymentMethodChip*>& chips() const { return chips_; }

private:
    std::vector<PaymentMethodChip*> chips_;
};

}  // namespace rirazovar
