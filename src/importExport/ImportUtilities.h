#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "data/DocumentFile.h"
#include "shared/utils/Option.h"

// Stateless helpers shared by the bibliography importers.
class ImportUtilities
{
public:
    // The (first, last) page ranges of a text such as "10-12, 3", sorted by
    // first page; *ok turns false at the first part that is no number.
    static QList<QPair<int, int>> extractPageRanges(const QString &text, bool *ok = nullptr);
    // The ranges written back as "3,10-12"; the text unchanged when it does
    // not read as page numbers.
    static QString convertPageRange(const QString &text, bool *ok = nullptr);
    static bool pageRangeLessThan(const QPair<int, int> &a, const QPair<int, int> &b);
    // 1 to 12 for a three-letter English month name in any case; unset for
    // anything else.
    static Option<int> parseMonthName(const QString &name);
    // A month written as an English name, alone or with a day before or
    // after it: "Mar 15", "March", "15 Mar.". False, and nothing set, for
    // anything else.
    static bool parseMonthAndDay(const QString &text, int *month, int *day);
    // The attachment record of a readable regular file, or an empty one
    // (also for folders, FIFOs and devices).
    static DocumentFile createDocumentFile(const QString &path);
    // "a (1 entry), b (3 entries)": the names of what an import left out,
    // each with the number of entries that held it.
    static QString countedNames(const QMap<QString, int> &counts);
};
