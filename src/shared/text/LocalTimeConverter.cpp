#include "shared/text/LocalTimeConverter.h"

#include <ctime>

namespace {

// Times before 1970 take Qt's own path (no daylight saving there), and so do
// times far ahead, where the C library's time_t may not reach.
const qint64 earliestMSecs = Q_INT64_C(2) * 24 * 3600 * 1000;
const qint64 latestMSecs = Q_INT64_C(4102444800000); // 2100-01-01

} // namespace

LocalTimeConverter::LocalTimeConverter()
{
    tzset();
}

QDateTime LocalTimeConverter::fromMSecsSinceEpoch(qint64 msecs) const
{
    if (msecs < earliestMSecs || msecs >= latestMSecs)
        return QDateTime::fromMSecsSinceEpoch(msecs);
    const time_t seconds = time_t(msecs / 1000);
    tm local {};
    if (!localtime_r(&seconds, &local))
        return QDateTime::fromMSecsSinceEpoch(msecs);
    // Qt keeps a local time as its local date and time and whether daylight
    // saving applies; building it from those asks for the rules once.
    QDateTime dateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                       QTime(local.tm_hour, local.tm_min, local.tm_sec, int(msecs % 1000)),
                       Qt::LocalTime);
    // A local time that comes twice (when the clocks go back) may have been
    // read as the other one.
    if (!dateTime.isValid() || dateTime.isDaylightTime() != (local.tm_isdst > 0))
        return QDateTime::fromMSecsSinceEpoch(msecs);
    return dateTime;
}
