#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>
#include <QVector>

#include "httpServer/Monitor.h"

// Records the requests and responses of the local HTTP server for the log
// page until cleared: the latest MaxEvents, each body cut to MaxBodyBytes, so
// logging left on never grows without bound. Requests for "/log" itself are
// left out.
class RequestLogger : public Monitor
{
public:
    struct Event
    {
        enum Type { Request = 0, Response = 1 };

        explicit Event(Type type = Request);

        Type type;
        QString path;
        QByteArray body;
        QTime time;
        int serial = 0;
        int status = 0;
        // Milliseconds since the matching request event.
        int duration = 0;
    };

    static const int MaxEvents = 400;
    static const int MaxBodyBytes = 4096;

    explicit RequestLogger(QObject *parent = nullptr);

    void requestReceived(HttpRequest *request) override;
    void responseSent(HttpResponseData *response) override;

    bool logRequest(HttpRequest *request) const;
    QVector<Event> events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    void record(Event event);

    QVector<Event> m_events;
};
