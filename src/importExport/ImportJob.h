#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "data/Document.h"
#include "shared/jobs/WorkerJob.h"

class ImportExportManager;
class ImportPlugin;
class QIODevice;
class QThread;

// Imports one source (a local or downloaded file, or pasted data) through one
// plug-in on the import thread. Each run ends with exactly one finished(),
// before which at most one of importCompleted, importExistingDocuments and
// importError is emitted.
class ImportJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ImportJob>;

    // ContentNotOfItsType: the file's name promises a format its content is
    // not (a web page saved as "paper.pdf"); NoRecords: the plug-in found
    // nothing to import in it; Refused: the plug-in stopped reading, for the
    // reason given with refuse().
    enum Error {
        NoError = 0,
        CannotReadFile = 1,
        ContentNotOfItsType = 2,
        NoRecords = 3,
        Refused = 4
    };
    Q_ENUM(Error)
    enum UrlType { LocalUrl = 0, RemoteUrl = 1 };
    Q_ENUM(UrlType)

    ImportJob();
    ~ImportJob() override;

    static Pointer create(ImportPlugin *plugin, QIODevice *device, const QUrl &url);

    // A web address (http or https) is also kept as the remote URL, which a
    // later local URL (the downloaded copy) does not replace.
    void setUrl(const QUrl &url);
    QUrl url(bool remote = false) const;
    // Empty unless a file exists at the URL.
    QString filePath() const;

    // Takes ownership; a replaced device is not deleted.
    void setDevice(QIODevice *device) { m_device = device; }
    QIODevice *device() const { return m_device; }
    void setPlugin(ImportPlugin *plugin) { m_plugin = plugin; }
    ImportPlugin *plugin() const { return m_plugin; }
    // The manager's thread answers the library lookup; a manager that goes
    // away first sets null, which also ends a lookup the job waits for.
    void setManager(ImportExportManager *manager);
    ImportExportManager *manager() const;
    void setFriendlyName(const QString &name) { m_friendlyName = name; }
    QString friendlyName() const { return m_friendlyName; }
    QString contentHash() const { return m_contentHash; }
    QList<Document::Pointer> documents() const { return m_documents; }
    QStringList existingDocumentsUuids() const { return m_existingDocumentsUuids; }
    bool openWhenFinished() const { return m_openWhenFinished; }
    void setOpenWhenFinished(bool open) { m_openWhenFinished = open; }
    // The entry of the library's journal of pending imports that this
    // import runs again: it goes once this import's own entry holds the
    // documents. Set before the job reports, on the thread that collects it.
    void setReplacedPendingImport(qint64 record) { m_replacedPendingImport = record; }
    qint64 replacedPendingImport() const { return m_replacedPendingImport; }

    // Folder names a plug-in read with a document (a library database keeps
    // its own collections); the import puts the document into top-level
    // folders of those names. Set on the import thread before
    // importCompleted, read after it.
    void setDocumentFolders(const Document::Pointer &document, const QStringList &names);
    QStringList documentFolders(const Document::Pointer &document) const;

    // What the user is told of an error: the file by name and why nothing
    // came of it.
    QString errorText(Error error) const;

    // A plug-in that cannot read the source (a line past what a reader
    // holds) says why; the job then imports none of its documents. Called
    // on the import thread; the reason ends the errorText of Refused.
    void refuse(const QString &reason);
    QString refusal() const;
    // A plug-in that could not read a part of the source (a damaged record)
    // and read on says which; the rest is imported and the user is told,
    // with the import's failures, by unreadText(). Called on the import
    // thread.
    void reportUnreadPart(const QString &part);
    QStringList unreadParts() const;
    // Empty when every part was read.
    QString unreadText() const;

    // The longest title a record may bring: a hundred times the longest of
    // the real bibliographies tried (581 characters). A record with a longer
    // one is left out and named with the parts not read.
    static const int maxTitleCharacters = 64 * 1024;

    // For plug-ins that count progress up to 100 themselves.
    void reportProgress(int offset, int span, int done, int total);

    // A plug-in's note in the stored note markup, as every import keeps it.
    static QString storedNote(QString note);

    // Drops the people that hold no strings at all.
    static QList<QStringList> cleanListStringListField(QList<QStringList> list);

    // Hashes the device (file imports only) and returns the library
    // documents that already hold that file.
    QStringList checkForExistingDocuments();

public slots:
    void run() override;

signals:
    void importCompleted(QList<Document::Pointer> documents);
    void importExistingDocuments(QStringList documentIds);
    void importError(ImportJob::Error error);
    // On the manager's thread, before the job reports its documents (its
    // importCompleted and its "Finished importing"): a listener records the
    // import where a crash cannot lose it. The job waits for the listeners;
    // a job without a manager does not emit it.
    void aboutToReportDocuments();

protected:
    // The uuids of library documents whose attachment has this hash. Asked
    // of the manager on its own thread: the library is not to be read from
    // the import thread.
    virtual QStringList documentsWithContentHash(const QString &contentHash) const;

private:
    // The file by name, as the user is told of it.
    QString shownName() const;
    void dropRecordsPastTheirBounds();
    void normalizeDocuments();
    void answerExistingDocuments(const QStringList &uuids);
    // Runs the call on the manager's thread and waits for its answer; an
    // empty answer when the manager goes or the job is cancelled first.
    QStringList askManagerThread(
            const std::function<QStringList(ImportExportManager *manager)> &call) const;

    ImportPlugin *m_plugin = nullptr;
    QIODevice *m_device = nullptr;
    // Guarded by m_managerMutex: the import thread waits on it for the
    // manager's answer, while the manager may detach itself.
    mutable std::mutex m_managerMutex;
    mutable std::condition_variable m_managerAnswered;
    ImportExportManager *m_manager = nullptr;
    QThread *m_managerThread = nullptr;
    mutable bool m_lookupAnswered = false;
    mutable QStringList m_lookupAnswer;
    QUrl m_url;
    QUrl m_remoteUrl;
    QString m_friendlyName;
    QString m_contentHash;
    QList<Document::Pointer> m_documents;
    QHash<const Document *, QStringList> m_documentFolders;
    QStringList m_existingDocumentsUuids;
    bool m_openWhenFinished = false;
    qint64 m_replacedPendingImport = 0;
    // Written on the import thread, read on the one that shows the error.
    mutable std::mutex m_refusalMutex;
    QString m_refusal;
    QStringList m_unreadParts;
};

inline uint qHash(const ImportJob::Pointer &job, uint seed = 0)
{
    return qHash(job.data(), seed);
}

Q_DECLARE_METATYPE(ImportJob::Pointer)
