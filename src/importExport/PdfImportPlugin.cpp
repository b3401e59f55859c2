/*
 * Turns one PDF into library documents. importDocuments sets a text extractor on the job's device
 * and asks for its page count, then either builds a bare document named after the file or hands
 * the extractor and an XMP reader to MetadataExtractor. Each resulting document gets the importer
 * mark, the job's URL and the file. The progress slot reads the job from m_currentJob, which is
 * held only during importDocuments, so one plug-in object serves one import at a time.
 */
#include "importExport/PdfImportPlugin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegExp>
#include <memory>

#include "shared/utils/FileTypeDetector.h"
#include "textExtraction/PdfTextExtractor.h"
#include "textExtraction/XmpExtractor.h"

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
    m_currentJob = job;
    const QString path = job->filePath();
    const std::unique_ptr<TextExtractor> textExtractor(createTextExtractor());
    // Installed before the pages are counted, so a cancellation during the count is seen too. The
    // lambda holds its own job pointer and does not depend on m_currentJob.
    textExtractor->setCancelCallback([job]() { return job->isCanceled(); });
    textExtractor->setDevice(device);
    XmpExtractor xmpExtractor(path);

    QList<Document::Pointer> documents;
    const int pageCount = textExtractor->pageCount();
    if (job->isCanceled()) {
        // The extractor stops reading pages when cancelled, which would
        // otherwise look like a PDF without text.
    } else if (pageCount == 0) {
        // Scanned pages still enter the library, named after the file.
        job->addWarning(QCoreApplication::translate(
                "QObject",
                "Corvanta was not able to extract the full text or document metadata from the "
                "PDF. This may be because the PDF is empty or consists  of scanned images (as "
                "opposed to text information)  which are not yet supported."));
        Document::Pointer document = Document::create(QString());
        document->setFieldValue(Document::ImporterField, QVariant::fromValue(Document::PdfImporter));
        document->setFieldValue(Document::TitleField, QFileInfo(path).fileName());
        addUrlToDocument(document, job->url(true));
        addDocumentFile(document, path, job->contentHash());
        documents.append(document);
    } else {
        MetadataExtractor extractor;
        extractor.setExtractionMode(m_extractionMode);
        // The direct connection runs the slot inside processText, while m_currentJob is still set.
        // A queued call would arrive after the reset below and be dropped.
        connect(&extractor, &MetadataExtractor::progressChanged, this,
                &PdfImportPlugin::extractionProgressChanged, Qt::DirectConnection);
        // A false result leaves the list empty, so the caller gets no documents and no file is
        // attached.
        if (extractor.processText(textExtractor.get(), &xmpExtractor, job)) {
            for (const Document::Pointer &document : extractor.extractedDocuments()) {
                document->setFieldValue(Document::ImporterField, QVariant::fromValue(Document::PdfImporter));
                addUrlToDocument(document, job->url(true));
                addDocumentFile(document, path, job->contentHash());
                documents.append(document);
            }
        }
    }
    m_currentJob.reset();
    return documents;
}

void PdfImportPlugin::addDocumentFile(Document::Pointer document, const QString &path,
                                      const QString &hash)
{
    document->setFiles({DocumentFile(hash, QUrl::fromLocalFile(path))});
}

TextExtractor *PdfImportPlugin::createTextExtractor()
{
    // importDocuments puts the result in a unique_ptr, so an override must return a new heap
    // object that nothing else deletes.
    return new PdfTextExtractor;
}

void PdfImportPlugin::extractionProgressChanged(const QString &message, int step, int total)
{
    if (!m_currentJob)
        return;
    m_currentJob->setProgressMessage(message);
    m_currentJob->setProgress(step, total);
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
