#include "importExport/EndnoteXmlExportPlugin.h"

EndnoteXmlExportPlugin::EndnoteXmlExportPlugin()
    : ExportPlugin(QStringLiteral("endnote-xml"))
{
    setTitle(QStringLiteral("EndNote XML - EndNote v8, X1 or X2"));
    setUrlPattern(QRegExp(QStringLiteral("*.xml"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

EndnoteXmlExportPlugin::~EndnoteXmlExportPlugin() = default;

void EndnoteXmlExportPlugin::exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                                             const QList<Document::Pointer> &documents,
                                             const QHash<QString, QString> &options)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    Q_UNUSED(documents)
    Q_UNUSED(options)
}
