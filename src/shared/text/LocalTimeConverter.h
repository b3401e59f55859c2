#pragma once

#include <QDateTime>

// Turns many epoch times into local-time QDateTimes, as
// QDateTime::fromMSecsSinceEpoch does, but reads the time-zone rules once,
// when it is made, instead of for each value: Qt asks the C library to
// re-read them three times for each value it converts.
class LocalTimeConverter
{
public:
    LocalTimeConverter();

    // Equal to QDateTime::fromMSecsSinceEpoch(msecs) in every respect: the
    // same local date and time, daylight-saving state and time spec.
    QDateTime fromMSecsSinceEpoch(qint64 msecs) const;
};
