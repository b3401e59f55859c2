#pragma once

#include <QDateTime>

#include <vector>

// Turns many epoch times into local-time QDateTimes, as
// QDateTime::fromMSecsSinceEpoch does, but reads the time-zone rules once,
// when it is made, instead of for each value: Qt asks the C library to
// re-read them for each value it converts (mktime re-reads the zone file's
// status every time when TZ is unset).
//
// A local QDateTime holds its local time and its daylight-saving state. For
// every instant with the same offset from UTC and the same daylight state,
// Qt's value is the one of any other such instant moved by the difference:
// the converter asks Qt once for each such offset, checks that this holds
// for Qt's value at hand, and from then on moves that value instead of
// asking again. Where the check fails it keeps asking Qt.
//
// One converter serves one thread: it remembers the offsets it has seen.
class LocalTimeConverter
{
public:
    LocalTimeConverter();

    // Equal to QDateTime::fromMSecsSinceEpoch(msecs) in every respect: the
    // same local date and time, daylight-saving state and time spec.
    QDateTime fromMSecsSinceEpoch(qint64 msecs) const;

private:
    // Qt's value at one instant of an offset.
    struct Offset
    {
        long secondsFromUtc;
        bool daylight;
        qint64 msecs;
        quintptr representation;
    };
    mutable std::vector<Offset> m_offsets;
    // False where this Qt does not keep its values as the converter moves
    // them: then every value is Qt's own.
    mutable bool m_moving = true;
};
