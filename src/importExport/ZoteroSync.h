#pragma once

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/DuplicateFinderJob.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "importExport/ZoteroLibrary.h"

class Filter;
class QFileSystemWatcher;
class SearchEngine;
class SearchEngineDuplicateFinder;

// Keeps a library group in step with a local Zotero database while the
// program runs: some seconds after Zotero last wrote the file, one pass adds
// the items that are new, takes over the changes of items whose documents the
// user left alone, and removes the documents of deleted items. The database
// is read on the global thread pool; the library changes on the owner's
// thread only.
class ZoteroSync : public QObject
{
    Q_OBJECT

public:
    // One linked document to take over an item's current values.
    struct DocumentUpdate
    {
        QString uuid;
        QHash<DocumentEnums::Field, QVariant> fields;
        QStringList folders;
    };

    // Milliseconds on a monotonic clock; tests step it by hand.
    using Clock = std::function<qint64()>;

    // The pause after each document an update pass takes over.
    static const int updatePauseMs = 50;

    // A null library makes the object read through a ZoteroImportPlugin of its
    // own.
    ZoteroSync(Group *group, LocalDataStore *store, SearchEngine *searchEngine,
               const QSharedPointer<ZoteroLibrary> &library);
    // Stops a running pass at its next item and waits for its reads.
    ~ZoteroSync() override;

    void setSqlitePath(const QString &path);
    // Watches and counts down to a first pass, without one at once.
    void setEnabledStartup(bool enabled);
    // Enabling runs a pass at once when the object was disabled or the path
    // changed; disabling stops watching and stops a running pass.
    void setEnabled(bool enabled);
    bool isDatabaseSupported();

    QString sqlitePath() const { return m_sqlitePath; }
    bool isEnabled() const { return m_enabled; }
    bool isSyncing() const { return m_passRunning; }
    // Seconds of quiet after a change notification before a pass starts.
    int delay() const { return m_delay; }
    QStringList watchedFiles() const;

    // The countdown checks a stepped clock every pollInterval milliseconds
    // (0: only when the delay is over by the clock's own measure).
    void setClock(const Clock &clock, int pollInterval = 0);

    // The group's child filter of that name, any letter case; made when
    // missing.
    Filter *returnFilterOfName(const QString &name);
    void removeDocumentFromAllZoteroFilters(const Document::Pointer &document);
    static QList<DocumentFile> mergeFileAttachments(const QList<DocumentFile> &current,
                                                    const QList<DocumentFile> &incoming);
    static QString getZoteroLibraryName();
    static bool isFieldImmutable(DocumentEnums::Field field);

public slots:
    void startSync();

signals:
    void syncStarted();
    void syncFinished(int docs);

private slots:
    void newDocumentsFinished();
    void newDocumentsDuplicateSearchFinished();
    void existingDocumentsFinished();
    void deletedDocumentsFinished();
    void finishSync();
    void waitStart(const QString &changed = QString());
    void countdownTimeout();

private:
    // What the new-items read of a pass gave.
    struct NewItemsRead
    {
        QVector<ZoteroLibrary::DocumentZotero> records;
        QStringList topLevelFolders;
        QDateTime latestChange;
        bool success = false;
    };
    // What the deletion read of a pass gave.
    struct DeletionRead
    {
        QSet<QString> uuids;
        bool trusted = true;
    };

    NewItemsRead syncNewDocuments(LocalDataStore *store, const QString &path,
                                  const QDateTime &lastSync);
    // These two read the store's links on the pool thread too: the store's
    // connection serialises its statements.
    QList<DocumentUpdate> syncExistingDocuments(LocalDataStore *store);
    DeletionRead syncDeletedDocuments(LocalDataStore *store);

    // The records of the pass added, then the update read started.
    void addNewDocuments(const QHash<Document::Pointer, Document::Pointer> &duplicates);
    void addDocuments(const QVector<ZoteroLibrary::DocumentZotero> &records,
                      const QHash<Document::Pointer, Document::Pointer> &duplicates);
    void updateDocuments(const QList<DocumentUpdate> &updates);
    void deleteDocuments(const QSet<QString> &uuids);
    void startExistingDocuments();
    void startDeletedDocuments();
    void removeCollectionsGoneFromZotero();
    void addToFilter(const QList<Document::Pointer> &documents, Filter *filter);
    void watchFile();
    void stopWatching();
    void restartCountdown();
    void armCountdown();
    bool isCanceled() const { return m_cancel.load(); }

    static const QString m_zoteroLibraryName;
    static const int m_delayLowerBound = 5;
    static const int m_delayUpperBound = 10;
    static const int m_delayFactor = 5;

    QPointer<Group> m_group;
    QPointer<LocalDataStore> m_store;
    QSharedPointer<ZoteroLibrary> m_library;
    SearchEngine *m_searchEngine;
    SearchEngineDuplicateFinder *m_duplicateFinder = nullptr;
    QString m_sqlitePath;
    bool m_pathChanged = false;
    bool m_enabled = false;
    QFileSystemWatcher *m_watcher;
    QTimer m_timer;
    int m_delay = m_delayLowerBound;
    Clock m_clock;
    int m_pollInterval = 0;
    qint64 m_deadline = 0;
    qint64 m_passStart = 0;
    QMutex m_passMutex;
    bool m_passRunning = false;
    // Set by disabling and by the destructor; read by the reads on the pool.
    std::atomic<bool> m_cancel {false};
    bool m_destroying = false;
    QFutureWatcher<NewItemsRead> m_newDocumentsWatcher;
    QFutureWatcher<QList<DocumentUpdate>> m_existingDocumentsWatcher;
    QFutureWatcher<DeletionRead> m_deletedDocumentsWatcher;
    QList<DuplicateFinderJob::Pointer> m_duplicateJobs;
    QMutex m_duplicateJobsMutex;
    QVector<ZoteroLibrary::DocumentZotero> m_newRecords;
    QStringList m_topLevelFolders;
    QDateTime m_latestZoteroDateAdded;
    QDateTime m_latestChange;
    int m_addedCount = 0;
    // False once a read of this pass failed or gave an empty library while
    // linked documents exist: such a pass removes nothing.
    bool m_passTrusted = true;
};
