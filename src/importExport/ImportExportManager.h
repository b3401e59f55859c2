#pragma once

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "data/Document.h"
#include "data/TwoWayHash.h"
#include "importExport/ExportJob.h"
#include "importExport/ImportJob.h"
#include "importExport/ImportPlugin.h"
#include "shared/jobs/WorkerJob.h"

class AbbreviationsStore;
class DocumentsModel;
class ExportPlugin;
class ImportFolderJob;
class ImportPluginRegistry;
class MetadataFetcher;
class QIODevice;
class QMimeData;
class QNetworkAccessManager;
class TaskThread;

// Brings files, web addresses and pasted data into the library through the
// import plug-in that fits each, and exports documents through the export
// plug-ins. Every job of every manager runs on one shared task thread; a URL
// is imported once at a time.
class ImportExportManager : public QObject
{
    Q_OBJECT

public:
    enum ImportError { NoError = 0, UnsupportedFormat = 1 };
    Q_ENUM(ImportError)

    explicit ImportExportManager(QObject *parent = nullptr);
    ~ImportExportManager() override;

    // Null when nothing was started: no plug-in fits (error set), or the URL
    // is being imported already (error stays NoError).
    ImportJob::Pointer importFromUrl(const QUrl &url, bool allowDefault,
                                     ImportError *error = nullptr);
    ImportJob::Pointer importFromFile(const QString &path, bool allowDefault,
                                      ImportError *error = nullptr);
    // The error is not written: data that nothing reads gives no job.
    // name, when given, names the job where it has no file to be named by.
    ImportJob::Pointer importFromData(const QByteArray &data, bool allowDefault,
                                      ImportError *error = nullptr,
                                      const QString &name = QString());
    // Over the data's text, or the text of its HTML where it has no plain
    // text; the job is named by the text's start. Data without a word in
    // it gives no job.
    ImportJob::Pointer importFromMimeData(const QMimeData *mimeData, bool allowDefault,
                                          ImportError *error = nullptr);
    QList<ImportJob::Pointer> importFiles(QStringList paths, bool autoDelete, bool allowDefault,
                                          QList<ImportError> *errors = nullptr);
    QList<ImportJob::Pointer> importFiles(const QList<QFileInfo> &files, bool autoDelete,
                                          bool allowDefault, QList<ImportError> *errors = nullptr);

    // One job that finds the importable files of the folder, started on the
    // shared thread; its foundFiles signals carry them.
    QList<QExplicitlySharedDataPointer<ImportFolderJob>> importFolder(const QString &path,
                                                                      bool recursive);

    // The server's content type leads, then the URL's name, then the content.
    ImportPlugin *findImportPlugin(const QString &mimeType, const QUrl &url, QIODevice *device,
                                   bool allowDefault) const;
    ImportPlugin *importPluginForMimeType(const QString &mimeType) const;
    ImportPlugin *importPluginForUrl(const QUrl &url, bool byType = false,
                                     ImportPlugin::Type type
                                     = ImportPlugin::BibliographyImport) const;
    // Leaves the device where the accepting plug-in's test left it.
    ImportPlugin *importPluginForContent(QIODevice *device) const;
    bool canImportFromUrl(const QUrl &url) const;
    bool canImportFromUrlByPluginOfType(const QUrl &url, ImportPlugin::Type type) const;
    // Some plug-in's pattern, meta plug-ins included, matches the whole name.
    bool canImportFromFile(const QString &name) const;

    // Null when the URL is being imported already. Not started.
    ImportJob::Pointer createImportJob(ImportPlugin *plugin, const QUrl &url,
                                       ImportError *error = nullptr);
    void startJob(WorkerJob::Pointer job);

    // Null when no export plug-in fits the name or the file cannot be opened.
    ExportJob::Pointer exportToFile(const QString &path, const QList<Document::Pointer> &documents);
    ExportJob::Pointer exportToUrl(const QUrl &url, const QList<Document::Pointer> &documents);
    // Gives documents without a citation key one where the plug-in needs
    // them; the job writes copies. Not started.
    ExportJob::Pointer createExportJob(ExportPlugin *plugin, QIODevice *device,
                                       const QList<Document::Pointer> &documents);

    // An empty type list takes every plug-in. The first entry gathers the
    // patterns of all that follow.
    QStringList importNameFilters(const QList<ImportPlugin::Type> &types) const;
    QString importNameFilterByTitle(const QString &title) const;
    QString importNameFilterByFormat(const QString &formatName) const;
    QStringList exportNameFilters() const;

    // The library documents holding a file of that content. On the manager's
    // thread only: import jobs ask through ImportJob.
    QStringList existingDocuments(const QString &contentHash) const;

    void setDocumentsModel(DocumentsModel *model);
    DocumentsModel *documentsModel() const;
    void setPluginRegistry(ImportPluginRegistry *registry) { m_registry = registry; }
    ImportPluginRegistry *pluginRegistry() const { return m_registry; }
    void setAbbreviationsStore(AbbreviationsStore *store) { m_abbreviationsStore = store; }
    void setMetadataFetcher(MetadataFetcher *fetcher);

    ImportJob::Pointer importJobForUrl(const QUrl &url) const;
    void updateJobUrl(ImportJob::Pointer job, const QString &url);
    void startDownload(ImportJob::Pointer job);

    // The post routine: stops the shared thread, then frees the registry.
    static void cleanup();

public slots:
    void importJobFinished(const ImportJob::Pointer &job);
    void importCompleted(QList<Document::Pointer> documents);
    void downloadCompleted();
    void downloadProgress(qint64 received, qint64 total);

private:
    static ImportPluginRegistry *createPluginRegistry();

    QNetworkAccessManager *m_networkAccess;
    QPointer<DocumentsModel> m_documentsModel;
    // Owned by the window, which may close while imports still complete.
    QPointer<MetadataFetcher> m_metadataFetcher;
    QMutex m_mutex;
    TwoWayHash<ImportJob::Pointer, QString> m_jobs;
    // Jobs of pasted data have no URL to enter in m_jobs; kept until they
    // finish so that they can be detached with the others.
    QList<ImportJob::Pointer> m_unnamedJobs;
    ImportPluginRegistry *m_registry = nullptr;
    AbbreviationsStore *m_abbreviationsStore = nullptr;

    static QScopedPointer<TaskThread> m_workerThread;
    static ImportPluginRegistry *m_globalRegistry;
    static QList<ImportExportManager *> m_instances;
};
