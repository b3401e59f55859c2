#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "data/Document.h"
#include "shared/jobs/WorkerJob.h"

class ImportExportManager;
class ImportPlugin;
class QIODevice;

// Imports one source (a local or downloaded file, or pasted data) through one
// plug-in on the import thread. Each run ends with exactly one finished(),
// before which at most one of importCompleted, importExistingDocuments and
// importError is emitted.
class ImportJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ImportJob>;

    enum Error { NoError = 0, CannotReadFile = 1 };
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
    void setManager(ImportExportManager *manager) { m_manager = manager; }
    ImportExportManager *manager() const { return m_manager; }
    void setFriendlyName(const QString &name) { m_friendlyName = name; }
    QString friendlyName() const { return m_friendlyName; }
    QString contentHash() const { return m_contentHash; }
    QList<Document::Pointer> documents() const { return m_documents; }
    QStringList existingDocumentsUuids() const { return m_existingDocumentsUuids; }
    bool openWhenFinished() const { return m_openWhenFinished; }
    void setOpenWhenFinished(bool open) { m_openWhenFinished = open; }

    // For plug-ins that count progress up to 100 themselves.
    void reportProgress(int offset, int span, int done, int total);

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

protected:
    // The uuids of library documents whose attachment has this hash.
    virtual QStringList documentsWithContentHash(const QString &contentHash) const;

private:
    void normalizeDocuments();

    ImportPlugin *m_plugin = nullptr;
    QIODevice *m_device = nullptr;
    ImportExportManager *m_manager = nullptr;
    QUrl m_url;
    QUrl m_remoteUrl;
    QString m_friendlyName;
    QString m_contentHash;
    QList<Document::Pointer> m_documents;
    QStringList m_existingDocumentsUuids;
    bool m_openWhenFinished = false;
};

Q_DECLARE_METATYPE(ImportJob::Pointer)
