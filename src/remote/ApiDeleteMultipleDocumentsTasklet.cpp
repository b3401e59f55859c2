/*
 * Supplies the per-document step of the list deletion: the base class walks the uuids and calls
 * createDeletion() for each one, and the reports come back to its deletionSuccess() and
 * deletionFailure().
 */
#include "remote/ApiDeleteMultipleDocumentsTasklet.h"

ApiDeleteMultipleDocumentsTasklet::ApiDeleteMultipleDocumentsTasklet(QObject *parent)
    : ApiDeleteMultipleTasklet(parent)
{ }

void ApiDeleteMultipleDocumentsTasklet::setParameters(
        const QList<QString> &uuids, ApiDeleteDocumentTasklet::DocumentType documentType)
{
    setUuids(uuids);
    m_documentType = documentType;
}

QSharedPointer<ApiTasklet> ApiDeleteMultipleDocumentsTasklet::createDeletion(const QString &uuid)
{
    // No QObject parent, because the shared pointer owns the tasklet; a parent would be a second
    // owner that deletes it too.
    QSharedPointer<ApiDeleteDocumentTasklet> deletion(new ApiDeleteDocumentTasklet(nullptr),
                                                      &QObject::deleteLater);
    connect(deletion.data(), &ApiDeleteDocumentTasklet::success, this,
            &ApiDeleteMultipleDocumentsTasklet::deletionSuccess);
    connect(deletion.data(), &ApiDeleteDocumentTasklet::failure, this,
            &ApiDeleteMultipleDocumentsTasklet::deletionFailure);
    // One kind is used for the whole list, so setParameters() has to precede run().
    deletion->setParameters(uuid, m_documentType);
    return deletion;
}

#include "moc_ApiDeleteMultipleDocumentsTasklet.cpp"
