/*
 * Pairs one push with one pop, so overlapping messages must end in reverse order.
 */
#include "shared/eventloop/StatusMessage.h"

#include "shared/eventloop/StatusHandler.h"

StatusMessage::StatusMessage(const QString &message)
{
    StatusHandler::push(message);
}

StatusMessage::~StatusMessage()
{
    StatusHandler::pop();
}
