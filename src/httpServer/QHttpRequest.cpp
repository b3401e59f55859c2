#include "httpServer/QHttpRequest.h"

#include "httpServer/QHttpConnection.h"

QHttpRequest::QHttpRequest(QHttpConnection *connection)
    : QObject(connection)
    , m_connection(connection)
    , m_url(QStringLiteral("http://localhost/"))
{ }
