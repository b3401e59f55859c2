/*
 * Lets the older rule-based extraction read from a PdfTextExtractor that is already open, passing
 * on requests for lines, page count and text. The other methods give fixed answers or do nothing.
 * With a null extractor there are no lines, no pages and no text.
 */
#include "PdfTextExtractorAdapter.h"

#include <QTextStream>

#include <algorithm>
#include <limits>

#include "textExtraction/PdfTextExtractor.h"

PdfTextExtractorAdapter::PdfTextExtractorAdapter(PdfTextExtractor *extractor)
    : m_extractor(extractor)
{ }

double PdfTextExtractorAdapter::EstimateNativeness(const QString &) const
{
    return 1.0;
}

QStringList PdfTextExtractorAdapter::GetExtensions() const
{
    return {};
}

void PdfTextExtractorAdapter::OpenFile(const QString &) { }

void PdfTextExtractorAdapter::CloseFile() { }

QString PdfTextExtractorAdapter::GetFile() const
{
    return QString();
}

QMap<QString, QString> PdfTextExtractorAdapter::GetMetaInfo() const
{
    return {};
}

QVector<OldClient::Line> PdfTextExtractorAdapter::GetLines(unsigned int page, int count,
                                                           int start) const
{
    // Pages beyond what an int holds do not exist.
    if (!m_extractor || page > unsigned(std::numeric_limits<int>::max()))
        return {};
    return m_extractor->GetLines(int(page), count, start, false);
}

int PdfTextExtractorAdapter::GetNumberOfPages() const
{
    return m_extractor ? m_extractor->pageCount() : 0;
}

QString PdfTextExtractorAdapter::GetText(unsigned int pages, bool flag) const
{
    QString text;
    if (!m_extractor)
        return text;
    QTextStream stream(&text);
    // Clamped before the cast: 4294967295 becomes 2147483647, where a plain cast would give -1.
    const int count = int(std::min(pages, unsigned(std::numeric_limits<int>::max())));
    // The flag becomes the bit value 1 or no bits at all, and the text is written straight into
    // the local string through the stream.
    m_extractor->extractText(&stream, 0, count, TextExtractor::ExtractFlags(QFlag(flag ? 1 : 0)),
                             nullptr);
    stream.flush();
    return text;
}
