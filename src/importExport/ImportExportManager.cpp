#include "importExport/ImportExportManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QMutexLocker>
#include <QSet>

#include "data/DocumentsModel.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/DefaultImportPlugin.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/ExportPlugin.h"
#include "importExport/ImportFolderJob.h"
#include "importExport/ImportPluginRegistry.h"
#include "importExport/MetadataFetcher.h"
#include "importExport/OvidMedlarsImportPlugin.h"
#include "importExport/PdfImportPlugin.h"
#include "importExport/PubmedNbibImportPlugin.h"
#include "importExport/RisExportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/TextImportPlugin.h"
#include "importExport/ZoteroImportPlugin.h"
#include "libCorvanta/RegularFile.h"
#include "localData/AbbreviationsStore.h"
#include "network/FileDownloader.h"
#include "network/NetworkAccess.h"
#include "shared/text/SafeTextDocument.h"
#include "shared/application/CorvantaLocale.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/RunWorkerJobTask.h"
#include "shared/jobs/TaskThread.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

QScopedPointer<TaskThread> ImportExportManager::m_workerThread;
ImportPluginRegistry *ImportExportManager::m_globalRegistry = nullptr;
QList<ImportExportManager *> ImportExportManager::m_instances;

ImportExportManager::ImportExportManager(QObject *parent)
    : QObject(parent)
    , m_networkAccess(NetworkAccess::sharedNetworkAccess())
{
    m_instances.append(this);
    if (!m_workerThread) {
        qRegisterMetaType<QList<Document::Pointer>>("QList<Document::Pointer>");
        m_workerThread.reset(new TaskThread);
        m_globalRegistry = createPluginRegistry();
        qAddPostRoutine(&ImportExportManager::cleanup);
    }
    m_registry = m_globalRegistry;
}

ImportExportManager::~ImportExportManager()
{
    // Jobs still queued or running ask their manager for library documents;
    // from now on they get no answer instead of a freed manager.
    {
        QMutexLocker locker(&m_mutex);
        for (const ImportJob::Pointer &job : m_jobs.keys())
            job->setManager(nullptr);
        for (const ImportJob::Pointer &job : qAsConst(m_unnamedJobs))
            job->setManager(nullptr);
    }
    m_instances.removeAll(this);
}

ImportPluginRegistry *ImportExportManager::createPluginRegistry()
{
    auto *pdfPlugin = new PdfImportPlugin;
    if (Settings::global()->value(Settings::General_SkipMetadataExtraction).toBool())
        pdfPlugin->setExtractionMode(MetadataExtractor::IdentifiersOnly);

    auto *registry = new ImportPluginRegistry;
    registry->registerImportPlugin(pdfPlugin);
    registry->registerImportPlugin(new BibtexImportPlugin);
    registry->registerImportPlugin(new RisImportPlugin);
    registry->registerImportPlugin(new EndnoteXmlImportPlugin);
    registry->registerImportPlugin(new TextImportPlugin);
    registry->registerImportPlugin(new ZoteroImportPlugin);
    registry->registerImportPlugin(new OvidMedlarsImportPlugin);
    if (Settings::global()->value(Settings::Feature_PubmedNbibImporter).toBool())
        registry->registerImportPlugin(new PubmedNbibImportPlugin);
    registry->registerImportPlugin(new DefaultImportPlugin);

    registry->registerExportPlugin(new BibtexExportPlugin);
    registry->registerExportPlugin(new RisExportPlugin);
    registry->registerExportPlugin(new EndnoteXmlExportPlugin);
    return registry;
}

void ImportExportManager::cleanup()
{
    // The thread's jobs use the plug-ins: it ends before they are freed.
    if (m_workerThread) {
        m_workerThread->cancel();
        m_workerThread->quit();
        m_workerThread->waitForEnd();
        m_workerThread.reset();
    }
    delete m_globalRegistry;
    m_globalRegistry = nullptr;
    MetadataExtractor::deleteKnowledgeBase();
}

ImportJob::Pointer ImportExportManager::importFromUrl(const QUrl &url, bool allowDefault,
                                                      ImportError *error)
{
    if (error)
        *error = NoError;
    ImportPlugin *plugin = findImportPlugin(QString(), url, nullptr, allowDefault);
    if (plugin) {
        const ImportJob::Pointer job = createImportJob(plugin, url, error);
        if (!job)
            return job;
        const QString path = url.toLocalFile();
        if (!path.isEmpty()) {
            job->setDevice(new RegularFile(path));
            job->setFriendlyName(QFileInfo(path).baseName());
            startJob(WorkerJob::Pointer(job.data()));
        } else {
            // The plug-in is chosen again from what arrives.
            startDownload(job);
        }
        return job;
    }
    if (url.scheme().startsWith(QLatin1String("http"))) {
        const ImportJob::Pointer job = createImportJob(nullptr, url, error);
        if (job)
            startDownload(job);
        return job;
    }
    if (error)
        *error = UnsupportedFormat;
    return ImportJob::Pointer();
}

ImportJob::Pointer ImportExportManager::importFromFile(const QString &path, bool allowDefault,
                                                       ImportError *error)
{
    return importFromUrl(QUrl::fromLocalFile(path), allowDefault, error);
}

ImportJob::Pointer ImportExportManager::importFromData(const QByteArray &data, bool allowDefault,
                                                       ImportError *error, const QString &name)
{
    auto *buffer = new QBuffer;
    buffer->setData(data);
    ImportPlugin *plugin = findImportPlugin(QString(), QUrl(), buffer, allowDefault);
    if (!plugin) {
        delete buffer;
        return ImportJob::Pointer();
    }
    const ImportJob::Pointer job = createImportJob(plugin, QUrl(), error);
    buffer->open(QIODevice::ReadOnly);
    job->setDevice(buffer);
    job->setFriendlyName(name);
    startJob(WorkerJob::Pointer(job.data()));
    return job;
}

ImportJob::Pointer ImportExportManager::importFromMimeData(const QMimeData *mimeData,
                                                           bool allowDefault, ImportError *error)
{
    QByteArray text = mimeData->data(QStringLiteral("text/plain"));
    // A copy from a page may come as HTML alone: its words are what a
    // reader sees of it.
    if (text.trimmed().isEmpty() && mimeData->hasHtml())
        text = SafeTextDocument::plainTextOf(mimeData->html()).toUtf8();
    const QString shown = QString::fromUtf8(text).simplified();
    if (shown.isEmpty())
        return ImportJob::Pointer();
    // A paste has no file name to be named by in what is said of it.
    const int shownLength = 40;
    return importFromData(text, allowDefault, error,
                          shown.size() > shownLength ? shown.left(shownLength) + QChar(0x2026)
                                                     : shown);
}

QList<ImportJob::Pointer> ImportExportManager::importFiles(QStringList paths, bool autoDelete,
                                                           bool allowDefault,
                                                           QList<ImportError> *errors)
{
    Q_UNUSED(autoDelete)
    QList<ImportJob::Pointer> jobs;
    for (const QString &path : qAsConst(paths)) {
        ImportError error = NoError;
        const ImportJob::Pointer job
                = importFromUrl(QUrl::fromLocalFile(path), allowDefault, &error);
        if (errors)
            errors->append(error);
        if (job)
            jobs.append(job);
        else
            LOG << "Failed to import documents from" << path << int(error);
    }
    return jobs;
}

QList<ImportJob::Pointer> ImportExportManager::importFiles(const QList<QFileInfo> &files,
                                                           bool autoDelete, bool allowDefault,
                                                           QList<ImportError> *errors)
{
    Q_UNUSED(autoDelete)
    QStringList paths;
    for (const QFileInfo &file : files)
        paths.append(file.absoluteFilePath());
    return importFiles(paths, false, allowDefault, errors);
}

ImportPlugin *ImportExportManager::findImportPlugin(const QString &mimeType, const QUrl &url,
                                                    QIODevice *device, bool allowDefault) const
{
    const auto isDefault = [](ImportPlugin *plugin) {
        return dynamic_cast<DefaultImportPlugin *>(plugin) != nullptr;
    };
    const auto answer = [&](ImportPlugin *plugin) -> ImportPlugin * {
        return isDefault(plugin) && !allowDefault ? nullptr : plugin;
    };

    ImportPlugin *candidate = nullptr;
    if (!mimeType.isEmpty()) {
        candidate = importPluginForMimeType(mimeType);
        if (candidate && !isDefault(candidate))
            return candidate;
    }
    if (ImportPlugin *byUrl = importPluginForUrl(url)) {
        candidate = byUrl;
        if (!isDefault(candidate))
            return candidate;
    }

    ImportPlugin *byContent = nullptr;
    if (device && !device->isSequential()
        && (device->isOpen() || device->open(QIODevice::ReadOnly))) {
        byContent = importPluginForContent(device);
        device->close();
    } else if (!url.toLocalFile().isEmpty()) {
        // A file that cannot be opened is tested all the same: only the
        // catch-all accepts it then.
        RegularFile file(url.toLocalFile());
        file.open(QIODevice::ReadOnly);
        byContent = importPluginForContent(&file);
    }
    if (byContent)
        candidate = byContent;
    return candidate ? answer(candidate) : nullptr;
}

ImportPlugin *ImportExportManager::importPluginForMimeType(const QString &mimeType) const
{
    for (ImportPlugin *plugin : m_registry->importPlugins()) {
        if (!plugin->isMetaPlugin() && plugin->mimeTypes().contains(mimeType))
            return plugin;
    }
    return nullptr;
}

ImportPlugin *ImportExportManager::importPluginForUrl(const QUrl &url, bool byType,
                                                      ImportPlugin::Type type) const
{
    const QString text = url.toString();
    const QString name = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        return nullptr;
    for (ImportPlugin *plugin : m_registry->importPlugins()) {
        if (plugin->isMetaPlugin() || (byType && plugin->type() != type))
            continue;
        if (plugin->urlPattern().exactMatch(name))
            return plugin;
    }
    return nullptr;
}

ImportPlugin *ImportExportManager::importPluginForContent(QIODevice *device) const
{
    for (ImportPlugin *plugin : m_registry->importPlugins()) {
        const qint64 position = device->pos();
        if (plugin->canImportFrom(device))
            return plugin;
        device->seek(position);
    }
    return nullptr;
}

bool ImportExportManager::canImportFromUrl(const QUrl &url) const
{
    return importPluginForUrl(url) != nullptr;
}

bool ImportExportManager::canImportFromUrlByPluginOfType(const QUrl &url,
                                                         ImportPlugin::Type type) const
{
    return importPluginForUrl(url, true, type) != nullptr;
}

bool ImportExportManager::canImportFromFile(const QString &name) const
{
    for (ImportPlugin *plugin : m_registry->importPlugins()) {
        if (plugin->urlPattern().exactMatch(name))
            return true;
    }
    return false;
}

ImportJob::Pointer ImportExportManager::createImportJob(ImportPlugin *plugin, const QUrl &url,
                                                        ImportError *error)
{
    Q_UNUSED(error)
    const ImportJob::Pointer job = ImportJob::create(plugin, nullptr, url);
    job->setManager(this);
    const QString text = url.toString();
    {
        QMutexLocker locker(&m_mutex);
        if (text.isEmpty()) {
            m_unnamedJobs.append(job);
        } else {
            if (m_jobs.containsValue(text)) {
                locker.unlock();
                job->setManager(nullptr);
                return ImportJob::Pointer();
            }
            m_jobs.insert(job, text);
        }
    }
    if (plugin) {
        job->setProgress(0, plugin->steps());
        // Set before any tracker shows the job: it says so from the start.
        const QString reading = plugin->readingMessage();
        if (!reading.isEmpty())
            job->setProgressMessage(reading);
    }
    // Emitted on the job's thread. The finished job travels with the call:
    // it may be let go of everywhere else before the call arrives.
    ImportJob *emitter = job.data();
    connect(
            emitter, &ImportJob::importCompleted, this,
            [this](const QList<Document::Pointer> &documents) {
                HandOverOrder::call(this, [this, documents] { importCompleted(documents); });
            },
            Qt::DirectConnection);
    connect(
            emitter, &ImportJob::finished, this,
            [this, emitter] {
                const ImportJob::Pointer finished(emitter);
                HandOverOrder::call(this, [this, finished] { importJobFinished(finished); });
            },
            Qt::DirectConnection);
    return job;
}

QList<QExplicitlySharedDataPointer<ImportFolderJob>>
ImportExportManager::importFolder(const QString &path, bool recursive)
{
    const ImportFolderJob::Pointer job = ImportFolderJob::create(
            path, recursive ? ScanFolderJob::Recursive : ScanFolderJob::NonRecursive, this);
    startJob(WorkerJob::Pointer(job.data()));
    return {job};
}

void ImportExportManager::startJob(WorkerJob::Pointer job)
{
    m_workerThread->enqueueLater(Task::Pointer(new RunWorkerJobTask(job)));
    m_workerThread->start();
}

QStringList ImportExportManager::existingDocuments(const QString &contentHash) const
{
    QStringList uuids;
    if (!m_documentsModel)
        return uuids;
    for (const Document::Pointer &document :
         m_documentsModel->documentsFromContentHash(contentHash))
        uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
    return uuids;
}

void ImportExportManager::setDocumentsModel(DocumentsModel *model)
{
    m_documentsModel = model;
}

void ImportExportManager::setMetadataFetcher(MetadataFetcher *fetcher)
{
    m_metadataFetcher = fetcher;
}

DocumentsModel *ImportExportManager::documentsModel() const
{
    return m_documentsModel.data();
}

void ImportExportManager::importJobFinished(const ImportJob::Pointer &job)
{
    QMutexLocker locker(&m_mutex);
    m_jobs.removeKey(job);
    m_unnamedJobs.removeAll(job);
}

void ImportExportManager::importCompleted(QList<Document::Pointer> documents)
{
    if (m_metadataFetcher)
        m_metadataFetcher->process(documents);
}

ImportJob::Pointer ImportExportManager::importJobForUrl(const QUrl &url) const
{
    return m_jobs.key(url.toString());
}

void ImportExportManager::updateJobUrl(ImportJob::Pointer job, const QString &url)
{
    job->setUrl(QUrl(url));
    m_jobs.removeKey(job);
    m_jobs.insert(job, job->url().toString());
}

void ImportExportManager::startDownload(ImportJob::Pointer job)
{
    auto *downloader = new FileDownloader(m_networkAccess, this);
    connect(downloader, &FileDownloader::downloadProgress, this,
            &ImportExportManager::downloadProgress);
    connect(downloader, &FileDownloader::finished, this, &ImportExportManager::downloadCompleted);
    connect(job.data(), &WorkerJob::canceled, downloader, &FileDownloader::cancel);
    downloader->download(job->url(false));
}

void ImportExportManager::downloadProgress(qint64 received, qint64 total)
{
    auto *downloader = qobject_cast<FileDownloader *>(sender());
    const ImportJob::Pointer job
            = downloader ? importJobForUrl(downloader->url()) : ImportJob::Pointer();
    if (!job)
        return;
    const QString receivedText
            = CorvantaLocale::formatByteSize(quint64(qMax<qint64>(received, 0)), 1);
    QString message;
    if (total < 1) {
        message = tr("Downloading - %1 completed").arg(receivedText);
        job->setProgress(0, 0);
    } else {
        message = tr("Downloading - %1 of %2 completed")
                          .arg(receivedText, CorvantaLocale::formatByteSize(quint64(total), 1));
        job->setProgress(int(received), int(total));
    }
    job->setProgressMessage(message);
}

void ImportExportManager::downloadCompleted()
{
    auto *downloader = qobject_cast<FileDownloader *>(sender());
    if (!downloader)
        return;
    const ImportJob::Pointer job = importJobForUrl(downloader->url());
    downloader->deleteLater();
    if (!job)
        return;

    if (!downloader->error().isEmpty()) {
        LOG << "download failed.  Error" << downloader->error();
        job->addWarning(tr("Problem downloading file from %1, the error was %2")
                                .arg(downloader->url().toString(), downloader->error()));
        job->cancel();
    }
    if (job->isCanceled()) {
        // Its run ends at once and its finished() lets the listeners go.
        startJob(WorkerJob::Pointer(job.data()));
        return;
    }

    const FileDownloader::FileInfo info = downloader->fileInfo();
    const QUrl fileUrl = QUrl::fromLocalFile(info.filePath);
    job->setDevice(new RegularFile(info.filePath));
    updateJobUrl(job, fileUrl.toString());
    job->setPlugin(findImportPlugin(info.contentType, fileUrl, job->device(), true));

    QString name = !info.fileName.isEmpty() ? QFileInfo(info.fileName).baseName()
                                            : QFileInfo(info.filePath).baseName();
    const QString host = downloader->url().host(QUrl::FullyDecoded);
    if (!host.isEmpty())
        name += QLatin1String(" @ ") + host;
    job->setFriendlyName(name);
    startJob(WorkerJob::Pointer(job.data()));
}

ExportJob::Pointer ImportExportManager::exportToFile(const QString &path,
                                                     const QList<Document::Pointer> &documents)
{
    return exportToUrl(QUrl::fromLocalFile(path), documents);
}

ExportJob::Pointer ImportExportManager::exportToUrl(const QUrl &url,
                                                    const QList<Document::Pointer> &documents)
{
    const QString path = url.toLocalFile();
    ExportPlugin *plugin = nullptr;
    for (ExportPlugin *candidate : m_registry->exportPlugins()) {
        if (candidate->urlPattern().exactMatch(path)) {
            plugin = candidate;
            break;
        }
    }
    if (!plugin)
        return ExportJob::Pointer();

    auto *file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        return ExportJob::Pointer();
    }
    const ExportJob::Pointer job = createExportJob(plugin, file, documents);
    job->setUrl(url);
    startJob(WorkerJob::Pointer(job.data()));
    return job;
}

ExportJob::Pointer ImportExportManager::createExportJob(ExportPlugin *plugin, QIODevice *device,
                                                        const QList<Document::Pointer> &documents)
{
    if (plugin->requiresCitationKeys()) {
        QSet<QString> keys;
        for (const Document::Pointer &document : documents) {
            const QString key = document->fieldValue<QString>(DocumentEnums::CitationKeyField);
            if (!key.isEmpty())
                keys.insert(key);
        }
        // On the documents themselves: the library keeps the keys.
        plugin->generateCitationKeys(&keys, documents);
    }

    // The export works on copies, away from the library and its observers.
    QList<Document::Pointer> copies;
    QStringList publications;
    for (const Document::Pointer &document : documents) {
        Document::Pointer copy = Document::create(QStringLiteral("dummy-uuid"));
        copy->setFields(document->fields());
        copies.append(copy);
        publications.append(document->fieldValue<QString>(DocumentEnums::PublicationField));
    }
    QHash<QString, QString> options;
    if (m_abbreviationsStore)
        options = m_abbreviationsStore->publicationAbbreviations(publications);

    const ExportJob::Pointer job = ExportJob::create(plugin, device, copies, options);
    job->setProgress(0, plugin->steps());
    job->setAutoDeleteDocuments(true);
    return job;
}

QStringList ImportExportManager::importNameFilters(const QList<ImportPlugin::Type> &types) const
{
    QStringList filters;
    QString patterns;
    for (ImportPlugin *plugin : m_registry->importPlugins()) {
        if (!types.isEmpty() && !types.contains(plugin->type()))
            continue;
        filters.append(plugin->nameFilter());
        // The catch-all's "*" would make the first filter match every file,
        // and a plug-in without a pattern has no file names to offer.
        const QString pattern = plugin->urlPattern().pattern();
        if (pattern.isEmpty() || pattern == QLatin1String("*"))
            continue;
        if (!patterns.isEmpty())
            patterns += QLatin1Char(' ');
        patterns += pattern;
    }
    filters.prepend(tr("All supported formats (%1)").arg(patterns));
    return filters;
}

QString ImportExportManager::importNameFilterByTitle(const QString &title) const
{
    for (ImportPlugin *plugin : m_registry->importPlugins()) {
        if (plugin->title() == title)
            return plugin->nameFilter();
    }
    return QString();
}

QString ImportExportManager::importNameFilterByFormat(const QString &formatName) const
{
    for (ImportPlugin *plugin : m_registry->importPlugins()) {
        if (plugin->formatName() == formatName)
            return plugin->nameFilter();
    }
    return QString();
}

QStringList ImportExportManager::exportNameFilters() const
{
    QStringList filters;
    for (ExportPlugin *plugin : m_registry->exportPlugins())
        filters.append(plugin->nameFilter());
    return filters;
}

#include "moc_ImportExportManager.cpp"
