#pragma once
// What the order panel's tests share: a small shop catalogue, the open project (the session's fixture,
// its actions recorded, a render writing the paper it was given into the layout), the loopback shop with
// a quote answer the test sets, a frame choice kept here as the storefront keeps its own, and an address
// search whose answers the test gives.
#include <QFuture>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/base/print_order_sheet.h"
#include "app/ordering/address_search.h"
#include "app/ordering/print_order_panel.h"
#include "app/session/studio_session.h"
#include "engine/core/json.h"
#include "engine/print/catalog.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar::testing {

// Three print sizes (the inch one only to the US), the four frames, five delivery countries.
inline JSON orderCatalogue()
{
    return JSON::parse(R"({"print": {"sizes": ["50x70", "70x100", "US18x24"],
                                     "frames": ["none", "black", "white", "oak"],
                                     "launch_countries": ["NL", "BE", "DE", "GB", "US"],
                                     "availability": {"US18x24": ["US"]},
                                     "delivery_scope": {"en": "Prints go to the Netherlands, Belgium, Germany, the UK and the US."}}})");
}

// An address search that answers at once, as the test tells it.
class FakeAddressSearch : public AddressSearch {
public:
    // The completions of any fragment; none makes the search fail.
    std::optional<std::vector<Completion>> completions = std::vector<Completion>{};
    // The postal address per completion title; a title not listed finds nothing; `resolveFails` fails.
    std::map<QString, PostalAddress> places;
    bool resolveFails = false;

    std::vector<QString> fragments;  // every fragment asked, in order
    int cancels = 0;

    QFuture<std::vector<Completion>> complete(const QString& fragment) override
    {
        fragments.push_back(fragment);
        if (!completions)
            return QtFuture::makeExceptionalFuture<std::vector<Completion>>(
                std::make_exception_ptr(std::runtime_error("The search failed.")));
        return QtFuture::makeReadyFuture(*completions);
    }
    void cancel() override { ++cancels; }
    QFuture<std::optional<PostalAddress>> resolve(const Completion& completion) override
    {
        if (resolveFails)
            return QtFuture::makeExceptionalFuture<std::optional<PostalAddress>>(
                std::make_exception_ptr(std::runtime_error("The look-up failed.")));
        const auto place = places.find(completion.title);
        return QtFuture::makeReadyFuture(place != places.end() ? std::optional<PostalAddress>(place->second)
                                                               : std::optional<PostalAddress>());
    }
};

// Completions titled "Street 1", "Street 2" …
inline std::vector<AddressSearch::Completion> streets(int count)
{
    std::vector<AddressSearch::Completion> list;
    for (int index = 1; index <= count; ++index)
        list.push_back({QStringLiteral("Street %1").arg(index), QStringLiteral("Town")});
    return list;
}

class OrderPanelFixture {
public:
    // The project on `paper`, in a fresh home, with the small catalogue.
    explicit OrderPanelFixture(const std::string& paper = "50x70")
    {
        Catalog::setRaw(orderCatalogue());
        project.setCurrentMember("paper", paper);
        // A render writes its paper into the layout, as the engine's would.
        actions.body = [](const StudioSession::ActionRequest& request, const StudioActions::Progress&) {
            if (request.action != "render")
                return;
            JSON layout = request.store.currentLayout();
            layout.set("paper", request.payload["paper"].value_or(JSON()));
            request.store.setCurrent(layout);
        };
        session = std::make_unique<StudioSession>(project.root(), actions.call());
        waitUntilIdle(*session);
    }
    ~OrderPanelFixture()
    {
        panel.reset();
        session.reset();
        settle();
        Catalog::setRaw(std::nullopt);
    }
    OrderPanelFixture(const OrderPanelFixture&) = delete;
    OrderPanelFixture& operator=(const OrderPanelFixture&) = delete;

    // A new panel for the package; `changeSize` counts its calls into sizeChanges.
    PrintOrderPanel& make(Package package = Package::framed, bool changeSize = true,
                          std::shared_ptr<AddressSearch> search = nullptr)
    {
        panel.reset();
        std::function<void()> change;
        if (changeSize)
            change = [this] { ++sizeChanges; };
        panel = std::make_unique<PrintOrderPanel>(
            *session, change, package,
            PrintOrderPanel::FrameBinding{[this] { return frame; }, [this](const QString& chosen) { frame = chosen; }},
            std::move(search));
        return *panel;
    }

    // Answers every quote with the text.
    void answerQuotes(const std::string& answer, int status = 200)
    {
        shop.server.answer("POST", "/shop/quote", LoopbackServer::Answer{status, answer, "application/json", {}});
    }
    // The quote request bodies received so far.
    [[nodiscard]] std::vector<JSON> quoteBodies() const
    {
        std::vector<JSON> bodies;
        for (const auto& request : shop.server.requests("/shop/quote"))
            bodies.push_back(request.json());
        return bodies;
    }
    // Asks for a quote and waits for its outcome.
    [[nodiscard]] bool quote()
    {
        const QFuture<void> asked = panel->refreshQuote();
        return finishes(asked);
    }

    TemporaryHome home;
    SessionProject project;
    FakeActions actions;
    std::unique_ptr<StudioSession> session;
    LoopbackShop shop;
    QString frame = QStringLiteral("oak");
    int sizeChanges = 0;
    std::unique_ptr<PrintOrderPanel> panel;
};

// The text of one offer answer: its id, its price (none for no "price_cents") and further members.
inline JSON offer(const std::string& id, std::optional<std::int64_t> cents, JSON more = JSON::object())
{
    JSON value = JSON::object({{"quote_id", id}});
    if (cents)
        value.set("price_cents", JSON::fromInt(*cents));
    for (const auto& [key, member] : more.asObject().value_or({}))
        value.set(key, member);
    return value;
}

inline std::string options(std::initializer_list<JSON> offers)
{
    return JSON::object({{"options", JSON(JSON::Array(offers))}}).pythonCanonicalText();
}

}  // namespace rirazovar::testing
