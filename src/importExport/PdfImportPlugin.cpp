#include "importExport/PdfImportPlugin.h"

#include <QRegExp>

#include "shared/utils/FileTypeDetector.h"

PdfImportPlugin::PdfImportPlugin()
    : ImportPlugin(QStringLiteral("pdf"))
{
    setTitle(QStringLiteral("PDF"));
    setUrlPattern(QRegExp(QStringLiteral("*.pdf"), Qt::CaseInsensitive, QRegExp::Wildcard));
    setMimeTypes({QStringLiteral("application/pdf")});
}

PdfImportPlugin::~PdfImportPlugin() = default;

QList<Document::Pointer> PdfImportPlugin::importDocuments(ImportJob::Pointer job, QIODevice *device)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    return {};
}

bool PdfImportPlugin::canImportFrom(QIODevice *device) const
{
    return FileTypeDetector().detectFileType(device) == FileTypeDetector::Pdf;
}

int PdfImportPlugin::steps() const
{
    return MetadataExtractor::extractionStepCount();
}

ImportPlugin::Type PdfImportPlugin::type() const
{
    return FileImport;
}

#include "moc_PdfImportPlugin.cpp"
