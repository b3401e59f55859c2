#pragma once

#include <QObject>

#include "importExport/ImportPlugin.h"
#include "importExport/MetadataExtractor.h"

// The import plug-in of PDF files: chosen by the "*.pdf" name, the
// "application/pdf" content type or a "%PDF" signature, and run in the
// extraction mode the manager set from the settings.
class PdfImportPlugin : public QObject, public ImportPlugin
{
    Q_OBJECT

public:
    PdfImportPlugin();
    ~PdfImportPlugin() override;

    // Metadata extraction is not built yet: an import yields no documents.
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    // Advances the device's position.
    bool canImportFrom(QIODevice *device) const override;
    int steps() const override;
    Type type() const override;

    void setExtractionMode(MetadataExtractor::ExtractionMode mode) { m_extractionMode = mode; }
    MetadataExtractor::ExtractionMode extractionMode() const { return m_extractionMode; }

private:
    MetadataExtractor::ExtractionMode m_extractionMode = MetadataExtractor::FullExtraction;
};
