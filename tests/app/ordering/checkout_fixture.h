#pragma once
// What the tests of the order details and the checkout share: an order panel on the loopback shop with
// one offer and the current terms, filled in as a buyer who is ready to pay leaves it.
#include <QTest>

#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/purchases.h"
#include "tests/app/ordering/order_panel_fixture.h"

namespace rirazovar::testing {

// The one offer the shop quotes: 89 euros, 94 with its total, printed in the Netherlands.
inline JSON dutchOffer()
{
    return offer("q-nl", 8900, JSON::object({{"total_cents", 9400}, {"currency", "EUR"}, {"pdf_profile", "prodigi"},
                                             {"made_in", "NL"}, {"delivery_days", JSON::array({3, 5})}}));
}

inline PrintOrderSheet::Address dutchAddress()
{
    return {QStringLiteral("Anna Jansen"), QStringLiteral("Dam 1"), QString(), QStringLiteral("1012 JS"),
            QStringLiteral("Amsterdam"), QString(), QString()};
}

class CheckoutFixture : public OrderPanelFixture {
public:
    CheckoutFixture()
    {
        answerQuotes(options({dutchOffer()}));
        shop.server.answer("GET", "/shop/contracts/current",
                           LoopbackServer::Answer::json(termsDocument(Purchases::languageCode().toStdString())));
    }

    // A panel on screen with the prices and the terms in, the address, the terms accepted and the
    // artwork approved: ready to pay (the test checks that it has no reason left).
    PrintOrderPanel& ready(Package package = Package::printed)
    {
        PrintOrderPanel& order = make(package);
        order.setAddress(dutchAddress());
        order.setCountry(QStringLiteral("NL"));
        order.appear();
        (void)loaded(order);
        order.contract().setAccepted(true);
        order.setApproved(true);
        return order;
    }
    // Waits until the panel has its offers and its terms.
    [[nodiscard]] static bool loaded(PrintOrderPanel& order)
    {
        return QTest::qWaitFor([&] { return !order.offers().empty() && order.contract().consent().document(); });
    }

    // The checkout requests received so far.
    [[nodiscard]] std::vector<LoopbackServer::Request> checkouts() const
    {
        return shop.server.requests("/shop/checkout");
    }
    // Answers every checkout with the value.
    void answerCheckouts(const JSON& answer, int status = 200)
    {
        shop.server.answer("POST", "/shop/checkout", LoopbackServer::Answer::json(answer, status));
    }
};

}  // namespace rirazovar::testing
