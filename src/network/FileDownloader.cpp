/*
 * Runs one download from request to stored file. download() starts the transfer and lets the reply
 * wrapper write into a temporary file, while watchCurrentHop() follows the wrapper from one
 * network reply to the next across redirects and keeps their headers. replyFinished() decides the
 * outcome: it checks status and MD5, then moves the file to a path built from its hash, or reports
 * the failure. A non-empty m_error marks a failure already reported and silences what arrives
 * afterwards. Extra headers, expected size and expected MD5 have to be set before download().
 */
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
    // Qt calls slots in the order of connection, so directly connected slots of finished() run
    // before those a caller connects to the two outcome signals.
    connect(this, &FileDownloader::downloadCompleted, this, &FileDownloader::finished);
    connect(this, &FileDownloader::downloadFailed, this, &FileDownloader::finished);
}

FileDownloader::~FileDownloader()
{
    if (m_reply) {
        // Disconnected before cancelling, so that the wrapper's finished() cannot run
        // replyFinished() and emit signals from an object being destroyed.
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
    // The next hop is watched from its start: its headers and its first
    // bytes may be all it ever sends.
    connect(m_reply.data(), &NetworkReply::followedRedirect, this,
            &FileDownloader::watchCurrentHop);
    connect(m_reply.data(), &NetworkReply::downloadProgress, this, &FileDownloader::dataReady);
    connect(m_reply.data(), &NetworkReply::downloadProgress, this,
            &FileDownloader::downloadProgress);
    connect(m_reply.data(), &NetworkReply::finished, this, &FileDownloader::replyFinished);

    m_tempFile.reset(new QTemporaryFile(
            FileSystemUtils::tempFileTemplate(QStringLiteral("corvanta-url-download"))));
    // Opening creates the file and fixes its unique name; the wrapper later writes to it by that
    // name.
    if (!m_tempFile->open()) {
        m_tempFile.reset();
        // Reported before the cancel: replyFinished() then finds m_error set and ends quietly, so
        // the failure is signalled once.
        reportError(tr("Unable to create temporary file"));
        m_reply->cancel();
        return;
    }
    // The reply writes the body into the file as it arrives, within the
    // size and stall limits of every download, Qt's buffer bounded.
    m_tempFile->close();
    const qint64 limit = NetworkReply::requestLimits().fileBytes;
    // For example, a listed size of 3,000,000 bytes allows exactly that without an MD5 and
    // 6,000,000 with one; 300 bytes with an MD5 allow 300 + 1,048,576 = 1,048,876. The overall
    // limit caps both and applies alone when the size is unknown.
    qint64 bound = limit;
    if (m_expectedSize >= 0) {
        // Bytes checked by their MD5 may come beyond a size listed wrong,
        // not without end.
        bound = m_expectedMd5.isEmpty() ? m_expectedSize
                                        : m_expectedSize + qMax(m_expectedSize, ListedSizeSlack);
        bound = qMin(bound, limit);
    }
    if (!m_reply->writeBodyTo(m_tempFile->fileName(), bound)) {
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
    // Several signals lead here for the same reply; without this test its slots would be connected
    // repeatedly. m_watchedHop is a QPointer and turns null with its reply, so a new reply at a
    // reused address is not mistaken for the old one.
    if (!hop || hop == m_watchedHop)
        return;
    m_watchedHop = hop;
    connect(hop, &QIODevice::readyRead, this, &FileDownloader::dataReady);
    connect(hop, &QIODevice::readyRead, this, &FileDownloader::hopMoved);
    connect(hop, &QNetworkReply::metaDataChanged, this, &FileDownloader::hopMoved);
    // The headers of a redirect the wrapper follows go with its reply: a
    // caller pacing its calls reads them too (replyHeaderOnEveryAnswer).
    const QPointer<QNetworkReply> watched(hop);
    // Shared by the copies of the lambda: metaDataChanged may come more than once per reply, yet
    // its headers are to be kept once.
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
            emit redirectHeard();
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
    // Called once directly as well, for headers that arrived before the connection was made;
    // without a status yet it does nothing.
    keepRedirectHeaders();
}

void FileDownloader::dataReady()
{
    if (m_reply && m_error.isEmpty())
        watchCurrentHop(); // a redirect brings a new reply
}

void FileDownloader::hopMoved()
{
    // The sender is the network reply itself, so after a redirect the address emitted is the
    // target's and not the one first requested.
    const auto *hop = qobject_cast<const QNetworkReply *>(sender());
    if (hop && m_reply && m_error.isEmpty())
        emit bytesArrived(hop->url());
}

QUrl FileDownloader::currentUrl() const
{
    const QNetworkReply *hop = m_reply ? m_reply->internalReply() : nullptr;
    // Before the start and after the end there is no reply, and the requested address is returned
    // even if a redirect was followed.
    return hop ? hop->url() : m_url;
}

bool FileDownloader::currentAnswerBegan() const
{
    const QNetworkReply *hop = m_reply ? m_reply->internalReply() : nullptr;
    return hop && hop->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void FileDownloader::replyFinished()
{
    // The local copy keeps the wrapper, whose signal is being handled, alive to the end of this
    // method. The member is cleared first, so slots called from here find no running transfer and
    // a repeated call returns at once.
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
    // From here the file outlives its QTemporaryFile, whose destructor would otherwise delete the
    // finished download. The paths below have to remove or move it by name.
    m_tempFile->setAutoRemove(false);
    const QString tempPath = m_tempFile->fileName();
    m_tempFile.reset();

    if (!succeeded || NetworkReply::isRedirectStatus(m_httpStatus)) {
        QFile::remove(tempPath);
        // Set before reportError(), which emits at once: a directly connected slot may read
        // cause() there.
        m_cause = failureCause(reply);
        if (succeeded) {
            // A redirect that was not followed brings no file.
            reportError(tr("Download from %1 failed: %2").arg(m_url.toString(), m_cause));
            return;
        }
        reportError(tr("Download from %1 failed with error %2")
                            .arg(hop ? hop->request().url().toString() : m_url.toString(),
                                 reply->errorString()));
        return;
    }
    if (!m_expectedMd5.isEmpty()) {
        // Checked before the file is placed: refused bytes never reach the
        // download folder.
        m_md5 = SecureHash(QCryptographicHash::Md5).fileHash(tempPath);
        // Hexadecimal digits may be listed in upper or lower case, so "AB12" matches "ab12".
        if (m_md5.compare(m_expectedMd5, Qt::CaseInsensitive) != 0) {
            QFile::remove(tempPath);
            m_refusedContents = true;
            m_cause = tr("its bytes are not the listed ones (their MD5 differs)");
            reportError(tr("The file from %1 is not the one listed: its MD5 differs")
                                .arg(m_url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
            return;
        }
    }
    m_fileInfo = generateFilePath(reply, tempPath, m_url);
    // A file already at the generated path is kept and the temporary copy dropped; newlyStored
    // then stays false. Otherwise QFile::rename() also works across volumes, where it falls back
    // to copying.
    if (!QFileInfo::exists(m_fileInfo.filePath)) {
        if (!QFile::rename(tempPath, m_fileInfo.filePath)) {
            reportError(tr("Moving %1 to %2 failed").arg(tempPath, m_fileInfo.filePath));
            return;
        }
        m_fileInfo.newlyStored = true;
    } else {
        QFile::remove(tempPath);
    }
    emit downloadCompleted(m_fileInfo);
}

// Goes from the most specific reason to the most general, so the order of the tests matters. The
// listed size is blamed only if it lies within the overall limit, as otherwise that limit was what
// ended the transfer.
QString FileDownloader::failureCause(const NetworkReply::Pointer &reply) const
{
    QNetworkReply *hop = reply->internalReply();
    const QString host = hop ? hop->url().host() : QString();
    // More than the listing names is a broken answer, not a file too large.
    if (reply->hitSizeLimit() && m_expectedSize >= 0
        && m_expectedSize <= NetworkReply::requestLimits().fileBytes)
        return tr("%1 sent more than the file's listed size of %2 bytes")
                .arg(host)
                .arg(m_expectedSize);
    // A limit or refusal names itself and its host.
    if (!reply->bodyRefusal().isEmpty())
        return reply->bodyRefusal();
    const int status = reply->httpStatus();
    const QString phrase = hop
            ? QString::fromLatin1(
                    hop->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray())
            : QString();
    // HTTP/2 answers carry no reason phrase, so this gives "404 Not Found" or just "404".
    const QString answered = phrase.isEmpty() ? QString::number(status)
                                              : QStringLiteral("%1 %2").arg(status).arg(phrase);
    // A refused redirect's text says why it was refused.
    const QNetworkReply::NetworkError error
            = hop ? hop->error() : QNetworkReply::UnknownNetworkError;
    if (error == QNetworkReply::InsecureRedirectError
        || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::UnknownContentError)
        return reply->errorString();
    if (status == 403)
        return tr("%1 refused access to the file (%2)").arg(host, answered);
    if (status == 404 || status == 410)
        return tr("%1 does not have the file (%2)").arg(host, answered);
    if (NetworkReply::isRedirectStatus(status))
        return tr("%1 answered with a redirect (%2) that this program does not follow")
                .arg(host, answered);
    // Has to follow the tests for 403, 404 and 410, which it would otherwise swallow.
    if (status >= 400)
        return tr("%1 answered %2").arg(host, answered);
    // Qt's text may name the address: its secrets are hidden.
    return NetworkLogRedaction::redactText(reply->errorString());
}

QByteArray FileDownloader::replyHeader(const QByteArray &name) const
{
    for (const QNetworkReply::RawHeaderPair &header : m_replyHeaders) {
        // Header names are case-insensitive, so "retry-after" finds "Retry-After". The first match
        // wins; an absent header and an empty one both give an empty array.
        if (qstricmp(header.first.constData(), name.constData()) == 0)
            return header.second;
    }
    return QByteArray();
}

QList<QByteArray> FileDownloader::replyHeaderOnEveryAnswer(const QByteArray &name) const
{
    QList<QByteArray> values;
    // A redirect with "Retry-After: 5" followed by an answer with "Retry-After: 30" gives "5",
    // "30". During the transfer the list covers the answers heard so far.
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
    // Set before the signal, since a non-empty m_error is what stops dataReady(), hopMoved() and
    // replyFinished() from acting again; the text must therefore not be empty. It is stored
    // unredacted, unlike the log line. A directly connected slot must not delete this object
    // outright, as download() goes on to cancel m_reply.
    m_error = text;
    emit downloadFailed();
}

FileDownloader::FileInfo FileDownloader::generateFilePath(const NetworkReply::Pointer &reply,
                                                          const QString &tempFilePath,
                                                          const QUrl &url)
{
    FileInfo info;
    // The contents are hashed from the temporary file, so it must still be in place when this is
    // called.
    info.hash = SecureHash(QCryptographicHash::Sha1).fileHash(tempFilePath);
    QNetworkReply *hop = reply->internalReply();
    info.fileName = hop ? QString::fromUtf8(hop->rawHeader("filename")) : QString();
    info.contentType = hop ? QString::fromUtf8(hop->rawHeader("Content-Type")) : QString();
    info.url = url;

    QString extension;
    if (info.fileName.isEmpty()) {
        // Parameters are cut off: "text/html; charset=utf-8" is compared as "text/html". The media
        // type is consulted only when the server sent no file name, and then takes precedence over
        // the suffix in the address.
        const QString mediaType = info.contentType.section(QLatin1Char(';'), 0, 0);
        if (mediaType.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0)
            extension = QStringLiteral("html");
        else if (mediaType.compare(QLatin1String("application/pdf"), Qt::CaseInsensitive) == 0)
            extension = QStringLiteral("pdf");
        // Without a server name the last path segment serves: "/a/data.tar.gz" gives
        // "data.tar.gz". An empty path leaves the name empty.
        const QString path = hop ? hop->url().path(QUrl::FullyDecoded) : QString();
        if (path == QLatin1String("/"))
            info.fileName = QStringLiteral("index");
        else
            info.fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    // The complete suffix keeps double extensions: "data.tar.gz" gives "tar.gz", and the stored
    // name becomes the hash plus ".tar.gz". With no extension found, the bare hash is the name.
    if (extension.isEmpty() && !info.fileName.isEmpty())
        extension = QFileInfo(info.fileName).completeSuffix();
    const QString name = extension.isEmpty() ? info.hash : info.hash + QLatin1Char('.') + extension;
    info.filePath = Locations::downloadedFilePath(info.hash, name, QString());
    info.filePath = FileNameGenerator::generateUniqueFilePath(info.filePath, tempFilePath);
    return info;
}

#include "moc_FileDownloader.cpp"
