#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

#include "openapi/OApiFoldersList.h"
#include "remote/ApiError.h"
#include "remote/ApiPagedWalk.h"
#include "remote/ApiRequest.h"

class OApiRequestFolders;

// Walks the folders of the personal library or of a group page by page to
// the end of the listing, and hands every folder to a callback, with the
// progress against the total the server announces.
class ApiProcessFolders : public QObject
{
    Q_OBJECT

public:
    enum ProcessType { ProcessPerPage = 0, ProcessAtEnd = 1 };

    static const int PAGE_SIZE = 20;

    explicit ApiProcessFolders(QObject *parent = nullptr);
    ~ApiProcessFolders() override;

    // Replaces the parameters of any earlier walk and starts a new one. All
    // callbacks must be set; none is called any more once the walk is
    // canceled.
    void withEachFolder(std::function<void(const OApiFolder &)> onFolder,
                        std::function<void(const ApiError &)> onError,
                        std::function<void(quint64, quint64)> onProgress,
                        std::function<void()> onFinished, const QString &groupId,
                        const ProcessType &processType);

    bool isCanceled() const { return m_canceled; }

public slots:
    void cancel();

signals:
    void canceled();

private slots:
    void getFoldersNextPage(const QString &lastFolderId = QString());
    void getFoldersPageResult(const OApiFoldersList &folders,
                              const ApiRequest::ReplyHeaders &replyHeaders);
    void getFoldersFailed(const ApiError &error);

private:
    QSharedPointer<OApiRequestFolders> m_foldersRequest;
    std::function<void(const OApiFolder &)> m_onFolder;
    std::function<void(const ApiError &)> m_onError;
    std::function<void(quint64, quint64)> m_onProgress;
    std::function<void()> m_onFinished;
    QString m_groupId;
    ProcessType m_processType = ProcessPerPage;
    QList<OApiFolder> m_collected;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
    quint64 m_total = 0;
    quint64 m_processed = 0;
    bool m_canceled = true;
};
