#include "data/HttpLinkHandler.h"

HttpLinkHandler::HttpLinkHandler(QObject *parent)
    : GenericLinkHandler(parent)
{ }

HttpLinkHandler::~HttpLinkHandler() = default;

GenericLinkHandler::Result HttpLinkHandler::handle(const CorvantaUrl &link)
{
    if (link.isCorvantaUrl())
        return Invalid;
    const QUrl url = link.toUrl();
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return Invalid;
    emit importFromUrls({url}, QStringLiteral("CommandLine/Dock/Web"), true);
    return Handled;
}

#include "moc_HttpLinkHandler.cpp"
