#pragma once

#include <QSharedPointer>
#include <QStringList>

#include "openapi/OApiFolder.h"
#include "openapi/OApiUserDocument.h"
#include "remote/ApiError.h"
#include "remote/ApiTasklet.h"

class ApiProcessDocuments;
class ApiProcessFolders;
class ApiDeleteMultipleDocumentsTasklet;
class ApiDeleteMultipleFoldersTasklet;

// Empties the user's personal library on the server: lists and deletes every
// document, then every document in the trash, then every top-level folder
// (the server removes the folders below with them). Ends with exactly one of
// clearedPersonalGroup(), clearPersonalFailed() (one or more) or
// clearPersonalCanceled(), and tells its progress as status texts.
class ApiClearPersonalGroupTasklet : public ApiTasklet
{
    Q_OBJECT

public:
    explicit ApiClearPersonalGroupTasklet(QObject *parent = nullptr);
    ~ApiClearPersonalGroupTasklet() override;

public slots:
    void run() override;
    void cancel() override;

signals:
    void clearedPersonalGroup();
    void clearPersonalFailed(ApiError error);
    void clearPersonalCanceled();
    void clearedPersonalStatus(QString message);

private slots:
    void retrieveListDocuments();
    void retrieveListDocumentsFromTrash();
    void retrieveListFolders();
    void deleteDocumentsFromPersonalGroup();
    void deleteDocumentsFromTrash();
    void deleteFoldersFromPersonalGroup();
    void extractDocumentUuid(const OApiUserDocument &apiDoc);
    void extractFolderUuid(const OApiFolder &apiFolder);
    void finished();
    void getDocumentsProgress(qulonglong processed);
    void getTrashDocumentsProgress(qulonglong processed);
    void getFoldersProgress(qulonglong processed);
    void deleteDocumentsProgress(qulonglong processed);
    void deleteFoldersProgress(qulonglong processed);
    void messageProgress(const QString &message, qulonglong processed);
    void withFailure(const ApiError &error);

private:
    void retrieveDocuments(int documentType,
                           void (ApiClearPersonalGroupTasklet::*onProgress)(qulonglong),
                           void (ApiClearPersonalGroupTasklet::*onFinished)());
    void deleteDocuments(int documentType, void (ApiClearPersonalGroupTasklet::*onSuccess)());

    QSharedPointer<ApiProcessDocuments> m_documentsWalker;
    QSharedPointer<ApiProcessFolders> m_foldersWalker;
    QSharedPointer<ApiDeleteMultipleDocumentsTasklet> m_documentsDeletion;
    QSharedPointer<ApiDeleteMultipleFoldersTasklet> m_foldersDeletion;
    QStringList m_documentUuids;
    QStringList m_folderUuids;
};
