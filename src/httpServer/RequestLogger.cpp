#include "httpServer/RequestLogger.h"

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"

RequestLogger::Event::Event(Type type)
    : type(type)
    , time(QTime::currentTime())
{ }

RequestLogger::RequestLogger(QObject *parent)
    : Monitor(parent)
{ }

bool RequestLogger::logRequest(HttpRequest *request) const
{
    return request && request->path() != QLatin1String("/log");
}

void RequestLogger::requestReceived(HttpRequest *request)
{
    if (!logRequest(request))
        return;
    Event event(Event::Request);
    event.path = request->path();
    event.body = request->body();
    event.serial = request->serial();
    record(event);
}

void RequestLogger::responseSent(HttpResponseData *response)
{
    HttpRequest *request = response->request();
    if (!logRequest(request))
        return;
    Event event(Event::Response);
    event.path = request->path();
    event.body = response->body();
    event.status = response->status();
    // A request that was on its way when logging was switched on has no
    // event of its own: its response keeps duration 0.
    for (const Event &recorded : qAsConst(m_events)) {
        if (recorded.type == Event::Request && recorded.serial == request->serial()) {
            event.duration = recorded.time.msecsTo(event.time);
            // Times of day: a request answered after midnight.
            if (event.duration < 0)
                event.duration += 24 * 60 * 60 * 1000;
            break;
        }
    }
    record(event);
}

void RequestLogger::record(Event event)
{
    if (event.body.size() > MaxBodyBytes)
        event.body.truncate(MaxBodyBytes);
    m_events.append(event);
    if (m_events.size() > MaxEvents)
        m_events.remove(0, m_events.size() - MaxEvents);
}
