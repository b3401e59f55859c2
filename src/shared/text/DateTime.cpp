#include "DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>

DateTime::DateTime()
    : m_completeness(0)
    , m_partsGiven(0)
{ }

DateTime::DateTime(int year)
    : DateTime(year, -1, -1, -1, -1, -1)
{
    m_partsGiven = 1;
}

DateTime::DateTime(int year, int month)
    : DateTime(year, month, -1, -1, -1, -1)
{
    m_partsGiven = 2;
}

DateTime::DateTime(int year, int month, int day)
    : DateTime(year, month, day, -1, -1, -1)
{
    m_partsGiven = 3;
}

DateTime::DateTime(int year, int month, int day, int hour)
    : DateTime(year, month, day, hour, -1, -1)
{
    m_partsGiven = 4;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute)
    : DateTime(year, month, day, hour, minute, -1)
{
    m_partsGiven = 5;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second)
    : m_completeness(0)
    , m_partsGiven(6)
{
    init(year, month, day, hour, minute, second);
}

void DateTime::init(int year, int month, int day, int hour, int minute, int second)
{
    m_year = static_cast<qint16>(year);
    m_month = static_cast<qint8>(month);
    m_day = static_cast<qint8>(day);
    m_hour = static_cast<qint8>(hour);
    m_minute = static_cast<qint8>(minute);
    m_second = static_cast<qint8>(second);

    // Each part counts only when every part before it did. Time parts are
    // read as unsigned bytes so that -1 never counts.
    m_completeness = 1;
    if (m_month < 1 || m_month > 12)
        return;
    m_completeness = 2;
    if (m_day < 1 || !QDate::isValid(m_year, m_month, m_day))
        return;
    m_completeness = 3;
    if (static_cast<quint8>(m_hour) > 24)
        return;
    m_completeness = 4;
    if (static_cast<quint8>(m_minute) > 59)
        return;
    m_completeness = 5;
    if (static_cast<quint8>(m_second) > 60)
        return;
    m_completeness = 6;
}

DateTime DateTime::fromPartialData(int year, int month, int day, int hour, int minute, int second)
{
    DateTime result(year, month, day, hour, minute, second);
    result.m_partsGiven = result.m_completeness;
    return result;
}

DateTime DateTime::fromQDateTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return DateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                    time.second());
}

bool DateTime::operator==(const DateTime &other) const
{
    return m_year == other.m_year && m_month == other.m_month && m_day == other.m_day
            && m_hour == other.m_hour && m_minute == other.m_minute && m_second == other.m_second;
}

int DateTime::cmp(const DateTime &other) const
{
    const int mine[] = {m_year, m_month, m_day, m_hour, m_minute, m_second};
    const int theirs[] = {other.m_year, other.m_month,  other.m_day,
                          other.m_hour, other.m_minute, other.m_second};
    for (int i = 0; i < 6; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

QString DateTime::toString() const
{
    if (m_completeness == 0)
        return QString();
    QString result = QString::number(m_year);
    if (m_completeness >= 2)
        result += QLatin1Char('/') + QString::number(m_month);
    if (m_completeness >= 3)
        result += QLatin1Char('/') + QString::number(m_day);
    if (m_completeness >= 4)
        result += QLatin1Char(' ') + QString::number(m_hour);
    if (m_completeness == 4)
        result += QLatin1Char('h');
    if (m_completeness >= 5)
        result += QLatin1Char(':') + QString::number(m_minute);
    if (m_completeness == 6)
        result += QLatin1Char(':') + QString::number(m_second);
    return result;
}

QDebug operator<<(QDebug debug, const DateTime &dateTime)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "DateTime(Date(" << dateTime.year() << ',' << dateTime.month() << ','
                    << dateTime.day() << "),Time(" << dateTime.hour() << ',' << dateTime.minute()
                    << ',' << dateTime.second() << "))";
    return debug;
}
