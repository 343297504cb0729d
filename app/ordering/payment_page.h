#pragma once
// The payment provider's checkout page inside the order panel, in a browser view of its own that
// forgets everything when it goes: its profile is off the record (cookies, cache and site storage live
// in memory only), downloads are refused, and certificate errors stay refused. It keeps the payment
// inside the provider's pages:
//
// - only secure web content loads (https, and the about, data and blob pages a page makes itself);
//   every other navigation is refused without a word;
// - a link or script that asks for a new window has its https address opened in the browser, and no
//   second view is ever made;
// - the main frame sent back to the shop's return address for this checkout (any host outside the
//   provider's domain, with the query "checkout" holding the checkout id) is stopped there and taken as
//   the sign that the payment went through.
//
// It reports the state of its loads as they start, finish and fail; a load of the checkout page that
// has not ended after 60 seconds is stopped and reported failed. Lives on the GUI thread.
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace rirazovar {

class PaymentPage : public QWidget {
    Q_OBJECT
public:
    // Where the page's loads stand: a load started, the last one finished, or it failed (with the
    // failure's description).
    class LoadState {
    public:
        enum class Kind { loading, loaded, failed };

        [[nodiscard]] static LoadState loading() { return LoadState(Kind::loading, QString()); }
        [[nodiscard]] static LoadState loaded() { return LoadState(Kind::loaded, QString()); }
        [[nodiscard]] static LoadState failed(QString description) { return LoadState(Kind::failed, std::move(description)); }

        [[nodiscard]] Kind kind() const { return kind_; }
        // The failure's description; empty for the other two.
        [[nodiscard]] const QString& description() const { return description_; }

        friend bool operator==(const LoadState&, const LoadState&) = default;

    private:
        LoadState(Kind kind, QString description) : kind_(kind), description_(std::move(description)) {}

        Kind kind_;
        QString description_;
    };

    // What becomes of a navigation: it loads, it is refused, or it is refused as the payment's end.
    enum class Decision { allow, cancel, finish };

    // Opens an address in the desktop's browser.
    using Opener = std::function<void(const QUrl& url)>;
    // The opener of new windows and of "Pay in the browser instead": the desktop's default browser
    // (QDesktopServices) unless replaced.
    [[nodiscard]] static Opener& opener();

    static constexpr std::chrono::milliseconds loadTimeout{std::chrono::seconds(60)};

    // The payment provider's domain, set when the program is built ("stripe.com").
    [[nodiscard]] static QString providerDomain();
    // A host of the provider: the domain itself, or one that ends with "." and the domain (a look-alike
    // such as "notstripe.com" is not). Hosts are compared without regard to case.
    [[nodiscard]] static bool isProviderHost(const QString& host);
    // The value of the first query item named exactly "checkout" (decoded); none without such an item
    // or when the item has no "=".
    [[nodiscard]] static std::optional<QString> checkoutValue(const QUrl& url);
    // The decision on one navigation: a main-frame navigation to a host outside the provider's domain
    // whose "checkout" is the checkout id finishes; otherwise an https, about, data or blob address
    // loads and anything else (no address, http, file …) is refused.
    [[nodiscard]] static Decision policy(const QUrl& url, bool isMainFrame, const QString& checkoutID);
    // An address of plain https: the scheme "https" and a host.
    [[nodiscard]] static bool isPlainHTTPS(const QUrl& url);
    // The description of a failed load in the words the status line and ErrorText know: no connection,
    // a time-out, or the browser's own text.
    [[nodiscard]] static QString failureDescription(int errorCode, const QString& errorString);

    // Starts loading `url` at once. `onLoadState` hears every load state, `onFinished` the payment's end.
    PaymentPage(QUrl url, QString checkoutID, std::function<void(const LoadState&)> onLoadState,
                std::function<void()> onFinished, QWidget* parent = nullptr);
    ~PaymentPage() override;

    [[nodiscard]] const QString& checkoutID() const { return checkoutID_; }
    [[nodiscard]] int reloadToken() const { return reloadToken_; }
    // A token other than the current one loads the checkout page again; the same one changes nothing.
    void setReloadToken(int token);
    // The address the page shows now.
    [[nodiscard]] QUrl currentUrl() const;
    // How long a load of the checkout page may take before it is stopped (tests shorten it).
    void setLoadTimeout(std::chrono::milliseconds timeout);

private:
    class Coordinator;

    void loadCheckout();
    void followLoading(const QWebEngineLoadingInfo& info);
    void timeOut();

    QUrl url_;
    QString checkoutID_;
    std::function<void(const LoadState&)> onLoadState_;
    std::function<void()> onFinished_;
    int reloadToken_ = 0;
    QWebEngineProfile* profile_;
    Coordinator* page_;
    QWebEngineView* view_;
    QTimer timeout_;
};

}  // namespace rirazovar
