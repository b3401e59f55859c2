#include "ui/links/ExternalLinkHandler.h"

#include <QDebug>

#include "shared/system/DesktopServices.h"

ExternalLinkHandler::ExternalLinkHandler(QObject *parent)
    : GenericLinkHandler(parent)
{ }

ExternalLinkHandler::~ExternalLinkHandler() = default;

GenericLinkHandler::Result ExternalLinkHandler::handle(const CorvantaUrl &link)
{
    if (link.sourceString().isEmpty())
        return Invalid;
    const QUrl url(link.sourceString(), QUrl::TolerantMode);
    if (!isOpenableOutside(url)) {
        logRefusedLink(url);
        return Invalid;
    }
    // Handled whatever the desktop made of it: nobody else could do better.
    DesktopServices::openUrl(url);
    return Handled;
}

bool ExternalLinkHandler::isOpenableOutside(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                || scheme == QLatin1String("mailto"));
}

bool ExternalLinkHandler::openOutside(const QUrl &url)
{
    if (!isOpenableOutside(url)) {
        logRefusedLink(url);
        return false;
    }
    return DesktopServices::openUrl(url);
}

void ExternalLinkHandler::logRefusedLink(const QUrl &url)
{
    // The scheme only: the rest of a link may carry tokens.
    qWarning() << "Not opening a link of the scheme" << url.scheme() << "outside the program";
}

QSharedPointer<GenericLinkHandler> defaultLinkHandler()
{
    // Thread-safe one-time creation; destroyed at exit.
    static const QSharedPointer<GenericLinkHandler> handler(new ExternalLinkHandler);
    return handler;
}

#include "moc_ExternalLinkHandler.cpp"
