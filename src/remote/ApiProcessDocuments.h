#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

#include "openapi/OApiUserDocuments.h"
#include "remote/ApiError.h"
#include "remote/ApiPagedWalk.h"
#include "remote/ApiRequest.h"

class OApiRequestDocuments;
class OApiRequestTrash;

// Walks the signed-in user's documents, in the library or in the trash, page
// by page to the end of the listing, and hands every document to a callback.
class ApiProcessDocuments : public QObject
{
    Q_OBJECT

public:
    enum DocumentType { Documents = 0, Trash = 1 };
    // Each record as soon as its page arrives, or all of them, in the order
    // received, after the last page.
    enum ProcessType { ProcessPerPage = 0, ProcessAtEnd = 1 };

    static const int PAGE_SIZE = 20;

    explicit ApiProcessDocuments(QObject *parent = nullptr);
    ~ApiProcessDocuments() override;

    // Replaces the parameters of any earlier walk and starts a new one. All
    // callbacks must be set; they are called on this object's thread, and
    // none is called any more once the walk is canceled.
    void withEachDocument(std::function<void(const OApiUserDocument &)> onDocument,
                          std::function<void(const ApiError &)> onError,
                          std::function<void(quint64)> onProgress, std::function<void()> onFinished,
                          const QString &groupId, const DocumentType &documentType,
                          const ProcessType &processType);

    bool isCanceled() const { return m_canceled; }

public slots:
    void cancel();

signals:
    void canceled();

private slots:
    void getDocumentsNextPage(const QString &lastDocId = QString());
    void getDocumentsPageResult(const OApiUserDocuments &documents,
                                const ApiRequest::ReplyHeaders &replyHeaders);
    void documentsError(const ApiError &error);

private:
    QSharedPointer<OApiRequestDocuments> m_documentsRequest;
    QSharedPointer<OApiRequestTrash> m_trashRequest;
    std::function<void(const OApiUserDocument &)> m_onDocument;
    std::function<void(const ApiError &)> m_onError;
    std::function<void(quint64)> m_onProgress;
    std::function<void()> m_onFinished;
    QString m_groupId;
    DocumentType m_documentType = Documents;
    ProcessType m_processType = ProcessPerPage;
    QList<OApiUserDocument> m_collected;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
    quint64 m_processed = 0;
    bool m_canceled = true;
};
