/*
 * Keeps reading positions in one in-memory vector. record() puts a state at the front as the
 * newest, while read() appends, so successive read() calls go from newer to older.
 */
#pragma once

#include "data/sync/RecentlyReadService.h"

// Reading positions as the sync layer would report them, newest first.
class ListedRecentlyRead : public RecentlyReadService
{
public:
    void record(const PdfViewState &state) override { activities.prepend(state); }
    QVector<PdfViewState> recentActivities() const override { return activities; }
    Option<PdfViewState> findByFileId(const DocumentFile::Id &id) const override
    {
        for (const PdfViewState &state : activities) {
            if (state.fileId() == id)
                return state;
        }
        return Option<PdfViewState>();
    }

    void sync() override { }

    // The returned reference points into the vector and holds until the next record() or read().
    PdfViewState &read(int documentId, const QString &hash)
    {
        PdfViewState state;
        state.setFileId(DocumentFile::Id(documentId, hash));
        activities.append(state);
        return activities.last();
    }

    QVector<PdfViewState> activities;
};
