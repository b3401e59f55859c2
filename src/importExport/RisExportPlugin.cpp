#include "importExport/RisExportPlugin.h"

RisExportPlugin::RisExportPlugin()
    : ExportPlugin(QStringLiteral("ris"))
{
    setTitle(QStringLiteral("RIS - Research Information Systems"));
    setUrlPattern(QRegExp(QStringLiteral("*.ris"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

RisExportPlugin::~RisExportPlugin() = default;

void RisExportPlugin::exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                                      const QList<Document::Pointer> &documents,
                                      const QHash<QString, QString> &options)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    Q_UNUSED(documents)
    Q_UNUSED(options)
}
