#include "ui/webViews/JSNetworkRequest.h"

#include <QUrl>

JSNetworkRequest::JSNetworkRequest(QObject *parent)
    : QObject(parent)
{ }

QNetworkRequest JSNetworkRequest::request() const
{
    QNetworkRequest request {QUrl(m_url)};
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    return request;
}

QString JSNetworkRequest::method()
{
    return m_method;
}

QString JSNetworkRequest::body()
{
    return m_body;
}

QString JSNetworkRequest::url()
{
    return m_url;
}

bool JSNetworkRequest::saveToFile()
{
    return m_saveToFile;
}

void JSNetworkRequest::setUrl(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        m_url = url;
}

void JSNetworkRequest::setMethod(const QString &method)
{
    m_method = method;
}

void JSNetworkRequest::setHeader(const QString &header, const QString &value)
{
    m_headers.insert(header, value);
}

void JSNetworkRequest::setBody(const QString &data)
{
    m_body = data;
}

void JSNetworkRequest::setSaveToFile(bool save)
{
    m_saveToFile = save;
}

#include "moc_JSNetworkRequest.cpp"
