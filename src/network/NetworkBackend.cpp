/*
 * Remembers a cookie jar for a platform backend through a guarded pointer, and reports that no
 * such backend exists here by returning null.
 */
#include "network/NetworkBackend.h"

#include <QNetworkCookieJar>

NetworkBackend::~NetworkBackend() = default;

void NetworkBackend::setCookieJar(QNetworkCookieJar *jar)
{
    m_cookieJar = jar;
}

QNetworkCookieJar *NetworkBackend::cookieJar() const
{
    return m_cookieJar;
}

bool NetworkBackend::isPlatformBackendAvailable()
{
    return false;
}

NetworkBackend *NetworkBackend::createBackend()
{
    return nullptr;
}
