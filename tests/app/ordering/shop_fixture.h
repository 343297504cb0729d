#pragma once
// What the ordering area's tests share: the shop service on a loopback server under "/shop/", with the
// shop client configured to reach and trust it while the fixture lives; the terms document it serves;
// the window its views are shown in; and waiting for the client's futures, which finish on the GUI
// thread.
#include <QFuture>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/look/studio_palette.h"
#include "app/ordering/purchases.h"
#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/loopback_server.h"

namespace rirazovar::testing {

inline constexpr const char* termsText = "1. Scope\nThese terms apply to every poster ordered.\n\n2. Prices\n"
                                         "Prices include VAT & delivery <b>within</b> the EU.\n";

// A terms document for the language; the acceptance text may be left out.
inline JSON termsDocument(const std::string& locale,
                          std::optional<std::string> acceptance = std::string("I accept the terms of sale & the "
                                                                              "withdrawal notice."),
                          const std::string& text = termsText)
{
    JSON consents = JSON::object({{"artwork_approval", "I approve the artwork."},
                                  {"digital_waiver", "I waive withdrawal for the file."},
                                  {"print_artwork_waiver", "I waive withdrawal for the print."},
                                  {"print_bundle_waiver", "I waive withdrawal for the bundle."}});
    if (acceptance)
        consents.set("terms_acceptance", *acceptance);
    return JSON::object({{"version", "2024-06"},
                         {"sha256", sha256Hex(text)},
                         {"locale", locale},
                         {"text", text},
                         {"status", "approved"},
                         {"consents", consents}});
}

class LoopbackShop {
public:
    LoopbackShop() : saved_(Purchases::configuration())
    {
        Purchases::configuration() = Purchases::Configuration{
            QString::fromStdString(server.origin() + "/shop/"), server.certificateFile(), saved_.requestTimeout};
    }
    ~LoopbackShop() { Purchases::configuration() = saved_; }
    LoopbackShop(const LoopbackShop&) = delete;
    LoopbackShop& operator=(const LoopbackShop&) = delete;

    LoopbackServer server;

private:
    Purchases::Configuration saved_;
};

// A route that answers only when the test lets it, or after five seconds: a silent service.
class SilentRoute {
public:
    explicit SilentRoute(LoopbackServer& server, const std::string& path)
    {
        server.route("GET", path, [released = released_](const LoopbackServer::Request&) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!released->load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return LoopbackServer::Answer::json(JSON::object());
        });
    }
    ~SilentRoute() { released_->store(true); }
    SilentRoute(const SilentRoute&) = delete;
    SilentRoute& operator=(const SilentRoute&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

// A view of the ordering area as its panel or column shows it: on the studio's paper, with a margin, at a
// fixed width.
template <typename View>
struct PaperWindow {
    QWidget window;
    View* view;

    template <typename... Arguments>
    PaperWindow(int width, int margin, Arguments&... arguments)
    {
        tintWithInk(window);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(margin, margin, margin, margin);
        view = new View(arguments..., &window);
        layout->addWidget(view);
        layout->addStretch(1);
        window.setFixedWidth(width);
    }
};

// Waits, running the GUI thread's events, until the future has finished.
template <typename T>
[[nodiscard]] bool finishes(const QFuture<T>& future, int milliseconds = 20000)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, milliseconds);
}

// The failure a finished future holds, when it is of that type.
template <typename Failure, typename T>
[[nodiscard]] std::optional<Failure> failureOf(QFuture<T> future)
{
    try {
        testing::waitForFuture(future);
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
    } catch (const Failure& failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace rirazovar::testing
