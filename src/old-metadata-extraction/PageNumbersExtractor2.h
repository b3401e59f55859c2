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
    // the first page), asked only for the pages a run of numbers reaches.
    QVector<QString> Extract(int count, const std::function<QString(int)> &pageText);

private:
    int m_pageCount = 0; // kept for the caller; the extraction does not need it
};
