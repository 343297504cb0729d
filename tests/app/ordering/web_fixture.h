#pragma once
// What the ordering area's browser tests share: they run under an X server in memory (the ctest entries
// app_ordering_payment_*), skip on the offscreen platform of the area's own run, and give the page
// addresses on this machine that refuse every connection or never answer, so that nothing reaches the
// network.
#include <QGuiApplication>
#include <QString>
#include <QTest>
#include <QUrl>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rirazovar::testing {

// True where the browser can run; otherwise the caller skips.
[[nodiscard]] inline bool hasBrowserDisplay() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// A loopback port that listens but never takes a connection: a page there loads until it is stopped.
class SilentPort {
public:
    SilentPort()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket_, 16) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(socket_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] QUrl url(const QString& path = QStringLiteral("/pay")) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path));
    }

private:
    int socket_ = -1;
    int port_ = 0;
};

// A loopback port nothing listens on (one the system gave and took back): every connection is refused.
[[nodiscard]] inline int closedPort()
{
    const SilentPort taken;
    return taken.port();
}

// A page of the text's HTML, as a data address.
[[nodiscard]] inline QUrl htmlPage(const QString& html)
{
    return QUrl(QStringLiteral("data:text/html;charset=utf-8,") + QString::fromLatin1(QUrl::toPercentEncoding(html)));
}

}  // namespace rirazovar::testing
