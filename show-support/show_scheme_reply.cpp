#include "show-support/show_scheme_reply.h"

namespace rirazovar {

ShowSchemeReply showSchemeReply(ShowServer::Response response, const std::optional<std::string>& range)
{
    ShowSchemeReply reply;
    const auto type = response.headers.find("Content-Type");
    const QByteArray contentType =
        type != response.headers.end() ? QByteArray::fromStdString(type->second) : QByteArrayLiteral("application/octet-stream");
    const bool ranged = response.span && (response.status == 200 || response.status == 206);
    const bool json = contentType == "application/json";
    if (ranged) {
        reply.contentType = contentType;
        reply.file = response.span;
    } else if ((response.status == 200 || (response.status == 400 && json)) && range &&
               !ShowServer::satisfiableRange(*range, static_cast<std::int64_t>(response.body.size()))) {
        reply.error = QWebEngineUrlRequestJob::RequestFailed;
    } else if (response.status == 200 || (response.status == 400 && json)) {
        reply.contentType = contentType;
        reply.body = QByteArray(reinterpret_cast<const char*>(response.body.data()), static_cast<qsizetype>(response.body.size()));
    } else if (response.status == 404) {
        reply.error = QWebEngineUrlRequestJob::UrlNotFound;
    } else if (response.status == 503) {
        reply.error = QWebEngineUrlRequestJob::RequestAborted;
    } else {
        reply.error = QWebEngineUrlRequestJob::RequestFailed;
    }
    return reply;
}

}  // namespace rirazovar
