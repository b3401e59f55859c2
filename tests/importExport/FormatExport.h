#pragma once

#include "importExport/BibtexExportPlugin.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/ImportJob.h"
#include "importExport/RisExportPlugin.h"
#include "importExport/RisImportPlugin.h"

#include <QBuffer>

#include <memory>

// The bytes the export plug-in of the format ("bibtex", "ris", anything
// else EndNote XML) writes for the documents.
inline QByteArray exportedInFormat(const QString &format, const QList<Document::Pointer> &documents)
{
    std::unique_ptr<ExportPlugin> plugin;
    if (format == QLatin1String("bibtex"))
        plugin.reset(new BibtexExportPlugin);
    else if (format == QLatin1String("ris"))
        plugin.reset(new RisExportPlugin);
    else
        plugin.reset(new EndnoteXmlExportPlugin);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    plugin->exportDocuments({}, &buffer, documents, {});
    return bytes;
}

// The documents the import plug-in of the format reads from the bytes, and
// the warnings of the import.
inline QList<Document::Pointer> importedFromFormat(const QString &format, const QByteArray &bytes,
                                                   QStringList *warnings = nullptr)
{
    std::unique_ptr<ImportPlugin> plugin;
    if (format == QLatin1String("bibtex"))
        plugin.reset(new BibtexImportPlugin);
    else if (format == QLatin1String("ris"))
        plugin.reset(new RisImportPlugin);
    else
        plugin.reset(new EndnoteXmlImportPlugin);
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const ImportJob::Pointer job(new ImportJob);
    const QList<Document::Pointer> documents = plugin->importDocuments(job, &buffer);
    if (warnings)
        *warnings = job->warnings();
    return documents;
}
