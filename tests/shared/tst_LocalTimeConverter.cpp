#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"

#include "shared/text/LocalTimeConverter.h"

#include <QtTest>

#include <cstring>

#include <time.h>

namespace {

// The machine word a QDateTime is.
quintptr wordOf(const QDateTime &dateTime)
{
    quintptr word;
    std::memcpy(&word, static_cast<const void *>(&dateTime), sizeof word);
    return word;
}

} // namespace

// The converter's local times are Qt's own, in zones whose clocks change:
// every instant from a day before to a day after a change, in steps of a
// quarter of an hour and off the full second, compares equal to what
// QDateTime::fromMSecsSinceEpoch makes, in every way a caller can see, and
// is the very same value where Qt keeps it inline. The converter is asked
// forwards and then backwards over the change, so that it meets offsets it
// has seen before.
class LocalTimeConverterTest : public QObject
{
    Q_OBJECT

private slots:
    // The zone the test set is gone again: the C library reads it anew.
    void cleanup() { tzset(); }

    void sameAsQtAroundClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("change");
        const auto row = [](const char *name, const char *zone, qint64 utcSeconds) {
            QTest::newRow(name) << QByteArray(zone) << utcSeconds;
        };
        row("Berlin, clocks forward", "Europe/Berlin", 1616893200);
        row("Berlin, clocks back", "Europe/Berlin", 1635642000);
        row("New York, clocks forward", "America/New_York", 1615705200);
        row("New York, clocks back", "America/New_York", 1636264800);
        row("Lord Howe, half an hour back", "Australia/Lord_Howe", 1617462000);
        row("Moscow, standard time moves back", "Europe/Moscow", 1414274400);
        row("Moscow, summer time kept", "Europe/Moscow", 1301180400);
        row("Apia, a day skipped", "Pacific/Apia", 1325239200);
        row("rule from TZ, clocks back", "CET-1CEST,M3.5.0,M10.5.0/3", 1635642000);
        // Past the last change the zone file lists: its closing rule.
        row("Berlin 2047, clocks back", "Europe/Berlin", 2455750800);
        row("Santiago 2046, clocks forward", "America/Santiago", 2419473600);
        row("UTC", "UTC", 1635642000);
        // Outside the range the converter builds itself.
        row("before 1970", "Europe/Berlin", -86400 * 200);
        row("after 2100", "America/New_York", Q_INT64_C(4102444800) + 86400 * 120);
    }

    void sameAsQtAroundClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, change);
        ScopedEnvironment environment;
        environment.set("TZ", zone);
        tzset();

        const LocalTimeConverter converter;
        const qint64 step = 15 * 60 * 1000;
        const qint64 first = (change - 26 * 3600) * 1000;
        const qint64 last = (change + 26 * 3600) * 1000;
        std::vector<qint64> instants;
        for (qint64 at = first; at <= last; at += step)
            instants.insert(instants.end(), {at, at + 123, at - 1, at + 999});
        const std::vector<qint64> forwards = instants;
        instants.insert(instants.end(), forwards.rbegin(), forwards.rend());
        for (const qint64 msecs : instants) {
            const QDateTime got = converter.fromMSecsSinceEpoch(msecs);
            const QDateTime want = QDateTime::fromMSecsSinceEpoch(msecs);
            const QByteArray where = QByteArray::number(msecs);
            QVERIFY2(got == want, where.constData());
            QCOMPARE(got.timeSpec(), Qt::LocalTime);
            QCOMPARE(got.toMSecsSinceEpoch(), want.toMSecsSinceEpoch());
            QCOMPARE(got.toString(Qt::ISODateWithMs), want.toString(Qt::ISODateWithMs));
            QCOMPARE(got.toString(), want.toString());
            QVERIFY2(got.isDaylightTime() == want.isDaylightTime(), where.constData());
            QCOMPARE(got.offsetFromUtc(), want.offsetFromUtc());
            if (wordOf(want) & 1)
                QVERIFY2(wordOf(got) == wordOf(want), where.constData());
        }
    }
};

CORVANTA_TEST_CLASS(LocalTimeConverterTest)
#include "tst_LocalTimeConverter.moc"
