#include "ui/webViews/JSNetworkResponse.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <QUrl>

#include "shared/log/ApplicationLog.h"
#include "shared/utils/FileTypeDetector.h"
#include "ui/webViews/JSNetwork.h"
#include "ui/webViews/JSNetworkRequest.h"

JSNetworkResponse::JSNetworkResponse(JSNetwork *network, JSNetworkRequest *request,
                                     QNetworkReply *reply, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_request(request)
    , m_reply(reply)
{
    // The reply goes with its response.
    reply->setParent(this);
    connect(reply, &QNetworkReply::downloadProgress, this, &JSNetworkResponse::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &JSNetworkResponse::replyFinished);
}

JSNetworkResponse::~JSNetworkResponse()
{
    if (m_bodyFilePath.isEmpty() || !QFile::exists(m_bodyFilePath))
        return;
    if (!QFile::remove(m_bodyFilePath))
        LOG << "Unable to remove temporary file" << m_bodyFilePath;
}

bool JSNetworkResponse::isFinished()
{
    return m_reply && m_reply->isFinished();
}

QObject *JSNetworkResponse::request()
{
    return m_request.data();
}

int JSNetworkResponse::responseCode()
{
    if (!m_reply)
        return 0;
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray JSNetworkResponse::body()
{
    return m_body;
}

QString JSNetworkResponse::bodyString()
{
    const int end = m_body.indexOf('\0');
    return QString::fromUtf8(end < 0 ? m_body : m_body.left(end));
}

QStringList JSNetworkResponse::headers()
{
    QStringList names;
    if (!m_reply)
        return names;
    for (const QByteArray &name : m_reply->rawHeaderList())
        names.append(QString::fromUtf8(name));
    return names;
}

QString JSNetworkResponse::headerValue(const QString &header)
{
    if (!m_reply)
        return QString();
    return QString::fromUtf8(m_reply->rawHeader(header.toLatin1()));
}

QString JSNetworkResponse::bodyFileUrl()
{
    if (m_bodyFilePath.isEmpty())
        return QString();
    return QUrl::fromLocalFile(m_bodyFilePath).toString();
}

void JSNetworkResponse::replyFinished()
{
    if (!m_reply)
        return;
    m_body = m_reply->readAll();
    LOG << "request finished" << m_reply->url().toString() << "result" << responseCode()
        << "body length" << m_body.size();
    if (m_request && m_request->saveToFile())
        saveBody();
    if (m_network)
        m_network->setCurrentResponse(this);
    emit finished();
}

void JSNetworkResponse::saveBody()
{
    QString suffix;
    switch (FileTypeDetector().detectFileType(m_body)) {
    case FileTypeDetector::Pdf:
        suffix = QStringLiteral(".pdf");
        break;
    case FileTypeDetector::Html:
        suffix = QStringLiteral(".html");
        break;
    default:
        break;
    }
    const QString fileTemplate
            = m_network ? m_network->tempFileTemplate() : QStringLiteral("corvanta-XXXXXX");
    // A new file with a unique name: an existing file is never replaced.
    QTemporaryFile file(QDir::tempPath() + QLatin1Char('/') + fileTemplate + suffix);
    file.setAutoRemove(false);
    if (!file.open()) {
        LOG << "Unable to create a file for the response body" << file.errorString();
        return;
    }
    file.write(m_body);
    file.close();
    m_bodyFilePath = file.fileName();
    LOG << "saved response body to" << m_bodyFilePath;
}

#include "moc_JSNetworkResponse.cpp"
