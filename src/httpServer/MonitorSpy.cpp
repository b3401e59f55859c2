/*
 * Turns each monitor callback into a signal carrying the same pointer; directly connected slots
 * run before the callback returns.
 */
#include "httpServer/MonitorSpy.h"

MonitorSpy::MonitorSpy(QObject *parent)
    : Monitor(parent)
{ }

void MonitorSpy::requestReceived(HttpRequest *request)
{
    emit requestReceivedSignal(request);
}

void MonitorSpy::responseSent(HttpResponseData *response)
{
    emit responseSentSignal(response);
}

#include "moc_MonitorSpy.cpp"
