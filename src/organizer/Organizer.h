#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "organizer/OrganizerJob.h"
#include "shared/jobs/WorkerJob.h"

class DataStore;
class OrganizerThread;
class Settings;

// The file organiser: its settings and folders, the naming of files by a
// document's metadata, and the operations that copy, rename, archive and
// delete attached files on its own thread, started by hand or by the hooks
// into one library store. It never touches a file outside its folder (or the
// download folder) by mistake: every such check compares canonical paths.
class Organizer : public QObject
{
    Q_OBJECT

public:
    Organizer(Settings *settings, QObject *parent = nullptr);
    ~Organizer() override;

    QString organizeFileFormat() const;
    void setOrganizeFileFormat(const QString &format);
    QString organizeFolderFormat() const;
    void setOrganizeFolderFormat(const QString &format);
    // The pattern that names renamed and downloaded files.
    QString renameFileFormat() const;
    void setRenameFileFormat(const QString &format);

    // The organiser folder, absolute; a value stored here ends with "/".
    QString organizerLocation() const;
    QString defaultOrganizerLocation() const;
    void setOrganizerLocation(const QString &path);
    QString archiveDir() const;
    // Makes the organiser folder when it is missing; true when it is there.
    // Any thread.
    bool makeOrganizerFolder() const;

    bool copyToCollectionEnabled() const;
    void setCopyToCollectionEnabled(bool enabled);
    bool renameEnabled() const;
    void setRenameEnabled(bool enabled);
    bool subFoldersEnabled() const;
    void setSubFoldersEnabled(bool enabled);

    // Writes the bytes under the rename pattern; see saveDownloadedFileWithFormat.
    QString saveDownloadedFile(const Document::Pointer &document, const QByteArray &data,
                               const QDir &directory, const QString &extension);
    // Writes the bytes to a new file "<directory>/<name>.<extension>", never
    // over an existing one (a taken name gets a number), and returns its
    // path; empty when the file could not be written whole.
    static QString saveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QByteArray &data, const QDir &directory,
                                                const QString &extension, const QString &format);

    // Moves the finished download at sourcePath to a new file named as
    // saveDownloadedFileWithFormat does; empty when it could not be moved.
    QString moveDownloadedFile(const Document::Pointer &document, const QString &sourcePath,
                               const QDir &directory, const QString &extension);
    static QString moveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QString &sourcePath, const QDir &directory,
                                                const QString &extension, const QString &format);

    // The pattern's segments with "%a", "%y", "%t" and "%p" filled in from
    // the document, each segment made safe as a file name.
    static QString parseName(const Document::Pointer &document, const QString &pattern);
    static QString parseFileName(const Document::Pointer &document, const QString &pattern);
    static QString parseFolderName(const Document::Pointer &document, const QString &pattern);
    // The text of one placeholder; "Unknown" when empty.
    static QString fieldText(const Document::Pointer &document, QString placeholder);

    // Content hash to detached copies of every document of the store with a
    // file of that hash; empty without a store.
    OrganizerJob::FilesToDocumentsMap findDocumentsForFiles(const QList<DocumentFile> &files) const;
    static bool isDocumentInList(const Document::Pointer &document,
                                 const QList<Document::Pointer> &list);
    // True when the path really lies below the folder: canonical forms, and
    // the folder's followed by a separator, so neither a sibling folder that
    // extends its name nor a link out of it counts.
    static bool isInsideFolder(const QString &path, const QString &folder);

    void setDataStore(DataStore *store);
    DataStore *dataStore() const { return m_dataStore; }

    // Each returns the job handed to the organiser's thread, or null when
    // nothing was started.
    OrganizerJob::Pointer organizeDocumentFiles(const QList<Document::Pointer> &documents,
                                                OrganizerJob::OrganizeOperationType type);
    OrganizerJob::Pointer organizeDataStoreFiles(const DataStore *store,
                                                 OrganizerJob::OrganizeOperationType type);
    OrganizerJob::Pointer organizeAllDocuments();
    OrganizerJob::Pointer archiveFile(const QString &path);
    OrganizerJob::Pointer deleteFile(const QString &path);
    WorkerJob::Pointer findUnusedFiles();
    void emptyArchiveDir();

    void setupThread();
    OrganizerThread *organizerThread();
    // Drops waiting jobs, cancels and awaits the running one, commits what
    // arrived and deletes the thread; the next operation makes a new one.
    void waitForFinished();

signals:
    void jobStarted(WorkerJob::Pointer job);
    // The names of the files one job could not copy or rename; the log
    // says why.
    void filesNotOrganized(const QStringList &fileNames);

private slots:
    void dataStoreDocumentFilesChanged(const Document::Pointer &document,
                                       const QList<DocumentFile> &files);
    void dataStoreDocumentsChanged(const QList<Document::Pointer> &documents);
    void dataStoreFileRemoved(const QString &hash, const QUrl &localUrl);

private:
    // A free path for a downloaded file named by the pattern.
    static QString freeDownloadPath(const Document::Pointer &document, const QDir &directory,
                                    const QString &extension, const QString &format);
    // Whether archiving or deleting may touch the path; logs when not.
    bool mayRemoveFromFolder(const QString &path, const char *action) const;

    Settings *m_settings;
    DataStore *m_dataStore = nullptr;
    OrganizerThread *m_thread = nullptr;
};
