#include "InMemoryOAuth2Session.h"

InMemoryOAuth2Session::InMemoryOAuth2Session(QObject *parent)
    : OAuth2Session(parent)
{
}

QUrl InMemoryOAuth2Session::endpoint(DefaultEndpoints::Endpoint kind) const
{
    checkEndpoint(kind);
    return m_endpoint.isValid() ? m_endpoint : OAuth2Session::endpoint(kind);
}

#include "moc_InMemoryOAuth2Session.cpp"
