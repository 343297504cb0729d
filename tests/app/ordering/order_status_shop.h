#pragma once
// The shop's side of a paid order on a loopback server: order-status answers by checkout, upload targets
// on its own storage, and the print files the storage received. The session reaches it through the shop
// client the application registers at launch.
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "tests/support/loopback_server.h"

namespace rirazovar::testing {

class OrderStatusShop {
public:
    explicit OrderStatusShop(LoopbackServer& server) : server_(server)
    {
        StudioSession::registerShop(Purchases::checkoutStatus, Purchases::uploadPrintPDF);
        server.route("GET", "/shop/licence", [this](const LoopbackServer::Request& request) {
            const std::string checkout = request.queryItem("checkout").value_or("");
            std::function<void(const std::string&)> hook;
            std::optional<JSON> answer;
            {
                const std::lock_guard guard(mutex_);
                hook = onStatus;
                if (const auto found = answers_.find(checkout); found != answers_.end())
                    answer = found->second;
            }
            if (hook)
                hook(checkout);
            return answer ? LoopbackServer::Answer::json(*answer)
                          : LoopbackServer::Answer::json(JSON::object({{"error", "unknown"}}), 404);
        });
        server.route("POST", "/shop/upload-url", [this](const LoopbackServer::Request& request) {
            const std::string checkout = stringMember(request.json(), "checkout_id").value_or("none");
            return LoopbackServer::Answer::json(JSON::object({{"url", server_.origin() + "/storage/" + checkout + ".pdf"}}));
        });
    }
    OrderStatusShop(const OrderStatusShop&) = delete;
    OrderStatusShop& operator=(const OrderStatusShop&) = delete;

    // What the shop answers about a checkout from now on.
    void answer(const std::string& checkout, const JSON& value)
    {
        const std::lock_guard guard(mutex_);
        answers_[checkout] = value;
    }
    // How the storage takes the file of a checkout: run is called on the server's thread first.
    void storage(const std::string& checkout, int status = 200, std::function<void()> run = {})
    {
        server_.route("PUT", "/storage/" + checkout + ".pdf", [status, run](const LoopbackServer::Request&) {
            if (run)
                run();
            return LoopbackServer::Answer{status, "", "text/plain", {}};
        });
    }
    [[nodiscard]] QStringList asked() const
    {
        QStringList checkouts;
        for (const auto& request : server_.requests("/shop/licence"))
            checkouts << QString::fromStdString(request.queryItem("checkout").value_or("?"));
        return checkouts;
    }
    [[nodiscard]] std::vector<LoopbackServer::Request> uploads(const std::string& checkout) const
    {
        return server_.requests("/storage/" + checkout + ".pdf");
    }

    // Called on the server's thread as each order-status request arrives, after its answer is chosen.
    std::function<void(const std::string& checkout)> onStatus;

private:
    LoopbackServer& server_;
    std::mutex mutex_;
    std::map<std::string, JSON> answers_;
};

}  // namespace rirazovar::testing
