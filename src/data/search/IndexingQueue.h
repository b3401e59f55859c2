#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/Document.h"
#include "data/DocumentFile.h"

class DataStore;
class Group;

// Collects, between two index updates, what in one library must be indexed
// again: documents added or changed, documents removed and the local paths
// of new or changed files. Follows the store's signals; the search engine
// reads and clears the sets. Main thread only.
class IndexingQueue : public QObject
{
    Q_OBJECT

public:
    IndexingQueue(DataStore *store, QObject *parent);

    QSet<QString> changedDocumentIds() const { return m_changedIds; }
    QSet<QString> removedDocumentIds() const { return m_removedIds; }
    QSet<QString> changedDocumentFiles() const { return m_changedFiles; }
    void clearQueue();

public slots:
    void queueFiles(const QStringList &paths);

signals:
    void queueUpdated();

private slots:
    void storeDocumentsChanged(const QList<Document::Pointer> &documents);
    void storeDocumentsRemoved(const QList<Document::Pointer> &documents);
    void storeGroupsAdded(const QList<Group *> &groups);
    void storeFilesChanged(const Document::Pointer &document, const QList<DocumentFile> &files);

private:
    static void addIds(QSet<QString> *ids, const QList<Document::Pointer> &documents);

    DataStore *m_store;
    QSet<QString> m_changedIds;
    QSet<QString> m_removedIds;
    QSet<QString> m_changedFiles;
};
