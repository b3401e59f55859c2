#pragma once

#include "old-metadata-extraction/Line.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace OldClient {

// A document as the rule-based extractor reads it: pages numbered from 1,
// each a list of styled lines in reading order.
class IFormatReader
{
public:
    virtual ~IFormatReader() = default;

    virtual double EstimateNativeness(const QString &path) const = 0;
    virtual QStringList GetExtensions() const = 0;
    virtual void OpenFile(const QString &path) = 0;
    virtual void CloseFile() = 0;
    virtual QString GetFile() const = 0;
    virtual QMap<QString, QString> GetMetaInfo() const = 0;
    // All lines with count -1; otherwise up to count lines from start, a
    // negative start counting back from the end of the page.
    virtual QVector<Line> GetLines(unsigned int page, int count, int start) const = 0;
    virtual int GetNumberOfPages() const = 0;
    virtual QString GetText(unsigned int pages, bool flag) const = 0;
};

} // namespace OldClient
