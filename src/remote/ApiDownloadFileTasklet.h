#pragma once

#include <QDir>
#include <QTemporaryFile>

#include <memory>

#include "remote/ApiFilesTasklet.h"
#include "remote/ApiRequest.h"

class Organizer;

// Fetches one attached file by its server id and writes it into the
// destination folder under a name made from its document's metadata. The
// bytes go to a hidden file there as they arrive and are kept only whole,
// within the size limit and with the announced SHA-1.
class ApiDownloadFileTasklet : public ApiFilesTasklet
{
    Q_OBJECT

public:
    explicit ApiDownloadFileTasklet(QObject *parent = nullptr);

    void run() override;

    void setParameters(const RemoteFile &file, const QDir &destination, Organizer *organizer);
    void setDestinationPath(const QDir &destination);
    QDir destinationPath() const;
    // Names the file by the organiser's rename pattern; without one by
    // "%a - %y - %t".
    void setOrganizer(Organizer *organizer);
    // A larger file fails the download; FileSizeLimit unless set.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

    OApiRequestFiles *createFilesApiEngineForDownloading();

signals:
    // The file's url names the saved file.
    void got(RemoteFile file);
    void getFailed(ApiError error);
    void downloadProgress(qint64 received, qint64 total);

private slots:
    void downloadFileSaved(QString bodyFile, ApiRequest::ReplyHeaders replyHeaders);
    void downloadFileFailed(ApiError apiError);

private:
    QDir m_destination;
    void fail(const ApiError &error);

    Organizer *m_organizer = nullptr;
    qint64 m_sizeLimit = FileSizeLimit;
    // The download in progress; removed unless it was kept.
    std::unique_ptr<QTemporaryFile> m_partialFile;
};
