#include "show-support/show_scheme_reply.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
        reply.body = std::move(response.body);
    } else if (response.status == 404) {
        reply.error = QWebEngineUrlRequestJob::UrlNotFound;
    } else if (response.status == 503) {
        reply.error = QWebEngineUrlRequestJob::RequestAborted;
    } else {
        reply.error = QWebEngineUrlRequestJob::RequestFailed;
    }
    return reply;
}

ShowReplyBody::ShowReplyBody(std::vector<std::uint8_t> bytes, QObject* parent) : QIODevice(parent), bytes_(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

qint64 ShowReplyBody::size() const
{
    return static_cast<qint64>(bytes_.size());
}

qint64 ShowReplyBody::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 count = std::clamp<qint64>(size() - at, 0, std::max<qint64>(maxSize, 0));
    if (count > 0)
        std::memcpy(data, bytes_.data() + at, static_cast<std::size_t>(count));
    return count;
}

qint64 ShowReplyBody::writeData(const char*, qint64)
{
    return -1;  // read-only
}

}  // namespace rirazovar
