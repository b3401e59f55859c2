#pragma once

#include "remote/ApiDeleteDocumentTasklet.h"
#include "remote/ApiDeleteMultipleTasklet.h"

// Deletes a list of documents, all from the library or all from the trash.
class ApiDeleteMultipleDocumentsTasklet : public ApiDeleteMultipleTasklet
{
    Q_OBJECT

public:
    explicit ApiDeleteMultipleDocumentsTasklet(QObject *parent = nullptr);

    void setParameters(const QList<QString> &uuids,
                       ApiDeleteDocumentTasklet::DocumentType documentType);

protected:
    QSharedPointer<ApiTasklet> createDeletion(const QString &uuid) override;

private:
    ApiDeleteDocumentTasklet::DocumentType m_documentType = ApiDeleteDocumentTasklet::Documents;
};
