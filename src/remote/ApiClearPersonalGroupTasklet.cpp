#include "remote/ApiClearPersonalGroupTasklet.h"

#include "remote/ApiDeleteMultipleDocumentsTasklet.h"
#include "remote/ApiDeleteMultipleFoldersTasklet.h"
#include "remote/ApiProcessDocuments.h"
#include "remote/ApiProcessFolders.h"
#include "shared/log/ApplicationLog.h"

ApiClearPersonalGroupTasklet::ApiClearPersonalGroupTasklet(QObject *parent)
    : ApiTasklet(parent)
{ }

ApiClearPersonalGroupTasklet::~ApiClearPersonalGroupTasklet() = default;

void ApiClearPersonalGroupTasklet::run()
{
    retrieveListDocuments();
}

void ApiClearPersonalGroupTasklet::retrieveDocuments(
        int documentType, void (ApiClearPersonalGroupTasklet::*onProgress)(qulonglong),
        void (ApiClearPersonalGroupTasklet::*onFinished)())
{
    m_documentUuids.clear();
    m_documentsWalker.reset(new ApiProcessDocuments, &QObject::deleteLater);
    m_documentsWalker->withEachDocument(
            [this](const OApiUserDocument &document) { extractDocumentUuid(document); },
            [this](const ApiError &error) { withFailure(error); },
            [this, onProgress](quint64 processed) { (this->*onProgress)(processed); },
            [this, onFinished] { (this->*onFinished)(); }, QString(),
            ApiProcessDocuments::DocumentType(documentType), ApiProcessDocuments::ProcessAtEnd);
}

void ApiClearPersonalGroupTasklet::deleteDocuments(
        int documentType, void (ApiClearPersonalGroupTasklet::*onSuccess)())
{
    m_documentsDeletion.reset(new ApiDeleteMultipleDocumentsTasklet(nullptr),
                              &QObject::deleteLater);
    m_documentsDeletion->setParameters(m_documentUuids,
                                       ApiDeleteDocumentTasklet::DocumentType(documentType));
    connect(m_documentsDeletion.data(), &ApiDeleteMultipleTasklet::success, this, onSuccess);
    connect(m_documentsDeletion.data(), &ApiDeleteMultipleTasklet::progress, this,
            &ApiClearPersonalGroupTasklet::deleteDocumentsProgress);
    connect(m_documentsDeletion.data(), &ApiDeleteMultipleTasklet::failure, this,
            &ApiClearPersonalGroupTasklet::withFailure);
    m_documentsDeletion->run();
}

void ApiClearPersonalGroupTasklet::retrieveListDocuments()
{
    retrieveDocuments(ApiProcessDocuments::Documents,
                      &ApiClearPersonalGroupTasklet::getDocumentsProgress,
                      &ApiClearPersonalGroupTasklet::deleteDocumentsFromPersonalGroup);
}

void ApiClearPersonalGroupTasklet::deleteDocumentsFromPersonalGroup()
{
    deleteDocuments(ApiDeleteDocumentTasklet::Documents,
                    &ApiClearPersonalGroupTasklet::retrieveListDocumentsFromTrash);
}

void ApiClearPersonalGroupTasklet::retrieveListDocumentsFromTrash()
{
    retrieveDocuments(ApiProcessDocuments::Trash,
                      &ApiClearPersonalGroupTasklet::getTrashDocumentsProgress,
                      &ApiClearPersonalGroupTasklet::deleteDocumentsFromTrash);
}

void ApiClearPersonalGroupTasklet::deleteDocumentsFromTrash()
{
    deleteDocuments(ApiDeleteDocumentTasklet::Trash,
                    &ApiClearPersonalGroupTasklet::retrieveListFolders);
}

void ApiClearPersonalGroupTasklet::retrieveListFolders()
{
    m_folderUuids.clear();
    m_foldersWalker.reset(new ApiProcessFolders, &QObject::deleteLater);
    m_foldersWalker->withEachFolder(
            [this](const OApiFolder &folder) { extractFolderUuid(folder); },
            [this](const ApiError &error) { withFailure(error); },
            [this](quint64 processed, quint64) { getFoldersProgress(processed); },
            [this] { deleteFoldersFromPersonalGroup(); }, QString(),
            ApiProcessFolders::ProcessPerPage);
}

void ApiClearPersonalGroupTasklet::deleteFoldersFromPersonalGroup()
{
    m_foldersDeletion.reset(new ApiDeleteMultipleFoldersTasklet(nullptr), &QObject::deleteLater);
    m_foldersDeletion->setParameters(m_folderUuids);
    connect(m_foldersDeletion.data(), &ApiDeleteMultipleTasklet::success, this,
            &ApiClearPersonalGroupTasklet::finished);
    connect(m_foldersDeletion.data(), &ApiDeleteMultipleTasklet::progress, this,
            &ApiClearPersonalGroupTasklet::deleteFoldersProgress);
    connect(m_foldersDeletion.data(), &ApiDeleteMultipleTasklet::failure, this,
            &ApiClearPersonalGroupTasklet::withFailure);
    m_foldersDeletion->run();
}

void ApiClearPersonalGroupTasklet::extractDocumentUuid(const OApiUserDocument &apiDoc)
{
    m_documentUuids.append(apiDoc.id());
}

void ApiClearPersonalGroupTasklet::extractFolderUuid(const OApiFolder &apiFolder)
{
    // Subfolders go with their top-level folder.
    if (apiFolder.parentIdHasValue() && !apiFolder.parentId().isEmpty())
        return;
    m_folderUuids.append(apiFolder.id());
}

void ApiClearPersonalGroupTasklet::finished()
{
    emit clearedPersonalGroup();
}

void ApiClearPersonalGroupTasklet::getDocumentsProgress(qulonglong processed)
{
    messageProgress(tr("Retrieving list of documents (%1)"), processed);
}

void ApiClearPersonalGroupTasklet::getTrashDocumentsProgress(qulonglong processed)
{
    messageProgress(tr("Retrieving list of documents from trash (%1)"), processed);
}

void ApiClearPersonalGroupTasklet::getFoldersProgress(qulonglong processed)
{
    messageProgress(tr("Retrieving list of folders (%1)"), processed);
}

void ApiClearPersonalGroupTasklet::deleteDocumentsProgress(qulonglong processed)
{
    messageProgress(tr("Deleting documents (%1)"), processed);
}

void ApiClearPersonalGroupTasklet::deleteFoldersProgress(qulonglong processed)
{
    messageProgress(tr("Deleting folders (%1)"), processed);
}

void ApiClearPersonalGroupTasklet::messageProgress(const QString &message, qulonglong processed)
{
    emit clearedPersonalStatus(message.arg(processed));
}

void ApiClearPersonalGroupTasklet::withFailure(const ApiError &error)
{
    LOG << error.toString();
    emit clearPersonalFailed(error);
}

void ApiClearPersonalGroupTasklet::cancel()
{
    if (m_documentsWalker)
        m_documentsWalker->cancel();
    if (m_foldersWalker)
        m_foldersWalker->cancel();
    if (m_documentsDeletion)
        m_documentsDeletion->cancel();
    if (m_foldersDeletion)
        m_foldersDeletion->cancel();
    emit clearedPersonalStatus(tr("Operation was canceled by user."));
    emit clearPersonalCanceled();
}

#include "moc_ApiClearPersonalGroupTasklet.cpp"
