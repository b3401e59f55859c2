#pragma once

#include "old-metadata-extraction/Extractor.h"

#include <functional>

// Infers an article's page range from the numbers printed on its pages,
// one text per page: a number that goes up page by page (or every second
// page) to the last page.
class PageNumbersExtractor2 : public Extractor
{
public:
    explicit PageNumbersExtractor2(int pageCount);

    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;
    // The same over count pages whose texts pageText gives by index (0 for
    // the first page), asked only for the pages a run of numbers reaches:
    // the first sampledHeadPages one by one, one halfway and the last two,
    // so that a long paper's other pages are never laid out.
    QVector<QString> Extract(int count, const std::function<QString(int)> &pageText);
    static constexpr int sampledHeadPages = 3;

private:
    // The run read on the first headPages pages one by one, then on the
    // page halfway and the last two.
    QVector<QString> extract(int count, const std::function<QString(int)> &pageText, int headPages);

    int m_pageCount = 0; // kept for the caller; the extraction does not need it
};
