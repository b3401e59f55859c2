#pragma once

#include <QObject>

#include "importExport/ImportPlugin.h"
#include "importExport/MetadataExtractor.h"

class TextExtractor;

// The import plug-in of PDF files: chosen by the "*.pdf" name, the
// "application/pdf" content type or a "%PDF" signature, and run in the
// extraction mode the manager set from the settings.
class PdfImportPlugin : public QObject, public ImportPlugin
{
    Q_OBJECT

public:
    PdfImportPlugin();
    ~PdfImportPlugin() override;

    // One new document with the file attached; none when the job was
    // cancelled. A PDF without text gives a document named after the file.
    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override;
    // Advances the device's position.
    bool canImportFrom(QIODevice *device) const override;
    int steps() const override;
    Type type() const override;

    void setExtractionMode(MetadataExtractor::ExtractionMode mode) { m_extractionMode = mode; }
    MetadataExtractor::ExtractionMode extractionMode() const { return m_extractionMode; }

    // Makes the file the document's one attachment.
    static void addDocumentFile(Document::Pointer document, const QString &path,
                                const QString &hash);

protected:
    // Owned by the caller.
    virtual TextExtractor *createTextExtractor();

private slots:
    void extractionProgressChanged(const QString &message, int step, int total);

private:
    ImportJob::Pointer m_currentJob;
    MetadataExtractor::ExtractionMode m_extractionMode = MetadataExtractor::FullExtraction;
};
