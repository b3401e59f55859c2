#pragma once

#include <QString>

class QDateTime;
class QDebug;

// A date that may be known only in part: a year, a month, a day, down to the
// second. Each part is valid only when every part before it is.
class DateTime
{
public:
    DateTime();
    explicit DateTime(int year);
    DateTime(int year, int month);
    DateTime(int year, int month, int day);
    DateTime(int year, int month, int day, int hour);
    DateTime(int year, int month, int day, int hour, int minute);
    DateTime(int year, int month, int day, int hour, int minute, int second);

    // As long as its valid leading parts reach, and therefore always valid.
    static DateTime fromPartialData(int year, int month, int day, int hour, int minute, int second);
    // The fields as they stand; no time zone conversion.
    static DateTime fromQDateTime(const QDateTime &dateTime);

    // Every part the creator gave is valid.
    bool isValid() const { return m_completeness != 0 && m_completeness == m_partsGiven; }
    bool isYearValid() const { return m_completeness >= 1; }
    bool isMonthValid() const { return m_completeness >= 2; }
    bool isDayValid() const { return m_completeness >= 3; }
    bool isHourValid() const { return m_completeness >= 4; }
    bool isMinuteValid() const { return m_completeness >= 5; }
    bool isSecondValid() const { return m_completeness >= 6; }
    int completeness() const { return m_completeness; }

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }

    // Compares the stored parts only.
    bool operator==(const DateTime &other) const;
    bool operator!=(const DateTime &other) const { return !(*this == other); }
    // -1, 0 or 1; an unset part sorts before every set one.
    int cmp(const DateTime &other) const;

    // The valid parts: "2010", "2010/3", "2010/3/5 9h", "2010/3/5 14:7:9".
    QString toString() const;

private:
    void init(int year, int month, int day, int hour, int minute, int second);

    qint16 m_year = -1;
    qint8 m_month = -1;
    qint8 m_day = -1;
    qint8 m_hour = -1;
    qint8 m_minute = -1;
    qint8 m_second = -1;
    quint8 m_completeness : 3;
    quint8 m_partsGiven : 3;
};

QDebug operator<<(QDebug debug, const DateTime &dateTime);
