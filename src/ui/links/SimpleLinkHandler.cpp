#include "ui/links/SimpleLinkHandler.h"

SimpleLinkHandler::SimpleLinkHandler(QObject *parent)
    : GenericLinkHandler(parent)
{ }

SimpleLinkHandler::SimpleLinkHandler(const QString &url, QObject *receiver, const char *slot,
                                     QObject *parent)
    : GenericLinkHandler(parent)
{
    addTarget(url, receiver, slot);
}

SimpleLinkHandler::~SimpleLinkHandler() = default;

void SimpleLinkHandler::addTarget(const QString &url, QObject *receiver, const char *slot)
{
    m_targets.append({QUrl(url, QUrl::TolerantMode), receiver, slot});
}

GenericLinkHandler::Result SimpleLinkHandler::handle(const CorvantaUrl &link)
{
    const QUrl url(link.sourceString(), QUrl::TolerantMode);
    // A copy: the slot may add routes once it runs.
    const QVector<LinkTarget> targets = m_targets;
    for (const LinkTarget &target : targets) {
        if (!target.receiver || !CorvantaUrl::urlMatches(url, target.url))
            continue;
        // After the current event, so the link's sender has finished first.
        QMetaObject::invokeMethod(target.receiver, target.slot, Qt::QueuedConnection);
        return Handled;
    }
    return Ignored;
}
