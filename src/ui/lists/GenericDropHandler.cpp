/*
 * Supplies the default drop answer: it defers to the subclass's canHandle and does nothing with
 * the data.
 */
#include "ui/lists/GenericDropHandler.h"

GenericDropHandler::GenericDropHandler(const GenericDropHandler::Result &result, QObject *parent)
    : QObject(parent)
    , m_result(result)
{
}

GenericDropHandler::Result GenericDropHandler::handle(QDropEvent *event) const
{
    return canHandle(event) ? Handled : Ignored;
}

#include "moc_GenericDropHandler.cpp"
