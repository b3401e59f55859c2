#pragma once

#include <QDir>
#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "shared/jobs/WorkerJob.h"

class Organizer;

// The organiser's file work on its task thread: copies or renames the files
// of a snapshot of documents to the names their patterns give, or archives
// or deletes one file. It never touches a live document; it reports the new
// paths by document uuid and the organiser thread writes them back.
class OrganizerJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<OrganizerJob>;

    enum OrganizeOperationType { Organize = 0, Rename = 1, Archive = 2, Delete = 3 };
    Q_ENUM(OrganizeOperationType)

    // One file that was moved, copied or found at its new place.
    struct FilePathUpdate
    {
        QString hash;
        QString oldPath;
        QString newPath;

        bool operator==(const FilePathUpdate &other) const
        {
            return hash == other.hash && oldPath == other.oldPath && newPath == other.newPath;
        }
    };

    using FilesToDocumentsMap = QHash<QString, QList<Document::Pointer>>;

    static Pointer create(Organizer *organizer);

    OrganizeOperationType operationType() const { return m_operationType; }
    void setOperationType(OrganizeOperationType type) { m_operationType = type; }
    void setSourceFile(const QString &path) { m_sourceFile = path; }
    QString sourceFile() const { return m_sourceFile; }
    void setArchivePath(const QString &path) { m_archivePath = path; }

    // Takes a snapshot of the documents' fields; main thread, before queueing.
    void setDocuments(const QList<Document::Pointer> &documents);
    // The uuids of the documents not processed yet.
    QStringList documentUuids() const { return m_documents.keys(); }
    void setFilesToDocumentsMap(const FilesToDocumentsMap &map) { m_filesToDocuments = map; }
    FilesToDocumentsMap filesToDocumentsMap() const { return m_filesToDocuments; }
    void freeFilesToDocumentsMap() { m_filesToDocuments.clear(); }

    int countFilesToOrganize() const;
    // Once cancelled, reports every unprocessed document and returns true.
    bool checkForCancelation();
    void organizeFiles(Document::Pointer document, QList<FilePathUpdate> *updates, const int total,
                       int *processed);
    void setDocumentFiles(Document::Pointer document, const QList<FilePathUpdate> &updates);

    Document::Pointer findDocumentForFile(const DocumentFile &file);
    static Document::Pointer preferredDocument(Document::Pointer a, Document::Pointer b);

    QString trimmedDestinationPath(OrganizeOperationType type, const Document::Pointer &document,
                                   const QFileInfo &source) const;
    QString untrimmedFolderPath(OrganizeOperationType type, const Document::Pointer &document,
                                const QFileInfo &source) const;
    QString untrimmedFileName(OrganizeOperationType type, const Document::Pointer &document,
                              const QFileInfo &source) const;
    QString trimmedSubFolderPath(const QString &base, const QString &folderPath) const;

    bool archiveFile(const QString &source, const QString &archiveDir) const;
    bool deleteFile(const QString &path) const;
    // Removes dir and its parents while they are empty, but only below the
    // organiser or the download folder: never those folders or anything above.
    void removeEmptyFolders(const QDir &dir) const;

public slots:
    void run() override;

signals:
    void documentFilesChanged(QString uuid, QList<OrganizerJob::FilePathUpdate> files);
    void failedToOrganize(QString uuid);
    void organisationCanceled(QString uuid);

private:
    explicit OrganizerJob(Organizer *organizer);

    // The folder that the organiser may write into, checked before a new
    // sub-folder is made: a link inside it must not lead the copy elsewhere.
    bool isOrganizerDestination(const QString &folder) const;
    // Names the file among the job's warnings (the caller has logged why)
    // and emits failedToOrganize.
    void reportFailure(const QString &uuid, const QString &sourcePath);
    // Whether the folder, once made, would be the root or lie below it.
    static bool isBelowFolder(const QString &folder, const QString &root);

    Organizer *m_organizer;
    OrganizeOperationType m_operationType = Organize;
    QHash<QString, QHash<DocumentEnums::Field, QVariant>> m_documents;
    FilesToDocumentsMap m_filesToDocuments;
    QString m_sourceFile;
    QString m_archivePath;
};

Q_DECLARE_METATYPE(OrganizerJob::FilePathUpdate)
Q_DECLARE_METATYPE(QList<OrganizerJob::FilePathUpdate>)
