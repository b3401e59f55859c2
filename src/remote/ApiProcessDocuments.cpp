#include "remote/ApiProcessDocuments.h"

#include "remote/ApiPagedWalk.h"
#include "remote/OApiRequestDocuments.h"
#include "remote/OApiRequestTrash.h"
#include "shared/log/ApplicationLog.h"

ApiProcessDocuments::ApiProcessDocuments(QObject *parent)
    : QObject(parent)
{ }

ApiProcessDocuments::~ApiProcessDocuments() = default;

void ApiProcessDocuments::withEachDocument(std::function<void(const OApiUserDocument &)> onDocument,
                                           std::function<void(const ApiError &)> onError,
                                           std::function<void(quint64)> onProgress,
                                           std::function<void()> onFinished, const QString &groupId,
                                           const DocumentType &documentType,
                                           const ProcessType &processType)
{
    m_onDocument = std::move(onDocument);
    m_onError = std::move(onError);
    m_onProgress = std::move(onProgress);
    m_onFinished = std::move(onFinished);
    m_groupId = groupId;
    m_documentType = documentType;
    m_processType = processType;
    m_collected.clear();
    m_seenMarkers.clear();
    m_processed = 0;
    m_canceled = false;
    getDocumentsNextPage();
}

void ApiProcessDocuments::cancel()
{
    m_canceled = true;
    emit canceled();
}

void ApiProcessDocuments::getDocumentsNextPage(const QString &lastDocId)
{
    if (m_canceled)
        return;
    const QString view = QStringLiteral("all");
    switch (m_documentType) {
    case Documents:
        m_documentsRequest.reset(new OApiRequestDocuments, &QObject::deleteLater);
        connect(m_documentsRequest.data(), &OApiRequestDocuments::getDocumentsResult, this,
                &ApiProcessDocuments::getDocumentsPageResult);
        connect(m_documentsRequest.data(), &OApiRequestDocuments::getDocumentsFailed, this,
                &ApiProcessDocuments::documentsError);
        m_documentsRequest->getDocuments(PAGE_SIZE, lastDocId, view, m_groupId, QString(),
                                         QString());
        break;
    case Trash:
        m_trashRequest.reset(new OApiRequestTrash, &QObject::deleteLater);
        connect(m_trashRequest.data(), &OApiRequestTrash::getDocumentsResult, this,
                &ApiProcessDocuments::getDocumentsPageResult);
        connect(m_trashRequest.data(), &OApiRequestTrash::getDocumentsFailed, this,
                &ApiProcessDocuments::documentsError);
        m_trashRequest->getDocuments(PAGE_SIZE, lastDocId, view, m_groupId, QString());
        break;
    }
}

void ApiProcessDocuments::getDocumentsPageResult(const OApiUserDocuments &documents,
                                                 const ApiRequest::ReplyHeaders &)
{
    if (m_canceled)
        return;
    m_processed += quint64(documents.size());
    const auto onProgress = m_onProgress;
    onProgress(m_processed);

    ApiPagedWalk::processPage<OApiUserDocument>(
            documents, m_processType, m_collected, m_canceled, m_seenMarkers, m_onDocument,
            [this](const QString &marker) { getDocumentsNextPage(marker); }, m_onFinished,
            [this](const ApiError &error) {
                const auto onError = m_onError;
                onError(error);
            });
}

void ApiProcessDocuments::documentsError(const ApiError &error)
{
    if (m_canceled)
        return;
    LOG_VERBOSE << error.toString();
    const auto onError = m_onError;
    onError(error);
}

#include "moc_ApiProcessDocuments.cpp"
