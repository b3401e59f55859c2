#include "network/FileDownloader.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryFile>

#include "libCorvanta/FileSystemUtils.h"
#include "network/CorvantaWebQueryFactory.h"
#include "network/NetworkLogRedaction.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/utils/FileNameGenerator.h"
#include "shared/utils/SecureHash.h"

FileDownloader::FileDownloader(QNetworkAccessManager *networkAccess, QObject *parent)
    : QObject(parent)
    , m_networkAccess(networkAccess)
{
    qRegisterMetaType<FileDownloader::FileInfo>("FileDownloader::FileInfo");
    connect(this, &FileDownloader::downloadCompleted, this, &FileDownloader::finished);
    connect(this, &FileDownloader::downloadFailed, this, &FileDownloader::finished);
}

FileDownloader::~FileDownloader()
{
    if (m_reply) {
        disconnect(m_reply.data(), nullptr, this, nullptr);
        m_reply->cancel();
        m_reply.reset(); // the wrapper schedules its reply for deletion
    }
    // The temporary file removes itself from disk with m_tempFile.
}

void FileDownloader::addHeaders(const CallDetails::HttpHeaders &headers)
{
    m_headers = headers;
}

void FileDownloader::download(QUrl url)
{
    m_url = url;
    QNetworkRequest request(url);
    // Redirects are followed by the reply wrapper, which leaves the extra
    // headers behind when a hop goes to another host.
    m_headers.writeHeadersTo(request);
    CorvantaWebQueryFactory::addUserAgentHeader(&request);
    NetworkReply::setReadBuffer(&request, NetworkReply::BodyReadBufferBytes);
    m_reply = NetworkReply::create(m_networkAccess->get(request));
    m_reply->setCredentialHeaders(m_headers.rawHeaders.keys());
    watchCurrentHop();
    connect(m_reply.data(), &NetworkReply::downloadProgress, this, &FileDownloader::dataReady);
    connect(m_reply.data(), &NetworkReply::downloadProgress, this,
            &FileDownloader::downloadProgress);
    connect(m_reply.data(), &NetworkReply::finished, this, &FileDownloader::replyFinished);

    m_tempFile.reset(new QTemporaryFile(
            FileSystemUtils::tempFileTemplate(QStringLiteral("corvanta-url-download"))));
    if (!m_tempFile->open()) {
        m_tempFile.reset();
        reportError(tr("Unable to create temporary file"));
        m_reply->cancel();
        return;
    }
    // The reply writes the body into the file as it arrives, within the
    // size and stall limits of every download, Qt's buffer bounded.
    m_tempFile->close();
    const qint64 limit = NetworkReply::requestLimits().fileBytes;
    if (!m_reply->writeBodyTo(m_tempFile->fileName(),
                              m_expectedSize >= 0 ? qMin(m_expectedSize, limit) : limit)) {
        m_tempFile.reset();
        reportError(QStringLiteral("Failed to write file data"));
        m_reply->cancel();
    }
}

void FileDownloader::cancel()
{
    if (m_reply)
        m_reply->cancel();
}

void FileDownloader::watchCurrentHop()
{
    QNetworkReply *hop = m_reply ? m_reply->internalReply() : nullptr;
    if (!hop || hop == m_watchedHop)
        return;
    m_watchedHop = hop;
    connect(hop, &QIODevice::readyRead, this, &FileDownloader::dataReady);
    // The headers of a redirect the wrapper follows go with its reply: a
    // caller pacing its calls reads them too (replyHeaderOnEveryAnswer).
    const QPointer<QNetworkReply> watched(hop);
    const auto kept = std::make_shared<bool>(false);
    const auto keepRedirectHeaders = [this, watched, kept] {
        if (!watched || *kept)
            return;
        const QVariant status = watched->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        *kept = true;
        if (NetworkReply::isFollowedRedirectStatus(status.toInt())) {
            m_redirectHeaders += watched->rawHeaderPairs();
            return;
        }
        if (m_answerHeard)
            return;
        m_answerHeard = true;
        m_httpStatus = status.toInt();
        m_replyHeaders = watched->rawHeaderPairs();
        emit answerHeard();
    };
    connect(hop, &QNetworkReply::metaDataChanged, this, keepRedirectHeaders);
    keepRedirectHeaders();
}

void FileDownloader::dataReady()
{
    if (m_reply && m_error.isEmpty())
        watchCurrentHop(); // a redirect brings a new reply
}

void FileDownloader::replyFinished()
{
    const NetworkReply::Pointer reply = m_reply;
    m_reply.reset();
    if (!reply)
        return;
    m_httpStatus = reply->httpStatus();
    m_replyHeaders = reply->rawHeaderPairs();
    if (!m_error.isEmpty()) {
        // Reported already; the transfer only had to end.
        m_tempFile.reset();
        return;
    }
    QNetworkReply *hop = reply->internalReply();
    const bool succeeded = hop && hop->error() == QNetworkReply::NoError;
    m_hitLimit = reply->hitLimit();
    m_hitSizeLimit = reply->hitSizeLimit();
    m_tempFile->setAutoRemove(false);
    const QString tempPath = m_tempFile->fileName();
    m_tempFile.reset();

    if (!succeeded) {
        QFile::remove(tempPath);
        reportError(tr("Download from %1 failed with error %2")
                            .arg(hop ? hop->request().url().toString() : m_url.toString(),
                                 reply->errorString()));
        return;
    }
    m_fileInfo = generateFilePath(reply, tempPath, m_url);
    if (!QFileInfo::exists(m_fileInfo.filePath)) {
        if (!QFile::rename(tempPath, m_fileInfo.filePath)) {
            reportError(tr("Moving %1 to %2 failed").arg(tempPath, m_fileInfo.filePath));
            return;
        }
    } else {
        QFile::remove(tempPath);
    }
    emit downloadCompleted(m_fileInfo);
}

QByteArray FileDownloader::replyHeader(const QByteArray &name) const
{
    for (const QNetworkReply::RawHeaderPair &header : m_replyHeaders) {
        if (qstricmp(header.first.constData(), name.constData()) == 0)
            return header.second;
    }
    return QByteArray();
}

QList<QByteArray> FileDownloader::replyHeaderOnEveryAnswer(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto *headers : {&m_redirectHeaders, &m_replyHeaders}) {
        for (const QNetworkReply::RawHeaderPair &header : *headers) {
            if (qstricmp(header.first.constData(), name.constData()) == 0)
                values.append(header.second);
        }
    }
    return values;
}

void FileDownloader::reportError(const QString &text)
{
    LOG << NetworkLogRedaction::redactText(text);
    m_error = text;
    emit downloadFailed();
}

FileDownloader::FileInfo FileDownloader::generateFilePath(const NetworkReply::Pointer &reply,
                                                          const QString &tempFilePath,
                                                          const QUrl &url)
{
    FileInfo info;
    info.hash = SecureHash(QCryptographicHash::Sha1).fileHash(tempFilePath);
    QNetworkReply *hop = reply->internalReply();
    info.fileName = hop ? QString::fromUtf8(hop->rawHeader("filename")) : QString();
    info.contentType = hop ? QString::fromUtf8(hop->rawHeader("Content-Type")) : QString();
    info.url = url;

    QString extension;
    if (info.fileName.isEmpty()) {
        const QString mediaType = info.contentType.section(QLatin1Char(';'), 0, 0);
        if (mediaType.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0)
            extension = QStringLiteral("html");
        else if (mediaType.compare(QLatin1String("application/pdf"), Qt::CaseInsensitive) == 0)
            extension = QStringLiteral("pdf");
        const QString path = hop ? hop->url().path(QUrl::FullyDecoded) : QString();
        if (path == QLatin1String("/"))
            info.fileName = QStringLiteral("index");
        else
            info.fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    if (extension.isEmpty() && !info.fileName.isEmpty())
        extension = QFileInfo(info.fileName).completeSuffix();
    const QString name = extension.isEmpty() ? info.hash : info.hash + QLatin1Char('.') + extension;
    info.filePath = Locations::downloadedFilePath(info.hash, name, QString());
    info.filePath = FileNameGenerator::generateUniqueFilePath(info.filePath, tempFilePath);
    return info;
}

#include "moc_FileDownloader.cpp"
