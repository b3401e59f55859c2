/*
 * Routes links in two ways: openUrl sends a URL to the desktop, adding a tracking item when its
 * host is one of the two servers Account names, while openLink turns links of the program's own
 * scheme into signals and sends the others out untracked. The upsell type is shared by all
 * instances, so setUpsellType has to run before an UpsellAction link is opened.
 */
#include "ui/links/LinkHandler.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QUrlQuery>

#include "shared/account/Account.h"
#include "ui/links/ExternalLinkHandler.h"

QString LinkHandler::m_upsellType;

LinkHandler::LinkHandler(QObject *parent)
    : QObject(parent)
{ }

LinkHandler::~LinkHandler() = default;

QUrl LinkHandler::addTracking(const QUrl &url, Actions action)
{
    QString suffix
            = QLatin1Char('-') + QLatin1String(QMetaEnum::fromType<Actions>().valueToKey(action));
    if (action == UpsellAction)
        suffix += QLatin1Char('-') + m_upsellType;
    // With version 2.0 and HelpMenuAction the value is "2.0-Mac-x64-HelpMenuAction", so renaming
    // an enum key changes what is sent.
    const QString value
            = QCoreApplication::applicationVersion() + QLatin1String("-Mac-x64") + suffix;
    QUrl tracked = url;
    // Starts from the query already in the URL, so its items stay and the new one goes last.
    QUrlQuery query(tracked);
    query.addQueryItem(QStringLiteral("dorazer"), value);
    tracked.setQuery(query);
    return tracked;
}

bool LinkHandler::openUrl(const QUrl &url, Actions action)
{
    const QString host = url.host(QUrl::FullyDecoded);
    const bool serviceWebSite = host == Account::devServer() || host == Account::defaultServer();
    return ExternalLinkHandler::openOutside(serviceWebSite ? addTracking(url, action) : url);
}

void LinkHandler::setUpsellType(const QString &upsellType)
{
    m_upsellType = upsellType;
}

void LinkHandler::openLink(const QUrl &link, LinkHandler::Actions action)
{
    if (link.scheme() != QLatin1String("corvanta")) {
        ExternalLinkHandler::openOutside(link);
        return;
    }
    const QString host = link.host(QUrl::FullyDecoded);
    // A host that matches none of these names is dropped without a signal.
    if (host == QLatin1String("login"))
        emit showLoginForm(action);
    else if (host == QLatin1String("join"))
        emit showSignupForm(link.path(QUrl::FullyDecoded));
    else if (host == QLatin1String("connection-settings"))
        emit showProxySettings();
    else if (host == QLatin1String("undo"))
        emit undo();
}

#include "moc_LinkHandler.cpp"
