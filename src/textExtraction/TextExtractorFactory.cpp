/*
 * Picks the extractor that matches the detected type of a file and gives it the device before
 * handing it over.
 */
#include "TextExtractorFactory.h"

#include "shared/utils/FileTypeDetector.h"
#include "textExtraction/HtmlTextExtractor.h"
#include "textExtraction/PdfTextExtractor.h"

TextExtractorFactory::TextExtractorFactory(QObject *parent)
    : QObject(parent)
{ }

TextExtractor *TextExtractorFactory::createExtractorForFile(QIODevice *device, const QString &path)
{
    TextExtractor *extractor = nullptr;
    // Detection looks at the path and not at the device, so both must stand for the same file.
    switch (FileTypeDetector().detectFileType(path)) {
    case FileTypeDetector::Html:
        extractor = new HtmlTextExtractor;
        break;
    case FileTypeDetector::Pdf:
        extractor = new PdfTextExtractor;
        break;
    default:
        return nullptr;
    }
    extractor->setDevice(device);
    return extractor;
}

#include "moc_TextExtractorFactory.cpp"
