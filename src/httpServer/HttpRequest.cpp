/*
 * Copies method, headers and URL out of the connection's request when built, then gathers the body
 * from its data signal until the end signal marks the request complete.
 */
#include "httpServer/HttpRequest.h"

#include "httpServer/QHttpRequest.h"

#include <QAtomicInt>

namespace {
QAtomicInt liveHttpRequests;
} // namespace

int HttpRequest::m_maxSerial = 0;

HttpRequest::HttpRequest(QHttpRequest *request, QObject *parent)
    : QObject(parent)
    , m_method(request->method())
    , m_headers(request->headers())
    , m_url(request->url())
    , m_serial(++m_maxSerial)
{
    connect(request, &QHttpRequest::data, this, &HttpRequest::receiveBodyData);
    connect(request, &QHttpRequest::end, this, &HttpRequest::complete);
    liveHttpRequests.ref();
}

HttpRequest::~HttpRequest()
{
    liveHttpRequests.deref();
}

int HttpRequest::liveCount()
{
    return liveHttpRequests.loadRelaxed();
}

void HttpRequest::complete()
{
    // Set before the signal goes out, so a slot that runs on end() already finds isComplete()
    // true.
    m_complete = true;
    emit end();
}

QString HttpRequest::path() const
{
    return m_url.path(QUrl::FullyDecoded);
}

QString HttpRequest::header(const QString &name) const
{
    return m_headers.value(name);
}

void HttpRequest::receiveBodyData(const QByteArray &data)
{
    m_body.append(data);
}

#include "moc_HttpRequest.cpp"
