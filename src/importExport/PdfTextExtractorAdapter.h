#pragma once

#include "old-metadata-extraction/IFormatReader.h"

class PdfTextExtractor;

// The rule-based extractor's view of a PDF: the pages and styled lines of
// the import's PDF text extractor, which must outlive the adapter.
class PdfTextExtractorAdapter : public OldClient::IFormatReader
{
public:
    explicit PdfTextExtractorAdapter(PdfTextExtractor *extractor);

    double EstimateNativeness(const QString &path) const override;
    QStringList GetExtensions() const override;
    // The PDF is already open in the extractor.
    void OpenFile(const QString &path) override;
    void CloseFile() override;
    QString GetFile() const override;
    QMap<QString, QString> GetMetaInfo() const override;
    QVector<OldClient::Line> GetLines(unsigned int page, int count, int start) const override;
    int GetNumberOfPages() const override;
    QString GetText(unsigned int pages, bool flag) const override;

private:
    PdfTextExtractor *m_extractor;
};
