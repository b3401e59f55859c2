/*
 * Uploads one attachment's file in up to three network calls, made one after another from run().
 * The first sends the file's hash, name, size and time and brings back m_authorization. Unless
 * that says the service has the file, postFile() sends prefix, contents and suffix to the address
 * it names, and the last call registers the upload by its upload key. After each call the job
 * waits in yield() until a handler has set m_success and called endYield(). The steps share
 * m_success, so it is cleared before each one, and a failed step ends the job.
 */
#include "services/farewell/FarewellCreateFileJob.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <QUrlQuery>

#include "network/NetworkAccess.h"
#include "network/NetworkLogger.h"
#include "network/NetworkReply.h"
#include "remote/ZoteroApiQueryFactory.h"
#include "remote/ZoteroApiRequestItems.h"
#include "services/farewell/FarewellCreateFileJobResponseReceiver.h"
#include "services/farewell/FarewellJobSchedulerCallbacks.h"
#include "services/farewell/GoLikeDefer.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/ZoteroItem.h"
#include "shared/log/ApplicationLog.h"

FarewellCreateFileJob::FarewellCreateFileJob(std::shared_ptr<WorkPlan> plan,
                                             std::shared_ptr<ZoteroItem> const &item)
    : m_plan(std::move(plan))
    , m_item(item)
{ }

FarewellCreateFileJob::~FarewellCreateFileJob() = default;

std::string FarewellCreateFileJob::name() const
{
    return "FarewellCreateFileJob";
}

int FarewellCreateFileJob::priority() const
{
    return 2;
}

// The character class leaves out 0, 1, O and lower case: ABCD2345 matches, ABCD1234 and abcd2345
// do not.
bool FarewellCreateFileJob::isZoteroKey(const QString &key)
{
    static const QRegularExpression keyPattern(
            QStringLiteral("^[23456789ABCDEFGHIJKLMNPQRSTUVWXYZ]{8}$"));
    return keyPattern.match(key).hasMatch();
}

bool FarewellCreateFileJob::run()
{
    const std::unique_ptr<ZoteroApiRequestItems> request
            = schedulerCallbacks()->makeApiRequest<ZoteroApiRequestItems>();
    setZoteroUserId(request->userId().toStdString());
    // Kept in the job and not in this method, since postFile() connects the upload's reply to it
    // too.
    m_receiver.reset(new FarewellCreateFileJobResponseReceiver(this));
    using Receiver = FarewellCreateFileJobResponseReceiver;
    // Direct connections run the handlers within the emitting call, so the job's state is set
    // before the emitter goes on.
    QObject::connect(request.get(), &ZoteroApiRequestItems::postFileAuthorizationResult,
                     m_receiver.get(), &Receiver::postFileAuthorizationResult,
                     Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestItems::postFileAuthorizationFailed,
                     m_receiver.get(), &Receiver::postFileAuthorizationFailed,
                     Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestItems::postFileUploadFinishedResult,
                     m_receiver.get(), &Receiver::postFileUploadFinishedResult,
                     Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestItems::postFileUploadFinishedFailed,
                     m_receiver.get(), &Receiver::postFileUploadFinishedFailed,
                     Qt::DirectConnection);

    const QString path = m_item->filePath();
    // The attachment item gets its key when it is created at Zotero, so that has to happen before
    // this job runs.
    const QString key = m_item->key();
    // The key becomes part of the request's path.
    if (!isZoteroKey(key)) {
        failed(QStringLiteral("The file %1 could not be exported to Zotero: its attachment "
                              "item has no valid Zotero key.")
                       .arg(path));
        return false;
    }

    // Hash and size come from the file on disk, which the upload reads again later; it must not
    // change in between if they are to agree.
    const QString hash = fileHash();
    const qint64 size = fileSize();
    QUrlQuery authorization;
    authorization.addQueryItem(QStringLiteral("md5"), hash);
    // The bare name: the service needs no part of the user's folders.
    authorization.addQueryItem(QStringLiteral("filename"), QFileInfo(path).fileName());
    authorization.addQueryItem(QStringLiteral("filesize"), QString::number(size));
    // Milliseconds since the start of 1970 in UTC: a file last changed one second after that gives
    // 1000.
    authorization.addQueryItem(
            QStringLiteral("mtime"),
            QString::number(QFileInfo(path).lastModified().toUTC().toMSecsSinceEpoch()));
    m_success = false;
    request->postFileAuthorization(key, authorization.query().toUtf8());
    LOG << "Zotero file post authorisation. File path:" << path << "File hash:" << hash
        << "File size:" << size << "Zotero attachment item key:" << key;
    yield();
    if (!m_success)
        return false;

    // The service already holds this file, so the upload and its registration are both left out
    // and the job succeeds.
    if (m_authorization.existsHasValue()) {
        LOG << "File already exits at Zotero. Nothing to do.";
        return true;
    }

    postFile();
    if (!m_success)
        return false;

    QUrlQuery registration;
    registration.addQueryItem(QStringLiteral("upload"), m_authorization.uploadkey());
    // The upload's success must not stand in for the registration's: without this reset a
    // registration that got no answer would pass.
    m_success = false;
    request->postFileUploadFinished(key, registration.query().toUtf8());
    yield();
    return m_success;
}

// Feeds the file through the hash piece by piece and does not load it as a whole. The result is 32
// hex digits, for an empty file too; a file that cannot be opened or read gives a null string.
QString FarewellCreateFileJob::fileHash() const
{
    QFile file(m_item->filePath());
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Opens the file before asking for its size, so that an unreadable one shows up in the log. 0
// stands for that case and for an empty file alike.
qint64 FarewellCreateFileJob::fileSize() const
{
    const QString path = m_item->filePath();
    if (!QFileInfo::exists(path))
        LOG << "File to be exported to Zotero does not exist: " << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG << "File open error: " << path << file.errorString();
        return 0;
    }
    return file.size();
}

// Builds the upload's body: a prefix of 10 bytes, contents of 100 and a suffix of 5 give 115
// bytes. Each write is compared with the length it should have, so a short write gives false.
bool FarewellCreateFileJob::writeTempFile(QIODevice &file) const
{
    const QByteArray prefix = m_authorization.prefix().toUtf8();
    const QByteArray suffix = m_authorization.suffix().toUtf8();
    QFile local(m_item->filePath());
    if (!local.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = local.readAll();
    if (file.write(prefix) != prefix.size() || file.write(contents) != contents.size()
        || file.write(suffix) != suffix.size())
        return false;
    // Back to the start, as the upload reads from the device's current position.
    return file.seek(0);
}

// Leaves its outcome in m_success; on each failing path failed() has set the error text before the
// return.
void FarewellCreateFileJob::postFile()
{
    m_success = false;
    const QString path = m_item->filePath();
    // The file goes only to a storage address over https; the answer is not
    // trusted to name anything else.
    const QUrl url(m_authorization.url(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        failed(QStringLiteral("The file %1 was not uploaded to Zotero: the upload address "
                              "it was given is not a secure (https) address.")
                       .arg(path));
        return;
    }
    // Owned by hand until there is a reply, hence the delete below. Destroying the object also
    // removes the file from disk.
    auto *temporary = new QTemporaryFile;
    if (!temporary->open() || !writeTempFile(*temporary)) {
        delete temporary;
        failed(QStringLiteral("The file %1 could not be prepared for the upload to Zotero.")
                       .arg(path));
        return;
    }
    QNetworkRequest upload(url);
    upload.setHeader(QNetworkRequest::ContentTypeHeader, m_authorization.contenttype());
    upload.setAttribute(NetworkLogger::BodyByLengthOnlyAttribute, true);
    m_uploadFailed = false;
    m_uploadReply = schedulerCallbacks()->network()->post(upload, temporary);
    // The reply reads the temporary file while it sends, so the file has to live as long as the
    // reply and is deleted with it.
    temporary->setParent(m_uploadReply);
    // Wrapped so that the export's network trace sees the upload; the
    // wrapper lets the reply go when the upload step ends.
    const NetworkReply::Pointer traced = NetworkReply::create(m_uploadReply);
    LOG << "Zotero file upload. Content size: " << temporary->size();
    QObject::connect(m_uploadReply, &QNetworkReply::finished, m_receiver.get(),
                     &FarewellCreateFileJobResponseReceiver::onFileUploadFinished,
                     Qt::DirectConnection);
    QObject::connect(m_uploadReply, &QNetworkReply::errorOccurred, m_receiver.get(),
                     &FarewellCreateFileJobResponseReceiver::onFileUploadError,
                     Qt::DirectConnection);
    yield();
    // onFileUploadError() can end the wait before finished() arrives. Clearing the member and
    // cutting the connections keeps a late signal of this reply from ending the wait for the
    // registration.
    QNetworkReply *reply = m_uploadReply;
    m_uploadReply = nullptr;
    QObject::disconnect(reply, nullptr, m_receiver.get(), nullptr);
    // Neither handler ran: the wait ended in some other way, and the upload counts as failed.
    if (!m_success && !m_uploadFailed)
        m_uploadFailed = true;
    if (m_uploadFailed) {
        m_success = false;
        // A limit ends the upload by cancelling it: the limit is the reason.
        const QString reason = traced->bodyRefusal();
        failed(QStringLiteral("Uploading the file %1 to Zotero failed: %2")
                       .arg(path, reason.isEmpty() ? reply->errorString() : reason));
    }
}

// Qt emits finished() after errors as well as after success; only if no error was seen does
// m_success become true.
void FarewellCreateFileJob::onFileUploadFinished()
{
    // An upload that reported an error stays failed when its end follows.
    if (m_uploadReply && m_uploadReply->error() != QNetworkReply::NoError)
        m_uploadFailed = true;
    m_success = !m_uploadFailed;
    endYield();
}

// The flag is what keeps a finished() that follows from turning m_success true.
void FarewellCreateFileJob::onFileUploadError(QNetworkReply::NetworkError)
{
    m_uploadFailed = true;
    m_success = false;
    endYield();
}

// Names the call in the failure records; run() has to have set the user id first.
QString FarewellCreateFileJob::callAddress() const
{
    return ZoteroApiQueryFactory::createRequestUrl(
                   QStringLiteral("/users/%1/items/%2/file")
                           .arg(QString::fromStdString(zoteroUserId()), m_item->key()))
            .toString();
}

void FarewellCreateFileJob::failed(const QString &text)
{
    LOG << text;
    setError(text);
}

// The answer is copied into the job because run() and postFile() read it after this handler has
// returned.
void FarewellCreateFileJob::postFileAuthorizationResult(
        const ZoteroApiMultiCreateFileResponse &result, const ApiRequest::ReplyHeaders &)
{
    GoLikeDefer endWait([this] { endYield(); });
    m_authorization = result;
    m_success = true;
    endYield();
}

// With an empty path there is no file to name, so the message tells the user to sync the library.
void FarewellCreateFileJob::postFileAuthorizationFailed(const ApiError &apiError)
{
    LOG << "Zotero post file authorisation failed.";
    m_success = false;
    const QString path = m_item->filePath();
    QString message = failedCallMessage(apiError);
    if (!path.isEmpty())
        message += QStringLiteral(". The file causing the error: ") + path;
    else
        message += QStringLiteral(". There may be files that are not downloaded from Corvanta "
                                  "Web. Please sync your library with Corvanta Web.");
    recordFailedCall(apiError, 200, callAddress(), message);
    failed(message);
    endYield();
}

void FarewellCreateFileJob::postFileUploadFinishedResult(const QByteArray &,
                                                         const ApiRequest::ReplyHeaders &)
{
    m_success = true;
    endYield();
}

// Reached after the file itself has been sent: what failed is the registration.
void FarewellCreateFileJob::postFileUploadFinishedFailed(const ApiError &apiError)
{
    LOG << "Zotero file upload failed.";
    m_success = false;
    const QString message = failedCallMessage(apiError)
            + QStringLiteral(". The file causing the error: ") + m_item->filePath();
    recordFailedCall(apiError, 204, callAddress(), message);
    setError(message);
    endYield();
}
