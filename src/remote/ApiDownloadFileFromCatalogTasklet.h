#pragma once

#include "openapi/OApiFilesMetadataResultList.h"
#include "remote/ApiDownloadFileTasklet.h"

// Downloads a file known by its server id or, without one, by the catalogue
// document it belongs to: the file id is then found among that document's
// files by content hash.
class ApiDownloadFileFromCatalogTasklet : public ApiDownloadFileTasklet
{
    Q_OBJECT

public:
    explicit ApiDownloadFileFromCatalogTasklet(QObject *parent = nullptr);

    void run() override;

    OApiRequestFiles *createFilesApiEngineForListing();

private slots:
    void retrieveFileUuid();
    void getFilesListResult(OApiFilesMetadataResultList result,
                            ApiRequest::ReplyHeaders replyHeaders);
    void getFilesListFailed(ApiError apiError);
};
