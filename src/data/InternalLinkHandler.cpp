/*
 * Turns a link with the host "join" into the signal showJoinCorvantaForm and answers Ignored for
 * other hosts.
 */
#include "data/InternalLinkHandler.h"

#include <QUrl>
#include <QUrlQuery>

InternalLinkHandler::InternalLinkHandler(QObject *parent)
    : GenericLinkHandler(parent)
{ }

InternalLinkHandler::~InternalLinkHandler() = default;

GenericLinkHandler::Result InternalLinkHandler::handle(const CorvantaUrl &link)
{
    const QUrl url(link.sourceString(), QUrl::TolerantMode);
    if (url.host(QUrl::FullyDecoded) != QLatin1String("join"))
        return Ignored;
    QString referrer = QStringLiteral("InternalLink");
    const QUrlQuery query(url);
    // The path keeps its leading slash, so "/blog" is passed on as it stands. A referrer item that
    // is present but empty still wins over it.
    const QString path = url.path(QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("referrer")))
        referrer = query.queryItemValue(QStringLiteral("referrer"));
    else if (!path.isEmpty())
        referrer = path;
    emit showJoinCorvantaForm(referrer);
    return Handled;
}

#include "moc_InternalLinkHandler.cpp"
