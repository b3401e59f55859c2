#pragma once

#include "remote/ApiFilesTasklet.h"

// Deletes one file on the server; a file the server no longer has counts as
// deleted.
class ApiDeleteFileTasklet : public ApiFilesTasklet
{
    Q_OBJECT

public:
    explicit ApiDeleteFileTasklet(QObject *parent = nullptr);

    void run() override;

    OApiRequestFiles *createFilesApiEngineForDeleting();

signals:
    void unlinked(RemoteFile file);
    void unlinkFailed(ApiError error);
    void unlinkFinished();

private slots:
    void deleteFileResult();
    void deleteFileFailed(ApiError apiError);
};
