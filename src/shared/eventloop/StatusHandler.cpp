/*
 * Keeps the texts on one shared object's stack; push(), pop() and replace() change its top and
 * then announce the text now showing.
 */
#include "shared/eventloop/StatusHandler.h"

#include <QPointer>

namespace {
// Becomes null when the handler is deleted, which lets instance() notice and create a new one with
// an empty stack.
QPointer<StatusHandler> statusHandlerInstance;
}

StatusHandler *StatusHandler::instance()
{
    if (!statusHandlerInstance)
        statusHandlerInstance = new StatusHandler;
    return statusHandlerInstance;
}

void StatusHandler::push(const QString &message)
{
    StatusHandler *handler = instance();
    handler->m_stack.push(message);
    emit handler->statusChanged(message);
}

void StatusHandler::pop()
{
    StatusHandler *handler = instance();
    if (handler->m_stack.isEmpty())
        return;
    handler->m_stack.pop();
    // Announces the text underneath, or an empty one after the last pop.
    emit handler->statusChanged(handler->currentStatus());
}

void StatusHandler::replace(const QString &message)
{
    StatusHandler *handler = instance();
    if (handler->m_stack.isEmpty())
        return;
    handler->m_stack.top() = message;
    emit handler->statusChanged(message);
}

#include "moc_StatusHandler.cpp"
