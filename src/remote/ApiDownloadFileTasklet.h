#pragma once

#include <QDir>

#include "remote/ApiFilesTasklet.h"
#include "remote/ApiRequest.h"

class Organizer;

// Fetches one attached file by its server id and writes it into the
// destination folder under a name made from its document's metadata.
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

    OApiRequestFiles *createFilesApiEngineForDownloading();

signals:
    // The file's url names the saved file.
    void got(RemoteFile file);
    void getFailed(ApiError error);
    void downloadProgress(qint64 received, qint64 total);

private slots:
    void downloadFileResult(QByteArray downloaded, ApiRequest::ReplyHeaders replyHeaders);
    void downloadFileFailed(ApiError apiError);

private:
    QDir m_destination;
    Organizer *m_organizer = nullptr;
};
