#pragma once

#include "remote/OApiRequestFiles.h"

// Answers file listings at once from two prepared lists, each answered once:
// a listing of deletions gets the deleted files, any other the added ones.
// Downloads, deletions and uploads are the real request's.
class FakeApiRequestFiles : public OApiRequestFiles
{
    Q_OBJECT

public:
    FakeApiRequestFiles();

    // Empties the given list and answers with what it held, dated now.
    void emitFilesResponse(OApiFilesMetadataResultList &files);

public slots:
    void getFilesList(const Option<QString> &documentId, const Option<QString> &groupId,
                      const Option<QString> &addedSince, const Option<QString> &deletedSince,
                      Option<bool> includeTrashed, const Option<QString> &catalogId,
                      Option<qint32> limit, const Option<QString> &marker) override;
    void getFilesList() override;

    void setRecentlyAddedFiles(const OApiFilesMetadataResultList &files);
    void clearRecentlyAddedFiles();
    void setRecentlyDeletedFiles(const OApiFilesMetadataResultList &files);
    void clearRecentlyDeletedFiles();

private:
    OApiFilesMetadataResultList m_recentlyAddedFiles;
    OApiFilesMetadataResultList m_recentlyDeletedFiles;
};
