#include "DateUtils.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include "shared/log/ApplicationLog.h"

namespace {

const char dateUtilsIsoPattern[] = "yyyy-MM-dd'T'HH:mm:ss.zzz'Z'";
const char dateUtilsRfc822Pattern[] = "ddd, dd MMM yyyy hh:mm:ss' GMT'";

// The same fields, marked UTC.
QDateTime dateUtilsAsUtc(const QDateTime &dateTime)
{
    return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
}

// Two-digit years fall in the hundred years that end ten years after today's
// year: in 2018 "99" is 1999 and "28" is 2028; in 2095 "05" is 2105.
int dateUtilsExpandShortYear(int year, const QDate &today)
{
    if (year >= 100)
        return year;
    const int currentYear = today.year();
    int expanded = currentYear - currentYear % 100 + year;
    if (expanded > currentYear + 10)
        expanded -= 100;
    else if (expanded <= currentYear + 10 - 100)
        expanded += 100;
    return expanded;
}

QString dateUtilsTranslatedCount(const char *text, qint64 count)
{
    return QCoreApplication::translate("QObject", text, nullptr, static_cast<int>(count));
}

// The digits of text[from, from + count) as a number; -1 if any is not a digit.
int dateUtilsDigits(const QString &text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The fixed form the web API writes, "yyyy-MM-ddTHH:mm:ss" with ".zzz" or
// nothing, then "Z" or an offset "+hh:mm", read directly: the general readers
// cost more than the rest of a record's conversion. False for any other text,
// which the general readers then take.
bool dateUtilsReadFixedIso(const QString &text, QDateTime *result)
{
    const int size = text.size();
    if (size < 20 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || text.at(10) != QLatin1Char('T') || text.at(13) != QLatin1Char(':')
        || text.at(16) != QLatin1Char(':'))
        return false;
    const int year = dateUtilsDigits(text, 0, 4);
    const int month = dateUtilsDigits(text, 5, 2);
    const int day = dateUtilsDigits(text, 8, 2);
    const int hour = dateUtilsDigits(text, 11, 2);
    const int minute = dateUtilsDigits(text, 14, 2);
    const int second = dateUtilsDigits(text, 17, 2);
    int zone = 19;
    int msec = 0;
    if (text.at(zone) == QLatin1Char('.')) {
        if (size < 24)
            return false;
        msec = dateUtilsDigits(text, 20, 3);
        zone = 23;
    }
    int offsetSeconds = 0;
    Qt::TimeSpec spec = Qt::UTC;
    if (size == zone + 1 && text.at(zone) == QLatin1Char('Z')) {
        spec = Qt::UTC;
    } else if (size == zone + 6
               && (text.at(zone) == QLatin1Char('+') || text.at(zone) == QLatin1Char('-'))
               && text.at(zone + 3) == QLatin1Char(':')) {
        const int offsetHours = dateUtilsDigits(text, zone + 1, 2);
        const int offsetMinutes = dateUtilsDigits(text, zone + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return false;
        spec = Qt::OffsetFromUTC;
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60
                * (text.at(zone) == QLatin1Char('-') ? -1 : 1);
    } else {
        return false;
    }
    const QDate date(year, month, day);
    // Hour 24 and leap seconds are the general reader's to judge.
    const QTime time(hour, minute, second, msec);
    if (year < 0 || msec < 0 || !date.isValid() || !time.isValid())
        return false;
    *result = QDateTime(date, time, spec, offsetSeconds);
    return true;
}

} // namespace

QDateTime DateUtils::fromISO8601(const QString &text)
{
    // No date at all, as web records often have: the general readers below
    // cost more than a whole record's conversion to find that out.
    if (text.isEmpty())
        return QDateTime();
    QDateTime fixed;
    if (dateUtilsReadFixedIso(text, &fixed))
        return fixed;
    // Parsed in local time by the framework; a time in a daylight-saving gap
    // fails here and is read by the ISO reading below, which honours the "Z".
    const QDateTime exact = QLocale::c().toDateTime(text, QLatin1String(dateUtilsIsoPattern));
    if (exact.isValid())
        return dateUtilsAsUtc(exact);
    QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    LOG_VERBOSE << "Unable to parse ISO-8601 date" << text;
    return QDateTime();
}

QString DateUtils::toISO8601(const QDateTime &dateTime)
{
    // The text says UTC, so its fields must be those of UTC.
    return QLocale::c().toString(dateTime.toUTC(), QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz'Z'"));
}

qint64 DateUtils::msecsSinceEpochFromIso8601(const QString &text)
{
    return static_cast<qint64>(dateTimeToMSecsSinceEpoch(fromISO8601(text)));
}

quint64 DateUtils::dateTimeToMSecsSinceEpoch(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        LOG_VERBOSE << "Trying to convert invalid date/time to ms timestamp";
        return 0;
    }
    return static_cast<quint64>(dateTime.toMSecsSinceEpoch());
}

quint32 DateUtils::dateTimeToUnixTimestamp(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        LOG_VERBOSE << "Trying to convert invalid date/time to timestamp";
        return 0;
    }
    return static_cast<quint32>(dateTime.toSecsSinceEpoch());
}

quint32 DateUtils::currentUnixTimestamp()
{
    return dateTimeToUnixTimestamp(QDateTime::currentDateTime());
}

QString DateUtils::currentTime8601MS()
{
    return toISO8601(QDateTime::currentDateTimeUtc());
}

QDateTime DateUtils::utcTimeStampStringToDateTime(const QVariant &value)
{
    return dateUtilsAsUtc(value.toDateTime());
}

QString DateUtils::formatDateAsString(const QDateTime &value, DateStringFormat format,
                                      const QDateTime &now)
{
    const QDateTime local = value.toLocalTime();
    if (!local.isValid())
        return QString();

    if (format == RelativeDate) {
        const qint64 seconds = local.secsTo(now);
        // A date ahead of the clock (a wrong clock, a typed date) takes the
        // form of the older dates, not a full time stamp the column elides.
        if (seconds < 0)
            return local.date().toString(Qt::TextDate);
        if (seconds < 60)
            return QCoreApplication::translate("QObject", "Just now");
        if (seconds < 3600)
            return dateUtilsTranslatedCount("%nm ago", seconds / 60);
        if (seconds < 86400)
            return dateUtilsTranslatedCount("%nh ago", seconds / 3600);
        if (seconds < 604800)
            return dateUtilsTranslatedCount("%nd ago", seconds / 86400);
        if (seconds < 2592000)
            return dateUtilsTranslatedCount("%nw ago", seconds / 604800);
        return local.date().toString(Qt::TextDate);
    }

    if (format == CompactDate) {
        const QDate today = now.toLocalTime().date();
        const QDateTime todayStart(today, QTime(0, 0));
        const QDateTime yearStart(QDate(today.year(), 1, 1), QTime(0, 0));
        const QLocale locale;
        // Ahead of the clock: the form of a past date of the same day or year.
        if (local > now) {
            if (local.date() == today)
                return locale.toString(local, QStringLiteral("h:mmap"));
            if (local.date().year() == today.year())
                return locale.toString(local, QStringLiteral("MMM d"));
            return locale.toString(local, shortFormat());
        }
        if (local > todayStart)
            return locale.toString(local, QStringLiteral("h:mmap"));
        if (local > yearStart)
            return locale.toString(local, QStringLiteral("MMM d"));
        return locale.toString(local, shortFormat());
    }

    return QString();
}

QString DateUtils::autoRelativeDateString(const QDateTime &value)
{
    const QDate today = QDate::currentDate();
    const QDate date = value.date();
    QString result;
    if (date == today.addDays(-1))
        result = QCoreApplication::translate("QObject", "Yesterday");
    else if (date == today)
        result = QCoreApplication::translate("QObject", "Today");
    else
        result = value.toString(QStringLiteral("dd/MM/yy"));
    return result + value.toString(QStringLiteral(" hh:mm"));
}

DateTime DateUtils::fromFreeText(const QString &text)
{
    return fromFreeText(text, QDate::currentDate());
}

DateTime DateUtils::fromFreeText(const QString &text, const QDate &today)
{
    if (text.isEmpty())
        return DateTime();
    const DateTime numeric = fromFreeTextNumericMonth(text, today);
    if (numeric.isValid())
        return numeric;
    return fromFreeTextTextMonth(text);
}

DateTime DateUtils::fromFreeTextNumericMonth(const QString &text)
{
    return fromFreeTextNumericMonth(text, QDate::currentDate());
}

DateTime DateUtils::fromFreeTextNumericMonth(const QString &text, const QDate &today)
{
    static const QRegularExpression complete(
            QStringLiteral("^(\\d{4})[-/](\\d{2})[-/](\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    static const QRegularExpression dayFirst(
            QStringLiteral("^(\\d{1,2})[-/](\\d{1,2})[-/](\\d{2,4})$"));
    static const QRegularExpression yearFirst(
            QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));

    QRegularExpressionMatch match = complete.match(text);
    if (match.hasMatch()) {
        // Built in UTC only to check the parts: a local time could fall into
        // a daylight-saving gap and be moved.
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                         match.captured(6).toInt());
        // The framework would put an impossible time at midnight of a valid day.
        if (!time.isValid())
            return DateTime::fromQDateTime(QDateTime());
        return DateTime::fromQDateTime(QDateTime(date, time, Qt::UTC));
    }
    match = dayFirst.match(text);
    if (match.hasMatch()) {
        return DateTime(dateUtilsExpandShortYear(match.captured(3).toInt(), today),
                        match.captured(2).toInt(), match.captured(1).toInt());
    }
    match = yearFirst.match(text);
    if (match.hasMatch()) {
        return DateTime(dateUtilsExpandShortYear(match.captured(1).toInt(), today),
                        match.captured(2).toInt(), match.captured(3).toInt());
    }
    return DateTime();
}

DateTime DateUtils::fromFreeTextTextMonth(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ -\\./]"));
    static const QRegularExpression fourDigits(QStringLiteral("(\\d{4})"));
    static const QRegularExpression dayDigits(QStringLiteral("(\\d{1,2})"));

    const QString lower = text.toLower();
    int month = -1;
    for (const auto &name : monthNames()) {
        if (lower.contains(name.first)) {
            month = name.second;
            break;
        }
    }

    int year = -1;
    int day = -1;
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QRegularExpressionMatch yearMatch = fourDigits.match(piece);
        if (yearMatch.hasMatch()) {
            year = yearMatch.captured(1).toInt();
            continue;
        }
        const QRegularExpressionMatch dayMatch = dayDigits.match(piece);
        if (dayMatch.hasMatch())
            day = dayMatch.captured(1).toInt();
    }
    return DateTime(year, month, day);
}

QString DateUtils::YYYYMMDDString(const DateTime &value, int lowestYear, int highestYear,
                                  int replacementYear)
{
    DateTime date = value;
    if (date.isMonthValid() && date.isDayValid()
        && (date.year() < lowestYear || date.year() > highestYear)) {
        date = DateTime(replacementYear, date.month(), date.day());
    }
    if (!date.isYearValid() || !date.isMonthValid() || !date.isDayValid())
        return QString();
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString DateUtils::freeTextToYYYYMMDDString(const QString &text)
{
    const QDate today = QDate::currentDate();
    return YYYYMMDDString(fromFreeText(text, today), 1900, today.year(), today.year());
}

QDateTime DateUtils::fromDateHeaderRFC822(const QString &text)
{
    QDateTime result = QLocale::c().toDateTime(text, QLatin1String(dateUtilsRfc822Pattern));
    if (!result.isValid() && text.endsWith(QLatin1String(" GMT"))) {
        // The pattern reads local time, where an hour of each spring does not
        // exist; read the same text with its zone instead.
        result = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss t"));
    }
    if (!result.isValid())
        LOG << "Can't convert RFC822 date:" << text;
    return dateUtilsAsUtc(result);
}

QString DateUtils::toRFC822(const QDateTime &dateTime)
{
    return QLocale::c().toString(dateTime.toUTC(), QLatin1String(dateUtilsRfc822Pattern));
}

QString DateUtils::dateHeaderRFC822toISO8601(const QString &text)
{
    return toISO8601(fromDateHeaderRFC822(text));
}

QDateTime DateUtils::truncateMSec(const QDateTime &dateTime)
{
    QDateTime result = dateTime;
    const QTime time = dateTime.time();
    result.setTime(QTime(time.hour(), time.minute(), time.second()));
    return result;
}

const QVector<QPair<QString, int>> &DateUtils::monthNames()
{
    static const QVector<QPair<QString, int>> names = [] {
        QVector<QPair<QString, int>> table;
        const char *const english[12][3] = {
                {"january", "jan", nullptr},  {"february", "feb", nullptr},
                {"march", "mar", nullptr},    {"april", "apr", nullptr},
                {"may", nullptr, nullptr},    {"june", "jun", nullptr},
                {"july", "jul", nullptr},     {"august", "aug", nullptr},
                {"september", "sept", "sep"}, {"october", "oct", nullptr},
                {"november", "nov", nullptr}, {"december", "dec", nullptr},
        };
        for (int month = 1; month <= 12; ++month) {
            for (const char *name : english[month - 1]) {
                if (name)
                    table.append(qMakePair(QString::fromLatin1(name), month));
            }
        }
        const auto contains = [&table](const QString &name) {
            for (const auto &entry : table) {
                if (entry.first == name)
                    return true;
            }
            return false;
        };
        const QLocale locale;
        for (int month = 1; month <= 12; ++month) {
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                const QString name = locale.monthName(month, type).toLower();
                if (!name.isEmpty() && !contains(name))
                    table.append(qMakePair(name, month));
            }
        }
        return table;
    }();
    return names;
}

const QString &DateUtils::shortFormat()
{
    static const QString format = QLocale()
                                          .dateFormat(QLocale::ShortFormat)
                                          .replace(QLatin1String("yyyy"), QLatin1String("yy"));
    return format;
}
