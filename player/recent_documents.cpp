#include "player/recent_documents.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QMimeDatabase>
#include <QSaveFile>
#include <cstdlib>

#include "player/player_window.h"

namespace rirazovar {

namespace {

const QString bookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

QDomElement child(QDomElement parent, const QString& name)
{
    QDomElement element = parent.firstChildElement(name);
    if (element.isNull())
        element = parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
    return element;
}

}  // namespace

std::filesystem::path recentlyUsedFile()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && std::filesystem::path(data).is_absolute())
        return std::filesystem::path(data) / "recently-used.xbel";
    const char* home = std::getenv("HOME");
    if (home != nullptr && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".local/share/recently-used.xbel";
    return {};
}

bool noteRecentDocument(const QUrl& url, const std::filesystem::path& list)
{
    if (list.empty() || !url.isLocalFile())
        return false;
    const QString file = QString::fromStdString(list.string());
    QDomDocument document;
    if (QFile existing(file); existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly) || !document.setContent(&existing, true)
            || document.documentElement().tagName() != QLatin1String("xbel"))
            return false;
    } else {
        document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                                  QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement root = document.createElement(QStringLiteral("xbel"));
        root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        root.setAttribute(QStringLiteral("xmlns:bookmark"), bookmarkNamespace);
        root.setAttribute(QStringLiteral("xmlns:mime"), mimeNamespace);
        document.appendChild(root);
    }
    QDomElement root = document.documentElement();
    const QString href = QString::fromUtf8(url.toEncoded());
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    QDomElement bookmark;
    for (QDomElement each = root.firstChildElement(QStringLiteral("bookmark")); !each.isNull();
         each = each.nextSiblingElement(QStringLiteral("bookmark")))
        if (each.attribute(QStringLiteral("href")) == href)
            bookmark = each;
    if (bookmark.isNull()) {
        bookmark = root.appendChild(document.createElement(QStringLiteral("bookmark"))).toElement();
        bookmark.setAttribute(QStringLiteral("href"), href);
        bookmark.setAttribute(QStringLiteral("added"), now);
        QDomElement metadata = document.createElement(QStringLiteral("metadata"));
        metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
        QDomElement mime = document.createElementNS(mimeNamespace, QStringLiteral("mime:mime-type"));
        mime.setAttribute(QStringLiteral("type"), QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name());
        metadata.appendChild(mime);
        metadata.appendChild(document.createElementNS(bookmarkNamespace, QStringLiteral("bookmark:applications")));
        child(bookmark, QStringLiteral("info")).appendChild(metadata);
    }
    bookmark.setAttribute(QStringLiteral("modified"), now);
    bookmark.setAttribute(QStringLiteral("visited"), now);

    // The player's own line among the applications that used the file.
    QDomElement applications =
        bookmark.firstChildElement(QStringLiteral("info")).firstChildElement(QStringLiteral("metadata"))
            .elementsByTagNameNS(bookmarkNamespace, QStringLiteral("applications")).item(0).toElement();
    if (applications.isNull())
        return false;
    QDomElement application;
    const QDomNodeList listed = applications.elementsByTagNameNS(bookmarkNamespace, QStringLiteral("application"));
    for (int index = 0; index < listed.size(); ++index)
        if (listed.item(index).toElement().attribute(QStringLiteral("name")) == QLatin1String(playerName))
            application = listed.item(index).toElement();
    if (application.isNull()) {
        application = applications.appendChild(document.createElementNS(bookmarkNamespace, QStringLiteral("bookmark:application")))
                          .toElement();
        application.setAttribute(QStringLiteral("name"), QString::fromUtf8(playerName));
        application.setAttribute(QStringLiteral("exec"), QStringLiteral("'ruvu-verero %u'"));
        application.setAttribute(QStringLiteral("count"), 0);
    }
    application.setAttribute(QStringLiteral("modified"), now);
    application.setAttribute(QStringLiteral("count"), application.attribute(QStringLiteral("count")).toInt() + 1);

    std::error_code error;
    std::filesystem::create_directories(list.parent_path(), error);
    // A temporary sibling, renamed over the list once written whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(document.toByteArray(2));
    return out.commit();
}

}  // namespace rirazovar
