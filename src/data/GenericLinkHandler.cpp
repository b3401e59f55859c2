/*
 * Wraps a link given as text in a CorvantaUrl and passes it to the virtual handle(), so one
 * override serves both entries, and offers a link to a chain of handlers.
 */
#include "data/GenericLinkHandler.h"

GenericLinkHandler::GenericLinkHandler(QObject *parent)
    : QObject(parent)
{ }

GenericLinkHandler::~GenericLinkHandler() = default;

GenericLinkHandler::Result GenericLinkHandler::handle(const CorvantaUrl &link)
{
    return link.sourceString().isEmpty() ? Invalid : Ignored;
}

bool GenericLinkHandler::tryHandlers(const CorvantaUrl &link,
                                     const QList<GenericLinkHandler *> &handlers)
{
    for (GenericLinkHandler *handler : handlers) {
        // Null entries are skipped; Invalid, like Ignored, passes the link on.
        if (handler && handler->handle(link) == Handled)
            return true;
    }
    return false;
}

GenericLinkHandler::Result GenericLinkHandler::handle(const QString &link)
{
    return handle(CorvantaUrl(link));
}

#include "moc_GenericLinkHandler.cpp"
