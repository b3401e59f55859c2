/*
 * Sends one delete request, to the documents or the trash API as m_documentType says, and passes
 * the outcome on as success() or failure(). setParameters() has to come before run(), which
 * creates the request, connects it and only then starts it, so no signal can be missed. The
 * request's finished signal leads to emitTaskFinished on a connection of its own, apart from the
 * outcome.
 */
#include "remote/ApiDeleteDocumentTasklet.h"

#include "remote/OApiRequestDocuments.h"
#include "remote/OApiRequestTrash.h"
#include "shared/log/ApplicationLog.h"

ApiDeleteDocumentTasklet::ApiDeleteDocumentTasklet(QObject *parent)
    : ApiTasklet(parent)
{ }

ApiDeleteDocumentTasklet::~ApiDeleteDocumentTasklet() = default;

void ApiDeleteDocumentTasklet::setParameters(const QString &uuid, const DocumentType &documentType)
{
    m_uuid = uuid;
    m_documentType = documentType;
}

void ApiDeleteDocumentTasklet::run()
{
    switch (m_documentType) {
    case Documents:
        // With deleteLater as the deleter, a request released inside a slot that its own signal
        // called is destroyed later by the event loop, not in the middle of its emit.
        m_documentsRequest.reset(new OApiRequestDocuments, &QObject::deleteLater);
        connect(m_documentsRequest.data(), &ApiRequest::finished, this,
                &ApiDeleteDocumentTasklet::emitTaskFinished);
        connect(m_documentsRequest.data(), &OApiRequestDocuments::deleteDocumentResult, this,
                &ApiDeleteDocumentTasklet::deleteDocumentResult);
        connect(m_documentsRequest.data(), &OApiRequestDocuments::deleteDocumentFailed, this,
                &ApiDeleteDocumentTasklet::deleteDocumentFailed);
        m_documentsRequest->deleteDocument(m_uuid);
        break;
    case Trash:
        m_trashRequest.reset(new OApiRequestTrash, &QObject::deleteLater);
        connect(m_trashRequest.data(), &ApiRequest::finished, this,
                &ApiDeleteDocumentTasklet::emitTaskFinished);
        connect(m_trashRequest.data(), &OApiRequestTrash::deleteDocumentResult, this,
                &ApiDeleteDocumentTasklet::deleteDocumentResult);
        connect(m_trashRequest.data(), &OApiRequestTrash::deleteDocumentFailed, this,
                &ApiDeleteDocumentTasklet::deleteDocumentFailed);
        m_trashRequest->deleteDocument(m_uuid);
        break;
    }
}

void ApiDeleteDocumentTasklet::cancel()
{
    // The kind picks the pointer, so setParameters() must not change it between run() and
    // cancel(). Before the first run() both pointers are null and nothing happens.
    if (m_documentType == Documents && m_documentsRequest)
        m_documentsRequest->cancel();
    else if (m_documentType == Trash && m_trashRequest)
        m_trashRequest->cancel();
}

void ApiDeleteDocumentTasklet::deleteDocumentResult()
{
    emit success();
}

void ApiDeleteDocumentTasklet::deleteDocumentFailed(const ApiError &apiError)
{
    LOG_VERBOSE << apiError.toString();
    emit failure(apiError);
}

#include "moc_ApiDeleteDocumentTasklet.cpp"
