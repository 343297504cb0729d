#pragma once
// How one answer of the show server reaches Qt WebEngine, whose scheme replies (in Qt 6.4) carry no
// status and no headers: a 200 becomes a reply with the body, a video's ranged answer a reply with its
// file (the web engine cuts the request's range from it, 206 and Content-Range included), the
// manifest's 400 a reply with its JSON (the page reads its "error"), and every other status a failure.
// The web engine cuts a request's range out of a body reply too, and a range it cannot satisfy there ends
// the process (Qt 6.4): a body asked for with a range that is not one satisfiable range of it fails.
// A body is handed on, never copied: the server's bytes move into the reply and from there into the
// device the web engine reads.
#include <QByteArray>
#include <QIODevice>
#include <QWebEngineUrlRequestJob>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/shows/show_server.h"

namespace rirazovar {

struct ShowSchemeReply {
    // NoError: reply; anything else: fail the request with it.
    QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
    QByteArray contentType;
    // The body of the server's answer, taken over from it.
    std::vector<std::uint8_t> body;
    // The whole file of a ranged answer, with its length when the answer was made.
    std::optional<ShowServer::Response::FileSpan> file;

    friend bool operator==(const ShowSchemeReply&, const ShowSchemeReply&) = default;
};

// The reply to a request with that Range value (absent without one); the answer's body moves into it.
[[nodiscard]] ShowSchemeReply showSchemeReply(ShowServer::Response response, const std::optional<std::string>& range);

// A reply's body as the web engine reads it: a read-only, seekable device that owns the bytes it serves.
class ShowReplyBody : public QIODevice {
public:
    // Opened for reading.
    explicit ShowReplyBody(std::vector<std::uint8_t> bytes, QObject* parent = nullptr);

    [[nodiscard]] qint64 size() const override;
    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace rirazovar
