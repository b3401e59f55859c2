#pragma once

#include <QHash>
#include <QSet>
#include <QSharedPointer>

#include "data/sync/RecentlyReadService.h"
#include "openapi/OApiRecentlyRead.h"
#include "openapi/OApiRecentlyReadList.h"

class DocumentFileDatabaseOperations;
class FileIdConverter;
class OApiRequestRecentlyRead;
class PdfViewStateMapper;
class UpdateTimer;

// Reading positions kept in the last-read table and in step with the web
// service's "recently_read" entries: each recorded position is saved at once
// and sent a few seconds later (bursts coalesced); a sync sends what is
// pending and merges the server's list into the local one.
class RecentlyReadServiceImpl : public RecentlyReadService
{
    Q_OBJECT

public:
    RecentlyReadServiceImpl(const QSharedPointer<FileIdConverter> &converter,
                            PdfViewStateMapper *mapper,
                            const DocumentFileDatabaseOperations *operations,
                            QObject *parent = nullptr);
    ~RecentlyReadServiceImpl() override;

    void record(const PdfViewState &state) override;
    QVector<PdfViewState> recentActivities() const override;
    Option<PdfViewState> findByFileId(const DocumentFile::Id &id) const override;

    // Present: submits run on their own, that many ms after the last
    // recorded position; absent: they wait for the next sync.
    void setAutoSyncDelay(const Option<int> &delay);
    int pendingUpdates() const;
    // Lets go of the store before it goes: whoever still holds the service
    // keeps the positions in memory, but nothing is read, saved or sent any
    // more.
    void detach();

    // Nothing when the attachment has no server id.
    static Option<OApiRecentlyRead> fromActivity(FileIdConverter *converter,
                                                 const PdfViewState &state);
    // Nothing when the server's file is not in the library.
    static Option<PdfViewState> toActivity(FileIdConverter *converter,
                                           const OApiRecentlyRead &entry);

public slots:
    void sync() override;

signals:
    void clientUpdateSubmitted(DocumentFile::Id id);

private slots:
    void getRecentlyReadResult(const OApiRecentlyReadList &result);
    void getRecentlyReadFailed(const ApiError &error);
    void updateRecentlyReadResult(const OApiRecentlyRead &result);
    void updateRecentlyReadFailed(const ApiError &error);
    void submitUpdates();

private:
    bool isBeingSent(const PdfViewState &state) const;

    QVector<PdfViewState> m_activities;
    QSet<DocumentFile::Id> m_pendingUpdates;
    QHash<OApiRequestRecentlyRead *, DocumentFile::Id> m_requests;
    UpdateTimer *m_submitTimer;
    QSharedPointer<FileIdConverter> m_fileIdConverter;
    PdfViewStateMapper *m_viewStateMapper;
    const DocumentFileDatabaseOperations *m_documentOperations;
    bool m_detached = false;
};
