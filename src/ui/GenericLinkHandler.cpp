/*
 * Supplies the default answer for link handlers; the text overload converts and calls the virtual
 * one, so an override there serves both.
 */
#include "ui/GenericLinkHandler.h"

GenericLinkHandler::GenericLinkHandler(QObject *parent)
    : QObject(parent)
{ }

GenericLinkHandler::~GenericLinkHandler() = default;

GenericLinkHandler::Result GenericLinkHandler::handle(const CorvantaUrl &link)
{
    return link.sourceString().isEmpty() ? Invalid : Ignored;
}

GenericLinkHandler::Result GenericLinkHandler::handle(const QString &link)
{
    return handle(CorvantaUrl(link));
}

#include "moc_GenericLinkHandler.cpp"
