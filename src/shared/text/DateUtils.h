#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>

#include "shared/text/DateTime.h"

class QVariant;

// Conversions between QDateTime and the text forms the program meets: web API
// time stamps, HTTP date headers, epoch counts, list texts and typed dates.
class DateUtils
{
public:
    enum DateStringFormat { CompactDate = 0, RelativeDate = 1 };

    static QDateTime fromISO8601(const QString &text);
    // The same instant in UTC, "yyyy-MM-ddThh:mm:ss.zzzZ"; empty when invalid.
    static QString toISO8601(const QDateTime &dateTime);
    static qint64 msecsSinceEpochFromIso8601(const QString &text);
    static quint64 dateTimeToMSecsSinceEpoch(const QDateTime &dateTime);
    static quint32 dateTimeToUnixTimestamp(const QDateTime &dateTime);
    static quint32 currentUnixTimestamp();
    static QString currentTime8601MS();
    static QDateTime utcTimeStampStringToDateTime(const QVariant &value);

    static QString formatDateAsString(const QDateTime &value, DateStringFormat format,
                                      const QDateTime &now);
    static QString autoRelativeDateString(const QDateTime &value);

    // Two-digit years are read relative to today; the overloads taking a date
    // read them relative to that day instead.
    static DateTime fromFreeText(const QString &text);
    static DateTime fromFreeText(const QString &text, const QDate &today);
    static DateTime fromFreeTextNumericMonth(const QString &text);
    static DateTime fromFreeTextNumericMonth(const QString &text, const QDate &today);
    static DateTime fromFreeTextTextMonth(const QString &text);
    static QString YYYYMMDDString(const DateTime &value, int lowestYear, int highestYear,
                                  int replacementYear);
    static QString freeTextToYYYYMMDDString(const QString &text);

    static QDateTime fromDateHeaderRFC822(const QString &text);
    // The same instant in UTC, "ddd, dd MMM yyyy hh:mm:ss GMT".
    static QString toRFC822(const QDateTime &dateTime);
    static QString dateHeaderRFC822toISO8601(const QString &text);

    static QDateTime truncateMSec(const QDateTime &dateTime);

    // Lower-case month names, English first, then the default locale's, in
    // the order they are tried.
    static const QVector<QPair<QString, int>> &monthNames();

private:
    // The default locale's short date format with a two-digit year.
    static const QString &shortFormat();
};
