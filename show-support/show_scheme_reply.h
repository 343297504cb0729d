#pragma once
// How one answer of the show server reaches Qt WebEngine, whose scheme replies (in Qt 6.4) carry no
// status and no headers: a 200 becomes a reply with the body, a video's ranged answer a reply with its
// file (the web engine cuts the request's range from it, 206 and Content-Range included), the
// manifest's 400 a reply with its JSON (the page reads its "error"), and every other status a failure.
// The web engine cuts a request's range out of a body reply too, and a range it cannot satisfy there ends
// the process (Qt 6.4): a body asked for with a range that is not one satisfiable range of it fails.
#include <QByteArray>
#include <QWebEngineUrlRequestJob>
#include <optional>
#include <string>

#include "engine/shows/show_server.h"

namespace rirazovar {

struct ShowSchemeReply {
    // NoError: reply; anything else: fail the request with it.
    QWebEngineUrlRequestJob::Error error = QWebEngineUrlRequestJob::NoError;
    QByteArray contentType;
    QByteArray body;
    // The whole file of a ranged answer, with its length when the answer was made.
    std::optional<ShowServer::Response::FileSpan> file;

    friend bool operator==(const ShowSchemeReply&, const ShowSchemeReply&) = default;
};

// The reply to a request with that Range value (absent without one).
[[nodiscard]] ShowSchemeReply showSchemeReply(ShowServer::Response response, const std::optional<std::string>& range);

}  // namespace rirazovar
