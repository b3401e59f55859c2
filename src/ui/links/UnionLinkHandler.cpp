/*
 * Answers for a whole chain of handlers as if it were one, passing each link to the inherited
 * tryHandlers.
 */
#include "ui/links/UnionLinkHandler.h"

UnionLinkHandler::UnionLinkHandler(QObject *parent)
    : GenericLinkHandler(parent)
{ }

UnionLinkHandler::~UnionLinkHandler() = default;

GenericLinkHandler::Result UnionLinkHandler::handle(const CorvantaUrl &link)
{
    return tryHandlers(link, m_handlers) ? Handled : Ignored;
}

#include "moc_UnionLinkHandler.cpp"
