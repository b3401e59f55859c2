/*
 * Checks a date value whose six parts, from year to second, may be filled in just part of the way.
 * The tables build values from lists of numbers with dateTimeTestMake() and compare how far the
 * parts hold up, whether the whole counts as valid, how it is printed and how two values sort. The
 * thread through them is that validity and stored content are separate things: equality and order
 * look at the parts, even impossible ones.
 */
#include "common/TestRegistry.h"

#include "shared/text/DateTime.h"

#include <QDateTime>
#include <QtTest>

namespace {

// The constructor that takes exactly as many parts as given.
DateTime dateTimeTestMake(const QVector<int> &p)
{
    // The number of parts matters as well as their values. A part left out is simply unset, while
    // a -1 passed to a constructor counts as a wrong value, so padding the list with -1 would
    // change the result. An empty list, or one with more than six parts, gives the default value.
    switch (p.size()) {
    case 1:
        return DateTime(p[0]);
    case 2:
        return DateTime(p[0], p[1]);
    case 3:
        return DateTime(p[0], p[1], p[2]);
    case 4:
        return DateTime(p[0], p[1], p[2], p[3]);
    case 5:
        return DateTime(p[0], p[1], p[2], p[3], p[4]);
    case 6:
        return DateTime(p[0], p[1], p[2], p[3], p[4], p[5]);
    default:
        return DateTime();
    }
}

} // namespace

class DateTimeTest : public QObject
{
    Q_OBJECT

private slots:
    // Completeness counts the leading parts that are good and stops at the first bad one. The
    // value is valid when no given part was bad. For {2010, 2, 29} year and month pass and the day
    // fails, as 2010 is no leap year: completeness 2, not valid, and the text ends at "2010/2".
    void completeness_data()
    {
        QTest::addColumn<QVector<int>>("parts");
        QTest::addColumn<int>("completeness");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QVector<int>() << 0 << false << "";
        QTest::newRow("any year") << QVector<int> {-40} << 1 << true << "-40";
        QTest::newRow("year and month") << QVector<int> {2010, 3} << 2 << true << "2010/3";
        QTest::newRow("month 13") << QVector<int> {2010, 13} << 1 << false << "2010";
        QTest::newRow("29 Feb 2010") << QVector<int> {2010, 2, 29} << 2 << false << "2010/2";
        QTest::newRow("29 Feb 2012") << QVector<int> {2012, 2, 29} << 3 << true << "2012/2/29";
        // Year 0 and month 1 pass on their own. The day is the part that fails, since it needs a
        // complete date that exists, and there is no year 0.
        QTest::newRow("no year 0") << QVector<int> {0, 1, 1} << 2 << false << "0/1";
        QTest::newRow("day 0") << QVector<int> {2010, 3, 0} << 2 << false << "2010/3";
        // Hour 24 is accepted here although 25 is not. An hour without minutes is printed with an
        // "h".
        QTest::newRow("hour 24") << QVector<int> {2010, 3, 5, 24} << 4 << true << "2010/3/5 24h";
        QTest::newRow("hour 9") << QVector<int> {2010, 3, 5, 9} << 4 << true << "2010/3/5 9h";
        QTest::newRow("hour 25") << QVector<int> {2010, 3, 5, 25} << 3 << false << "2010/3/5";
        QTest::newRow("minute 60")
                << QVector<int> {2010, 3, 5, 10, 60} << 4 << false << "2010/3/5 10h";
        QTest::newRow("leap second")
                << QVector<int> {2010, 3, 5, 10, 30, 60} << 6 << true << "2010/3/5 10:30:60";
        QTest::newRow("no leading zeros")
                << QVector<int> {2010, 3, 5, 14, 7, 9} << 6 << true << "2010/3/5 14:7:9";
        QTest::newRow("second 61")
                << QVector<int> {2010, 3, 5, 10, 30, 61} << 5 << false << "2010/3/5 10:30";
        QTest::newRow("bad month stops all")
                << QVector<int> {2010, 13, 5, 10} << 1 << false << "2010";
        QTest::newRow("unset hour never counts")
                << QVector<int> {2010, 3, 5, -1} << 3 << false << "2010/3/5";
        // The value passed is 266. Kept in one byte it becomes 266 - 256 = 10, a good hour, so no
        // error is reported.
        QTest::newRow("hour truncated to a byte")
                << QVector<int> {2010, 3, 5, 256 + 10} << 4 << true << "2010/3/5 10h";
    }

    void completeness()
    {
        QFETCH(QVector<int>, parts);
        QFETCH(int, completeness);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        const DateTime value = dateTimeTestMake(parts);
        QCOMPARE(value.completeness(), completeness);
        QCOMPARE(value.isValid(), valid);
        QCOMPARE(value.toString(), text);
        // The part checks are cumulative: a day counts as valid just when year and month do too,
        // hence the comparison with a minimum completeness.
        QCOMPARE(value.isYearValid(), completeness >= 1);
        QCOMPARE(value.isDayValid(), completeness >= 3);
        QCOMPARE(value.isSecondValid(), completeness == 6);
    }

    void partialDataIsValidAsFarAsItReaches()
    {
        // Here -1 means "not known", so the value is valid as far as it goes. The constructor
        // below takes the same -1 as a given but wrong day.
        const DateTime partial = DateTime::fromPartialData(2010, 3, -1, -1, -1, -1);
        QVERIFY(partial.isValid());
        QCOMPARE(partial.completeness(), 2);
        const DateTime given = DateTime(2010, 3, -1);
        QVERIFY(!given.isValid());
        QCOMPARE(given.completeness(), 2);
        // Equality looks at the stored parts only.
        QVERIFY(partial == given);
        QCOMPARE(given.day(), -1);
        QCOMPARE(given.hour(), -1);
    }

    void fromQDateTimeKeepsFields()
    {
        const QDateTime utc(QDate(2018, 5, 4), QTime(10, 20, 30), Qt::UTC);
        const DateTime value = DateTime::fromQDateTime(utc);
        QVERIFY(value.isValid());
        QCOMPARE(value, DateTime(2018, 5, 4, 10, 20, 30));
        // An invalid QDateTime must not turn into a valid date.
        QVERIFY(!DateTime::fromQDateTime(QDateTime()).isValid());
    }

    // Parts are compared from the year down, and an unset part holds -1, which sorts below any
    // real one: {2010} comes before {2010, 1}. The year decides first, so {2009, 12, 31} is still
    // lower than a bare {2010}.
    void ordering_data()
    {
        QTest::addColumn<QVector<int>>("lower");
        QTest::addColumn<QVector<int>>("higher");
        QTest::newRow("unset month first") << QVector<int> {2010} << QVector<int> {2010, 1};
        QTest::newRow("earlier year") << QVector<int> {2009, 12, 31} << QVector<int> {2010};
        QTest::newRow("seconds") << QVector<int> {2010, 1, 1, 0, 0, 1}
                                 << QVector<int> {2010, 1, 1, 0, 0, 2};
        QTest::newRow("invalid parts too")
                << QVector<int> {2010, 2, 29} << QVector<int> {2010, 2, 30};
    }

    void ordering()
    {
        QFETCH(QVector<int>, lower);
        QFETCH(QVector<int>, higher);
        const DateTime a = dateTimeTestMake(lower);
        const DateTime b = dateTimeTestMake(higher);
        // The results are compared with exactly -1, 0 and 1, so returning some other negative or
        // positive number would fail.
        QCOMPARE(a.cmp(b), -1);
        QCOMPARE(b.cmp(a), 1);
        QCOMPARE(a.cmp(a), 0);
        QVERIFY(a != b);
    }

    void debugOutput()
    {
        QString text;
        // The temporary QDebug writes its text out at the end of the statement. The expected
        // string also shows that the value prints without inner spaces and leaves the automatic
        // spacing on for what follows.
        QDebug(&text) << DateTime(2010, 3) << "next";
        QCOMPARE(text, QStringLiteral("DateTime(Date(2010,3,-1),Time(-1,-1,-1)) next "));
    }
};

CORVANTA_TEST_CLASS(DateTimeTest)
#include "tst_DateTime.moc"
