/*
 * Reads loosely written page numbers and month names into plain numbers, builds the record of an
 * attached file and words a list of counted names. Page text goes from convertPageRange() to
 * extractPageRanges(), which sorts with pageRangeLessThan(); parseMonthAndDay() leaves the first
 * three letters of a word to parseMonthName(). No call depends on an earlier one, and input that
 * cannot be read is reported by a flag, an unset Option or an empty record.
 */
#include "importExport/ImportUtilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "data/Document.h"
#include "libCorvanta/RegularFile.h"

QList<QPair<int, int>> ImportUtilities::extractPageRanges(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    QList<QPair<int, int>> ranges;
    // En and em dashes between pages are the range's hyphen.
    QString hyphenated = text;
    for (QChar &c : hyphenated) {
        if (c.unicode() >= 0x2010 && c.unicode() <= 0x2015)
            c = QLatin1Char('-');
    }
    // Empty parts are dropped, so a doubled or trailing comma is no error, and an empty text gives
    // an empty list with *ok true.
    const QStringList parts = hyphenated.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool converted = true;
        bool partOk = true;
        QPair<int, int> range;
        const int firstHyphen = part.indexOf(QLatin1Char('-'));
        if (firstHyphen < 0) {
            range.first = range.second = part.toInt(&converted);
            partOk = converted;
        } else {
            const QString startText = part.left(firstHyphen);
            // The end starts behind the last hyphen, so 10--12 reads as 10 and 12.
            QString endText = part.mid(part.lastIndexOf(QLatin1Char('-')) + 1);
            int start = startText.toInt(&converted);
            partOk = converted;
            int end = endText.toInt(&converted);
            partOk = partOk && converted;
            // In 123-45 the end 45 is below 123 and one digit shorter, so it borrows the leading 1
            // and becomes 145. An end as long as the start, as in 54-12, is left to the swap
            // below.
            if (partOk && end < start && endText.size() < startText.size()) {
                // An abbreviated end (123-45) takes the start's leading digits.
                endText.prepend(startText.left(startText.size() - endText.size()));
                end = endText.toInt(&converted);
                partOk = converted;
            }
            if (end < start)
                std::swap(start, end);
            range = qMakePair(start, end);
        }
        // This return comes before the sort, so the ranges read so far go back in the order of the
        // text.
        if (!partOk && ok) {
            *ok = false;
            return ranges;
        }
        ranges.append(range);
    }
    std::sort(ranges.begin(), ranges.end(), &ImportUtilities::pageRangeLessThan);
    return ranges;
}

QString ImportUtilities::convertPageRange(const QString &text, bool *ok)
{
    bool converted = false;
    const QList<QPair<int, int>> ranges = extractPageRanges(text, &converted);
    if (ok)
        *ok = converted;
    // The ranges read before a bad part are dropped here: the text is rewritten as a whole or not
    // at all.
    if (!converted)
        return text;
    QStringList written;
    for (const QPair<int, int> &range : ranges) {
        // A range of one page, such as 12-12, is written as 12.
        written.append(range.second > range.first ? QString::number(range.first) + QLatin1Char('-')
                                       + QString::number(range.second)
                                                  : QString::number(range.first));
    }
    return written.join(QLatin1Char(','));
}

// Ranges that start on the same page count as equal, so std::sort may leave them in either order.
bool ImportUtilities::pageRangeLessThan(const QPair<int, int> &a, const QPair<int, int> &b)
{
    return a.first < b.first;
}

// Only the exact abbreviation matches, so a full name has to be cut to three letters first. The
// list order gives the number: "mar" is at index 2 and returns 3.
Option<int> ImportUtilities::parseMonthName(const QString &name)
{
    static const QStringList monthNames = {
            QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
            QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
            QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
            QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    const int index = monthNames.indexOf(name.toLower());
    if (index < 0)
        return {};
    return index + 1;
}

bool ImportUtilities::parseMonthAndDay(const QString &text, int *month, int *day)
{
    static const char *const fullNames[]
            = {"january", "february", "march",     "april",   "may",      "june",
               "july",    "august",   "september", "october", "november", "december"};
    // An empty text gives one empty word, which is neither a number nor long enough for a month,
    // and so ends in false.
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    if (words.size() > 2)
        return false;
    int foundMonth = 0;
    int foundDay = 0;
    for (QString word : words) {
        bool isNumber = false;
        const int number = word.toInt(&isNumber);
        // A number out of range, or a second number, falls through to the month test and fails
        // there.
        if (isNumber && foundDay == 0 && number >= 1 && number <= 31) {
            foundDay = number;
            continue;
        }
        if (word.endsWith(QLatin1Char('.')))
            word.chop(1);
        word = word.toLower();
        const Option<int> index = word.size() >= 3 ? parseMonthName(word.left(3)) : Option<int>();
        // Beyond three letters the word must be the full name or "sept", so "marc" is refused.
        // !index has to be tested before index.value() is used; a second month name is refused
        // too.
        if (foundMonth != 0 || !index
            || (word.size() > 3 && word != QLatin1String(fullNames[index.value() - 1])
                && word != QLatin1String("sept")))
            return false;
        foundMonth = index.value();
    }
    // A day alone is not enough. The results are written only after this test, with *day as 0 when
    // the text names no day.
    if (foundMonth == 0)
        return false;
    *month = foundMonth;
    *day = foundDay;
    return true;
}

DocumentFile ImportUtilities::createDocumentFile(const QString &path)
{
    DocumentFile file;
    // Only regular files: opening a FIFO waits for a writer for ever, and a
    // device such as /dev/zero never ends, either way stalling the import.
    RegularFile device(path);
    if (!device.open(QIODevice::ReadOnly))
        return file;
    file.setHash(Document::generateHash(&device));
    file.setLocalFile(QUrl::fromLocalFile(path));
    return file;
}

QString ImportUtilities::countedNames(const QMap<QString, int> &counts)
{
    QStringList counted;
    // QMap walks its keys in ascending order, so the names come out sorted.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        counted.append(
                it.value() == 1
                        ? QCoreApplication::translate("BibtexImportPlugin", "%1 (1 entry)")
                                  .arg(it.key())
                        : QCoreApplication::translate("BibtexImportPlugin", "%1 (%2 entries)")
                                  .arg(it.key())
                                  .arg(it.value()));
    return counted.join(QLatin1String(", "));
}
