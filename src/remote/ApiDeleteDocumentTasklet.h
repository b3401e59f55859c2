/*
 * Offers a one-document deletion as a tasklet: uuid and kind go in through setParameters(), run()
 * sends the request, and success() or failure() brings the answer.
 */
#pragma once

#include <QSharedPointer>
#include <QString>

#include "remote/ApiError.h"
#include "remote/ApiTasklet.h"

class OApiRequestDocuments;
class OApiRequestTrash;

// Deletes one document on the server for good, from the library or from the
// trash.
class ApiDeleteDocumentTasklet : public ApiTasklet
{
    Q_OBJECT

public:
    enum DocumentType { Documents = 0, Trash = 1 };

    explicit ApiDeleteDocumentTasklet(QObject *parent = nullptr);
    ~ApiDeleteDocumentTasklet() override;

    void setParameters(const QString &uuid, const DocumentType &documentType);

public slots:
    void run() override;
    void cancel() override;

signals:
    void success();
    void failure(ApiError apiError);

private slots:
    void deleteDocumentResult();
    void deleteDocumentFailed(const ApiError &apiError);

private:
    // run() fills just the pointer that matches m_documentType; the other stays null or keeps the
    // request of an earlier run.
    QSharedPointer<OApiRequestDocuments> m_documentsRequest;
    QSharedPointer<OApiRequestTrash> m_trashRequest;
    DocumentType m_documentType = Documents;
    QString m_uuid;
};
