#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/DataStoreService.h"
#include "data/Document.h"
#include "data/FilterId.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/jobs/WorkerJob.h"
#include "shared/utils/OrderedSet.h"

class BibtexExportPlugin;

// Keeps BibTeX files in a folder in step with the library: one file for the
// library, one per group and folder or one per document, each rewritten a
// short while after a change that touches it. Runs on the service
// scheduler's thread and sees the library only through its requests.
class BibtexSyncService : public DataStoreService
{
    Q_OBJECT

public:
    // Stored in the settings by name.
    enum SyncMode { SingleFile = 0, FilePerGroup = 1, FilePerDocument = 2 };
    Q_ENUM(SyncMode)

    explicit BibtexSyncService(QObject *parent = nullptr);
    ~BibtexSyncService() override;

    void readSettings() override;
    void writeSettings() override;

    void setPath(const QString &path);
    QString path() const;
    // Any mode but FilePerGroup forgets the changed folders.
    void setSyncMode(SyncMode mode);
    SyncMode syncMode() const;
    void setMinUpdateDelay(int ms);
    // The quiet time is measured on this clock (milliseconds); tests step it.
    void setUpdateClock(const UpdateTimer::Clock &clock);

public slots:
    void storeDocumentsChanged(const QStringList &ids) override;
    void storeDocumentsRemoved(const QStringList &ids) override;
    void storeFolderChanged(int id) override;
    void settingsChanged() override;
    void enabledStateChanged(bool enabled);
    void markAsNotIdle();
    void regenerateAllFiles();
    void generateBibtexFiles();

private:
    QList<Document::Pointer> takeDocuments();
    QList<Document::Pointer> allDocuments();
    QList<Document::Pointer> collectDocuments(const QStringList &ids);
    QList<Document::Pointer> fetchDocuments(const QStringList &ids);
    void writeBibtexFile(const QList<Document::Pointer> &documents, const WorkerJob::Pointer &job,
                         const QString &name);
    QString createBibtexFilePath(const QList<Document::Pointer> &documents, const QString &name);
    // The file name (no suffix) for a key or collection name: sanitised, and
    // told apart when another counted name sanitises the same way.
    QString bibtexFileName(const QString &raw) const;
    // Counts the distinct names by the file name they sanitise to.
    void countFileNames(const QList<QString> &raws);
    // The path for the named file: the plain name unless a file this
    // service did not write is there, then the first numbered one free or ours.
    QString bibtexFilePath(const QString &folder, const QString &name) const;
    // A regular file of this account that starts with our header.
    bool isOwnBibtexFile(const QString &path) const;
    void generateCitationKey(const Document::Pointer &document);
    void fillCitationKeys();
    bool usePublicationAbbreviations() const;

    QString m_path;
    SyncMode m_syncMode = SingleFile;
    OrderedSet<QString> m_changedDocuments;
    QHash<QString, Document::Pointer> m_documents;
    QSet<FilterId> m_changedFilters;
    // The documents each collection listed when its file was last written.
    QHash<FilterId, QStringList> m_filterDocuments;
    BibtexExportPlugin *m_exportPlugin;
    UpdateTimer *m_updateTimer;
    QSet<QString> m_citationKeys;
    QHash<QString, int> m_fileNameUses;
    QByteArray m_headerMark;
    bool m_citationKeysFilled = false;
};
