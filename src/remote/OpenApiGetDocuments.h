#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QStringList>

#include "openapi/OApiUserDocuments.h"
#include "remote/ApiError.h"
#include "remote/ApiPagedWalk.h"
#include "remote/ApiRequest.h"

class OAuth2Session;
class OApiRequestDocuments;

// Gathers the ids of all documents of the signed-in user's library, page by
// page, and emits them in the order the server listed them.
class OpenApiGetDocuments : public QObject
{
    Q_OBJECT

public:
    static const int PAGE_SIZE = 100;

    // The requests read the process-wide session; the given one is not used.
    explicit OpenApiGetDocuments(OAuth2Session *session = nullptr);
    ~OpenApiGetDocuments() override;

    void run();

signals:
    void gotDocumentsUuids(QStringList docUuids);
    void gotDocumentsFailed(ApiError apiError);

private slots:
    void newPage(const QString &marker = QString());
    void getDocumentsResult(const OApiUserDocuments &result,
                            const ApiRequest::ReplyHeaders &replyHeaders);
    void getDocumentsFailed(const ApiError &apiError);

private:
    QSharedPointer<OApiRequestDocuments> m_request;
    QStringList m_ids;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
};
