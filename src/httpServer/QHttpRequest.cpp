#include "httpServer/QHttpRequest.h"

#include "httpServer/QHttpConnection.h"

#include <QAtomicInt>

namespace {
QAtomicInt liveConnectionRequests;
} // namespace

QHttpRequest::QHttpRequest(QHttpConnection *connection)
    : QObject(connection)
    , m_connection(connection)
    , m_url(QStringLiteral("http://localhost/"))
{
    liveConnectionRequests.ref();
}

QHttpRequest::~QHttpRequest()
{
    liveConnectionRequests.deref();
    QHttpConnection::releaseHeldBodyBytes(m_heldBodyBytes);
}

int QHttpRequest::liveCount()
{
    return liveConnectionRequests.loadRelaxed();
}

#include "moc_QHttpRequest.cpp"
