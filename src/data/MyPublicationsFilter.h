#pragma once

#include "data/SyncedFilter.h"

// The user's own publications. Its file-sync choices are kept in the
// store's settings; while it is empty it offers the page on which the user
// drops his publications instead of the document list.
class MyPublicationsFilter : public SyncedFilter
{
    Q_OBJECT

public:
    // The content type of the page shown while the filter is empty.
    static const int EmptyPageContent = 3;

    MyPublicationsFilter(QObject *parent, DataStore *store);

    bool accepts(const Document::Pointer &document) const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    QList<View> views() const override;
    void accept(const QList<Document::Pointer> &documents) override;
    // Makes the documents normal and announces them as removed.
    void stopAccepting(const QList<Document::Pointer> &documents) override;

private slots:
    void saveSyncData();
    void refreshViewsIfNeeded();

private:
    void readSyncSettings();
};
