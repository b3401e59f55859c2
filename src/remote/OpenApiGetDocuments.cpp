/*
 * Walks the listing as a chain of requests: run empties the gathered state, newPage sends one
 * request, and getDocumentsResult appends its ids and continues after the last one until an empty
 * page comes. Pages of 100, 100 and 30 records thus take four requests.
 */
#include "remote/OpenApiGetDocuments.h"

#include "remote/OApiRequestDocuments.h"

OpenApiGetDocuments::OpenApiGetDocuments(OAuth2Session *)
    : QObject(nullptr)
{ }

OpenApiGetDocuments::~OpenApiGetDocuments() = default;

void OpenApiGetDocuments::run()
{
    m_ids.clear();
    m_seenMarkers.clear();
    newPage();
}

void OpenApiGetDocuments::newPage(const QString &marker)
{
    // A following page is requested inside a slot of the old request's signal, so that request is
    // deleted through the event loop, not while it still emits.
    m_request.reset(new OApiRequestDocuments, &QObject::deleteLater);
    connect(m_request.data(), &OApiRequestDocuments::getDocumentsResult, this,
            &OpenApiGetDocuments::getDocumentsResult);
    connect(m_request.data(), &OApiRequestDocuments::getDocumentsFailed, this,
            &OpenApiGetDocuments::getDocumentsFailed);
    m_request->getDocuments(PAGE_SIZE, marker, QString(), QString(), QString(), QString());
}

void OpenApiGetDocuments::getDocumentsResult(const OApiUserDocuments &result,
                                             const ApiRequest::ReplyHeaders &)
{
    // Checked before appending: a repeated page ends the walk with the failure alone.
    if (!result.isEmpty() && m_seenMarkers.repeats(result.last().id())) {
        emit gotDocumentsFailed(ApiPagedWalk::SeenMarkers::repeatedPageError());
        return;
    }
    for (const OApiUserDocument &document : result)
        m_ids.append(document.id());
    if (!result.isEmpty())
        newPage(result.last().id());
    else
        emit gotDocumentsUuids(m_ids);
}

void OpenApiGetDocuments::getDocumentsFailed(const ApiError &apiError)
{
    emit gotDocumentsFailed(apiError);
}

#include "moc_OpenApiGetDocuments.cpp"
