#include "app/ordering/payment_page.h"

#include <QDesktopServices>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "app/base/localized.h"
#include "engine/core/url.h"
#include "show-support/icu_locale_kept.h"

namespace rirazovar {

namespace {

// Chromium's net errors that the status line words for itself.
constexpr int abortedLoad = -3;          // ERR_ABORTED: a load refused, stopped or replaced by another
constexpr int timedOut = -7;             // ERR_TIMED_OUT
constexpr int internetDisconnected = -106;
constexpr int connectionTimedOut = -118;

}  // namespace

// The page of the view: it answers every navigation by the payment policy.
class PaymentPage::Coordinator : public QWebEnginePage {
public:
    Coordinator(QWebEngineProfile* profile, PaymentPage& owner) : QWebEnginePage(profile, &owner), owner_(owner) {}

    // The main-frame address last refused: the browser still reports the start of its load (and then
    // its stop), which is no load of the page.
    QUrl refused;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        const Decision decision = policy(url, isMainFrame, owner_.checkoutID_);
        if (decision == Decision::allow)
            return true;
        if (isMainFrame)
            refused = url;
        if (decision == Decision::finish) {
            // After the browser has heard the answer: the owner may change what is shown.
            QMetaObject::invokeMethod(
                &owner_, [owner = &owner_] { if (owner->onFinished_) owner->onFinished_(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    PaymentPage& owner_;
};

PaymentPage::Opener& PaymentPage::opener()
{
    static Opener open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

QString PaymentPage::providerDomain() { return QStringLiteral(RIRAZOVAR_PAYMENT_PROVIDER_DOMAIN); }

bool PaymentPage::isProviderHost(const QString& host)
{
    const QString domain = providerDomain().toLower();
    const QString name = host.toLower();
    return !domain.isEmpty() && (name == domain || name.endsWith(u'.' + domain));
}

std::optional<QString> PaymentPage::checkoutValue(const QUrl& url)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView item : QStringView(query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView name = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(name.toUtf8()) != QLatin1String("checkout"))
            continue;
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

PaymentPage::Decision PaymentPage::policy(const QUrl& url, bool isMainFrame, const QString& checkoutID)
{
    if (url.isEmpty() || !url.isValid())
        return Decision::cancel;
    const QString host = url.host();
    if (isMainFrame && checkoutValue(url) == checkoutID && !host.isEmpty() && !isProviderHost(host))
        return Decision::finish;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("about") || scheme == QLatin1String("data") ||
        scheme == QLatin1String("blob"))
        return Decision::allow;
    return Decision::cancel;
}

bool PaymentPage::isPlainHTTPS(const QUrl& url)
{
    const auto parsed = Url::parse(url.toString(QUrl::FullyEncoded).toStdString());
    return parsed && parsed->isPlainHTTPS();
}

QString PaymentPage::failureDescription(int errorCode, const QString& errorString)
{
    switch (errorCode) {
    case internetDisconnected: return ui::localized("The Internet connection appears to be offline.");
    case timedOut:
    case connectionTimedOut: return ui::localized("The request timed out.");
    default: return errorString;
    }
}

PaymentPage::PaymentPage(QUrl url, QString checkoutID, std::function<void(const LoadState&)> onLoadState,
                         std::function<void()> onFinished, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), checkoutID_(std::move(checkoutID)), onLoadState_(std::move(onLoadState)),
      onFinished_(std::move(onFinished)),
      // A profile without a storage name is off the record: nothing the buyer types reaches the disk.
      profile_(keepingIcuLocale([this] { return new QWebEngineProfile(this); })),
      page_(new Coordinator(profile_, *this)), view_(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("paymentPage"));
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    // Notifications, the camera, the location and the like are not the payment's business.
    connect(page_, &QWebEnginePage::featurePermissionRequested, this,
            [page = page_](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    // A new window is never made: its plain https address goes to the browser.
    connect(page_, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
        if (isPlainHTTPS(request.requestedUrl()))
            opener()(request.requestedUrl());
    });
    connect(page_, &QWebEnginePage::loadingChanged, this, &PaymentPage::followLoading);
    view_->setPage(page_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    timeout_.setSingleShot(true);
    timeout_.setInterval(loadTimeout);
    connect(&timeout_, &QTimer::timeout, this, &PaymentPage::timeOut);
    loadCheckout();
}

// The view goes before its page, and the page before its profile.
PaymentPage::~PaymentPage()
{
    timeout_.stop();
    delete view_;
    delete page_;
    delete profile_;
}

void PaymentPage::setReloadToken(int token)
{
    if (token == reloadToken_)
        return;
    reloadToken_ = token;
    loadCheckout();
}

QUrl PaymentPage::currentUrl() const { return page_->url(); }

void PaymentPage::setLoadTimeout(std::chrono::milliseconds timeout)
{
    timeout_.setInterval(timeout);
    if (timeout_.isActive())
        timeout_.start();
}

void PaymentPage::loadCheckout()
{
    timeout_.start();
    view_->load(url_);
}

void PaymentPage::followLoading(const QWebEngineLoadingInfo& info)
{
    const auto report = [this](const LoadState& state) {
        if (onLoadState_)
            onLoadState_(state);
    };
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // A refused navigation is no load.
        if (!page_->refused.isEmpty() && info.url() == page_->refused)
            return;
        report(LoadState::loading());
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        timeout_.stop();
        report(LoadState::loaded());
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // What the browser reports for a refused navigation, a stopped load and one that another
        // replaced (its aborted load): nothing failed, nothing changes.
        if (info.url() == page_->refused)
            page_->refused.clear();
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorCode() == abortedLoad)
            return;
        timeout_.stop();
        report(LoadState::failed(failureDescription(info.errorCode(), info.errorString())));
        return;
    }
}

void PaymentPage::timeOut()
{
    view_->stop();
    if (onLoadState_)
        onLoadState_(LoadState::failed(failureDescription(timedOut, QString())));
}

}  // namespace rirazovar
