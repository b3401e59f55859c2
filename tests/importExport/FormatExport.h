#pragma once

#include "importExport/BibtexExportPlugin.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/RisExportPlugin.h"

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
