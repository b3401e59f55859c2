/*
 * Runs one export: run() hands the device, documents and options to the plug-in, then closes the
 * device, which the job owns and deletes in its destructor. Call setUrl() before run(), which
 * passes the URL on.
 */
#include "importExport/ExportJob.h"

#include <QIODevice>

#include "importExport/ExportPlugin.h"

ExportJob::ExportJob(ExportPlugin *plugin, QIODevice *device, QList<Document::Pointer> documents,
                     QHash<QString, QString> options)
    : m_plugin(plugin)
    , m_device(device)
    , m_documents(std::move(documents))
    , m_options(std::move(options))
{
    setProgressMessage(tr("Exporting Selected Documents"));
}

ExportJob::~ExportJob()
{
    // Members are destroyed after this body, so without the clear the documents would be released
    // after the device.
    if (m_autoDeleteDocuments)
        m_documents.clear();
    delete m_device;
}

ExportJob::Pointer ExportJob::create(ExportPlugin *plugin, QIODevice *device,
                                     QList<Document::Pointer> documents,
                                     QHash<QString, QString> options)
{
    return Pointer(new ExportJob(plugin, device, std::move(documents), std::move(options)));
}

void ExportJob::run()
{
    // finished() comes on this path too, so listeners are not left waiting.
    if (!m_plugin || !m_device) {
        emit finished();
        return;
    }
    // The plug-in is shared, but the import thread runs one job at a time.
    m_plugin->setUrl(m_url);
    m_plugin->exportDocuments(WorkerJob::Pointer(this), m_device, m_documents, m_options);
    m_device->close();
    emit finished();
}

#include "moc_ExportJob.cpp"
