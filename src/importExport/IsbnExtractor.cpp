/*
 * Searches free text for digit runs shaped like an ISBN; isValidIsbn() decides by the check digit
 * which of them extract() stores.
 */
#include "importExport/IsbnExtractor.h"

#include <QRegExp>

void IsbnExtractor::extract(const QString &text, Document::Pointer document)
{
    if (!document->fieldValue<QString>(Document::IsbnField).isEmpty())
        return;
    // Thirteen digits go first, because the shorter pattern also matches the first ten digits of a
    // longer number.
    static const char *const patterns[] = {
            "((?:[0-9]-?){12}[0-9X])",
            "((?:[0-9]-?){9}[0-9X])",
    };
    for (const char *pattern : patterns) {
        QRegExp expression(QLatin1String(pattern), Qt::CaseSensitive);
        int position = 0;
        while ((position = expression.indexIn(text, position)) >= 0) {
            for (const QString &candidate : expression.capturedTexts()) {
                if (isValidIsbn(candidate)) {
                    QString isbn = candidate;
                    document->setFieldValue(Document::IsbnField, isbn.remove(QLatin1Char('-')));
                    return;
                }
            }
            // A wrong check digit: go on behind this run.
            position += qMax(1, expression.matchedLength());
        }
    }
}

bool IsbnExtractor::isValidIsbn(const QString &isbn)
{
    QString s = isbn;
    s.remove(QLatin1Char('-'));
    const auto checkValue = [](QChar c) { return c == QLatin1Char('X') ? 10 : c.digitValue(); };
    if (s.size() == 10) {
        int sum = 0;
        for (int i = 0; i < 9; ++i) {
            if (s.at(i) == QLatin1Char('X'))
                return false;
            // The weights run from 1 to 9: 0-306-40615-2 sums to 145, and 145 % 11 is its last
            // digit, 2. A remainder of 10 is written X.
            sum += s.at(i).digitValue() * (i + 1);
        }
        return checkValue(s.at(9)) == sum % 11;
    }
    if (s.size() == 13) {
        int sum = 0;
        for (int i = 0; i < 12; ++i) {
            if (s.at(i) == QLatin1Char('X'))
                return false;
            sum += s.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
        }
        // 978-0-306-40615-7 sums to 93, and 10 - 3 gives its last digit, 7. The outer % 10 turns
        // 10 into 0, so a final X never passes here.
        return checkValue(s.at(12)) == (10 - sum % 10) % 10;
    }
    return false;
}
