/*
 * Downloads a file into a temporary one inside the destination folder, checks it and moves it to
 * its final name. run() creates the temporary file and hands its name to the request;
 * downloadFileSaved() then compares the hash, picks a suffix and has the file moved, after which
 * got carries the local url. Failures go through fail(), which drops the temporary file before
 * getFailed is emitted. File and destination have to be set before run(); the organizer may be
 * null.
 */
#include "remote/ApiDownloadFileTasklet.h"

#include <QFile>
#include <QFileInfo>

#include "network/NetworkReply.h"
#include "organizer/Organizer.h"
#include "remote/OApiRequestFiles.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/FileNameGenerator.h"
#include "shared/utils/FileTypeDetector.h"
#include "shared/utils/SecureHash.h"

ApiDownloadFileTasklet::ApiDownloadFileTasklet(QObject *parent)
    : ApiFilesTasklet(parent)
    , m_destination(QString())
{
    // Each outcome ends the tasklet, so every path through the download has to emit got or
    // getFailed; returning without either would leave it unfinished.
    connect(this, &ApiDownloadFileTasklet::got, this, &ApiDownloadFileTasklet::emitTaskFinished);
    connect(this, &ApiDownloadFileTasklet::getFailed, this,
            &ApiDownloadFileTasklet::emitTaskFinished);
}

void ApiDownloadFileTasklet::run()
{
    LOG << "Downloading file with fileUuid: " << m_remoteFile.remoteFileUuid();
    // Beside its final place, so that keeping it is a rename.
    QDir().mkpath(m_destination.absolutePath());
    // Qt replaces XXXXXX with characters that make an unused name, so two downloads into one
    // folder do not share a file. Assigning here also removes the partial file left by an earlier
    // run of this tasklet.
    m_partialFile = std::make_unique<QTemporaryFile>(
            m_destination.absoluteFilePath(QStringLiteral(".download-XXXXXX.part")));
    if (!m_partialFile->open()) {
        LOG << "Could not make a file for the download in " << m_destination.absolutePath();
        fail(ApiError(ApiError::ClientResourceNotFound,
                      tr("The downloaded file could not be saved in %1")
                              .arg(QDir::toNativeSeparators(m_destination.absolutePath()))));
        return;
    }
    // open() has created the file and fixed its name; closing keeps both, and the request can then
    // write to it by name.
    m_partialFile->close();
    createFilesApiEngineForDownloading()->downloadFile(m_remoteFile.remoteFileUuid(),
                                                       m_partialFile->fileName(), m_sizeLimit);
}

void ApiDownloadFileTasklet::fail(const ApiError &error)
{
    // Destroying the QTemporaryFile deletes it from disk, so listeners of getFailed find no
    // partial file. On an early failure the pointer may hold a file that never opened, which is
    // harmless to reset.
    m_partialFile.reset();
    emit getFailed(error);
}

void ApiDownloadFileTasklet::setParameters(const RemoteFile &file, const QDir &destination,
                                           Organizer *organizer)
{
    setRemoteFile(file);
    m_destination = destination;
    m_organizer = organizer;
}

void ApiDownloadFileTasklet::setDestinationPath(const QDir &destination)
{
    m_destination = destination;
}

QDir ApiDownloadFileTasklet::destinationPath() const
{
    return m_destination;
}

void ApiDownloadFileTasklet::setOrganizer(Organizer *organizer)
{
    m_organizer = organizer;
}

OApiRequestFiles *ApiDownloadFileTasklet::createFilesApiEngineForDownloading()
{
    OApiRequestFiles *request = createFilesApiEngine();
    // Guards against double connections when the same request object is returned again; a second
    // downloadFileSaved would look for a file that has already been moved.
    const auto unique = Qt::UniqueConnection;
    connect(request, &OApiRequestFiles::downloadFileSaved, this,
            &ApiDownloadFileTasklet::downloadFileSaved, unique);
    connect(request, &OApiRequestFiles::downloadFileFailed, this,
            &ApiDownloadFileTasklet::downloadFileFailed, unique);
    connect(request, &ApiRequest::downloadProgress, this, &ApiDownloadFileTasklet::downloadProgress,
            unique);
    return request;
}

void ApiDownloadFileTasklet::downloadFileSaved(QString bodyFile,
                                               ApiRequest::ReplyHeaders replyHeaders)
{
    LOG << "Success: file size: " << QFileInfo(bodyFile).size();
    // The file is kept under the hash the service announced: other content
    // under that name would pass for the attachment (a damaged transfer, a
    // faulty or hostile service). Refused, it stays pending for the next sync.
    if (!m_remoteFile.hash.isEmpty()) {
        QFile downloaded(bodyFile);
        // A file that cannot be opened gives an empty string, which never equals the non-empty
        // expected hash, so it is refused like a mismatch.
        const QString received = downloaded.open(QIODevice::ReadOnly)
                ? SecureHash(QCryptographicHash::Sha1).hash(&downloaded)
                : QString();
        // Hex digits may come in either case: "AB12" and "ab12" are the same hash.
        if (received.compare(m_remoteFile.hash, Qt::CaseInsensitive) != 0) {
            LOG << "The downloaded file" << m_remoteFile.remoteFileUuid() << "has SHA-1"
                << received << "instead of" << m_remoteFile.hash << "; it is not kept";
            fail(ApiError(ApiError::CommandFailed,
                          tr("The downloaded file does not match its checksum and was not "
                             "saved")));
            return;
        }
    }
    const QString disposition = QString::fromUtf8(
            replyHeaders.value(Corvanta::CaseInsensitiveString("content-disposition"))
                    .toByteArray());
    // A missing header gives an empty disposition; whenever no name is parsed from it, serverName
    // stays empty and the suffix comes from the file's type further down.
    const QStringList parsed = NetworkReply::parseContentDisposition(disposition);
    const QString serverName = parsed.isEmpty() ? QString() : parsed.first();

    // Only the part after the last dot is taken, so "paper.final.pdf" gives "pdf"; the rest of the
    // server's name is not used.
    QString suffix = QFileInfo(serverName).suffix();
    // The suffix comes from the server: it may name nothing but a suffix.
    FileNameGenerator::sanitizeFileName(suffix);
    // Tested after the clean-up, so a suffix that it emptied is also replaced by one detected from
    // the downloaded file.
    if (suffix.isEmpty())
        suffix = FileTypeDetector::suffixForFileType(FileTypeDetector().detectFileType(bodyFile));

    // Both calls return the final path, or an empty one that is treated as a failed move. The file
    // leaves its temporary name here, so the hash and type checks that read bodyFile have to come
    // before.
    const QString path = m_organizer
            ? m_organizer->moveDownloadedFile(m_remoteFile.document, bodyFile, m_destination,
                                              suffix)
            : Organizer::moveDownloadedFileWithFormat(m_remoteFile.document, bodyFile,
                                                      m_destination, suffix,
                                                      QStringLiteral("%a - %y - %t"));
    if (path.isEmpty()) {
        // Telling the sync the file arrived would attach a file that is not there.
        LOG << "Could not write the downloaded file into " << m_destination.absolutePath();
        fail(ApiError(ApiError::ClientResourceNotFound,
                      tr("The downloaded file could not be saved in %1")
                              .arg(QDir::toNativeSeparators(m_destination.absolutePath()))));
        return;
    }
    // Moved to its place: the temporary name no longer names it.
    if (m_partialFile)
        m_partialFile->setAutoRemove(false);
    m_partialFile.reset();
    LOG << "Successfully Downloaded in " << path;
    // Set only after the move succeeded, so the url in got names the file in its final place.
    m_remoteFile.url = QUrl::fromLocalFile(path);
    emit got(m_remoteFile);
}

void ApiDownloadFileTasklet::downloadFileFailed(ApiError apiError)
{
    // Only the message shown to the user changes for a 403; the copy keeps the rest of the error.
    // Other errors pass through as they came.
    if (apiError.networkError().httpStatus() == 403) {
        ApiError error = apiError;
        error.setFriendlyMessage(
                tr("Sorry, we do not have permission to make this file downloadable"));
        fail(error);
        return;
    }
    fail(apiError);
}

#include "moc_ApiDownloadFileTasklet.cpp"
