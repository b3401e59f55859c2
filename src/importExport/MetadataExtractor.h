#pragma once

#include <QObject>

// Turns the text of a PDF into a new document with bibliographic fields. So
// far it holds what the PDF import plug-in is registered with: the modes and
// the number of progress steps of one extraction.
class MetadataExtractor : public QObject
{
    Q_OBJECT

public:
    enum ExtractionMode {
        FullExtraction = 0,
        // Only the identifiers (DOI, arXiv id, ISBN) are looked for.
        IdentifiersOnly = 1
    };
    Q_ENUM(ExtractionMode)

    explicit MetadataExtractor(QObject *parent = nullptr);
    ~MetadataExtractor() override;

    void setExtractionMode(ExtractionMode mode) { m_extractionMode = mode; }
    ExtractionMode extractionMode() const { return m_extractionMode; }

    static int extractionStepCount();

private:
    ExtractionMode m_extractionMode = FullExtraction;
};
