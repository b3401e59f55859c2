#include "shared/text/LocalTimeConverter.h"

#include <cstring>
#include <ctime>

namespace {

// Times before 1970 take Qt's own path (no daylight saving there), and so do
// times far ahead, where the C library's time_t may not reach.
const qint64 earliestMSecs = Q_INT64_C(2) * 24 * 3600 * 1000;
const qint64 latestMSecs = Q_INT64_C(4102444800000); // 2100-01-01

// A QDateTime is one machine word: a pointer to shared data, or, for a
// local or UTC time Qt keeps inline, a status byte (its lowest bit set)
// below the time in milliseconds.
static_assert(sizeof(QDateTime) == sizeof(quintptr), "QDateTime is one word");
const quintptr inlineFlag = 1;
const int statusBits = 8;

quintptr representationOf(const QDateTime &dateTime)
{
    quintptr word;
    std::memcpy(&word, static_cast<const void *>(&dateTime), sizeof word);
    return word;
}

// An inline value with this representation; a QDateTime holding one owns
// nothing, so its word may be replaced by another inline one.
QDateTime inlineDateTime(quintptr word)
{
    QDateTime dateTime;
    std::memcpy(static_cast<void *>(&dateTime), &word, sizeof word);
    return dateTime;
}

quintptr moved(quintptr word, qint64 msecs)
{
    return word + (quintptr(msecs) << statusBits);
}

} // namespace

LocalTimeConverter::LocalTimeConverter()
{
    tzset();
    // The value the moved ones are written over must own nothing.
    m_moving = (representationOf(QDateTime()) & inlineFlag) != 0;
}

QDateTime LocalTimeConverter::fromMSecsSinceEpoch(qint64 msecs) const
{
    if (msecs < earliestMSecs || msecs >= latestMSecs || !m_moving)
        return QDateTime::fromMSecsSinceEpoch(msecs);
    const time_t seconds = time_t(msecs / 1000);
    tm local {};
    if (!localtime_r(&seconds, &local))
        return QDateTime::fromMSecsSinceEpoch(msecs);
    const bool daylight = local.tm_isdst > 0;
    for (const Offset &offset : m_offsets) {
        if (offset.secondsFromUtc == local.tm_gmtoff && offset.daylight == daylight)
            return inlineDateTime(moved(offset.representation, msecs - offset.msecs));
    }
    // The first instant of this offset: Qt's value, and Qt's value a
    // millisecond beside it in the same second (so under the same offset)
    // must be one moved to the other.
    const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(msecs);
    const qint64 beside = msecs % 1000 == 999 ? msecs - 1 : msecs + 1;
    const quintptr word = representationOf(dateTime);
    if ((word & inlineFlag) != 0
        && representationOf(QDateTime::fromMSecsSinceEpoch(beside))
                   == moved(word, beside - msecs))
        m_offsets.push_back({local.tm_gmtoff, daylight, msecs, word});
    else
        m_moving = false;
    return dateTime;
}
