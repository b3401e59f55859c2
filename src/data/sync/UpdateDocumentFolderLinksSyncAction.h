/*
 * Declares one step class for both directions of link changes. start fills the queue,
 * processNextLink sends its head, and the result slots move on or fail the step.
 */
#pragma once

#include <QList>
#include <QString>

#include "data/DocumentFolderMapper.h"
#include "data/sync/FoldersSyncAction.h"
#include "remote/ApiError.h"
#include "shared/utils/Option.h"

class FoldersSyncProcessor;
class GroupsSyncProcessor;

// Sends the document-folder links of a group made (PutDocumentsIntoFolders)
// or removed (RemoveDocumentsFromFolders) locally, one request at a time.
class UpdateDocumentFolderLinksSyncAction : public FoldersSyncAction
{
    Q_OBJECT

public:
    UpdateDocumentFolderLinksSyncAction(GroupsSyncProcessor *groupsProcessor,
                                        const QString &groupUuid,
                                        FoldersSyncProcessor *foldersProcessor, SyncDriver *driver,
                                        SynchronizeJob::Action action);

    void start() override;

private slots:
    void linkUpdated();
    void linkUpdateFailed(const ApiError &error);

private:
    void processNextLink();
    bool putting() const { return action() == SynchronizeJob::PutDocumentsIntoFolders; }

    // Links not yet handled, taken from the front.
    QList<DocumentFolderMapper::Link> m_links;
    FoldersSyncProcessor *m_foldersProcessor;
    // The link whose request is under way. The result signals bring no link back, so linkUpdated
    // has to read it from here.
    Option<DocumentFolderMapper::Link> m_link;
    QString m_groupUuid;
};
