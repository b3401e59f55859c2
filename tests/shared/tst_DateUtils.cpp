/*
 * Checks the reading and writing of dates as ISO 8601, RFC 822, display text and free text typed
 * by people. The results depend on the time zone, the locale and the current day, so the test
 * class fixes the first two for its whole run, and "now" or "today" is passed in where the
 * functions accept it. Tables supply the cases, and many sit right on a limit: a daylight-saving
 * gap, midnight, the start of a year, the last second before a unit changes. Reading under a
 * German locale needs a process of its own, which this program starts through the registered child
 * function and feeds through an environment variable.
 */
#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"

#include "shared/text/DateUtils.h"

#include <QLocale>
#include <QtTest>

#include <cstdio>
#include <time.h>

namespace {

// Carries the texts from freeTextUnderGermanLocale() to the child process, so both sides have to
// use this one name.
const char dateUtilsTextVariable[] = "CORVANTA_TEST_DATE_TEXT";

// Reads the texts the parent passes, one a line, under whatever locale the
// parent set, and prints the year, month and day found in each.
int readDatesUnderTheSystemLocale()
{
    QStringList lines;
    const QStringList texts = qEnvironmentVariable(dateUtilsTextVariable).split(QLatin1Char('\n'));
    for (const QString &text : texts) {
        // A fixed day, so that a two-digit year such as "10" gives the same result whenever the
        // test runs.
        const DateTime value = DateUtils::fromFreeText(text, QDate(2018, 5, 4));
        lines.append(
                QStringLiteral("%1 %2 %3").arg(value.year()).arg(value.month()).arg(value.day()));
    }
    // Writes UTF-8 and no line break at the end. The parent splits the output at line breaks and
    // expects as many lines as texts, so a final break would add an empty one.
    std::fputs(lines.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    return 0;
}

} // namespace

// Makes the function available under the name that the parent passes to TestRegistry::runChild().
CORVANTA_TEST_CHILD(readDatesUnderTheSystemLocale, readDatesUnderTheSystemLocale)

// Runs in the C locale and in Central European time, whose daylight-saving
// gap (the last Sunday of March, 02:00 to 03:00) the readers must survive.
class DateUtilsTest : public QObject
{
    Q_OBJECT

private:
    QByteArray m_savedTimeZone;
    // Tells a TZ that was unset from one that was set but empty; the saved bytes alone would look
    // the same.
    bool m_hadTimeZone = false;
    // Initialised when the test object is created, so it holds the default locale from before
    // initTestCase() replaces it.
    QLocale m_savedLocale;

    // Builds expected values directly in UTC, so that the local zone set below cannot shift them.
    static QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    }

private slots:
    void initTestCase()
    {
        m_hadTimeZone = qEnvironmentVariableIsSet("TZ");
        m_savedTimeZone = qgetenv("TZ");
        // In this POSIX form the sign is reversed: CET-1 is one hour ahead of UTC. Summer time
        // runs from the last Sunday of March, at 02:00 by default, to the last Sunday of October
        // at 03:00.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // The C library may keep the old zone until it is told to read TZ again.
        tzset();
        QLocale::setDefault(QLocale::c());
    }

    void cleanupTestCase()
    {
        // Puts the environment back exactly, including the case where TZ did not exist, since the
        // zone and the locale apply to the whole process and not just to this class.
        if (m_hadTimeZone)
            qputenv("TZ", m_savedTimeZone);
        else
            qunsetenv("TZ");
        tzset();
        QLocale::setDefault(m_savedLocale);
    }

    void readIso8601_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("exact form")
                << "2018-05-04T10:20:30.123Z" << utc(2018, 5, 4, 10, 20, 30, 123);
        QTest::newRow("no milliseconds") << "2018-05-04T10:20:30Z" << utc(2018, 5, 4, 10, 20, 30);
        // 10:20:30 at two hours ahead of UTC is 08:20:30 UTC.
        QTest::newRow("offset") << "2018-05-04T10:20:30+02:00" << utc(2018, 5, 4, 8, 20, 30);
        // 02:30 on this day does not exist on a local clock, which jumps from 02:00 to 03:00. It
        // is an ordinary time in UTC, so a reader that goes through local time on the way could
        // lose or shift it.
        QTest::newRow("in the local gap")
                << "2018-03-25T02:30:00.000Z" << utc(2018, 3, 25, 2, 30, 0);
        QTest::newRow("not a date") << "yesterday" << QDateTime();
    }

    void readIso8601()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime value = DateUtils::fromISO8601(text);
        QCOMPARE(value.isValid(), expected.isValid());
        if (!expected.isValid()) {
            // Text that cannot be read gives 0, the same number as the epoch itself, so callers
            // cannot tell the two apart from this result.
            QCOMPARE(DateUtils::msecsSinceEpochFromIso8601(text), qint64(0));
            return;
        }
        QCOMPARE(value.toUTC(), expected);
        QCOMPARE(DateUtils::msecsSinceEpochFromIso8601(text), expected.toMSecsSinceEpoch());
    }

    // The web API's fixed form is read directly; whatever it gives must be
    // what the framework's readers give for the same text, zone included.
    void isoReadingMatchesTheFrameworkReaders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The flag states the expected validity independently of the framework. Without it, a text
        // that both readers wrongly refused or accepted would pass unnoticed.
        const QList<QPair<const char *, bool>> rows {
                {"2019-03-04T05:06:07.089Z", true},
                {"2019-03-04T05:06:07Z", true},
                {"1999-12-31T23:59:59.999Z", true},
                {"2020-02-29T00:00:00.000Z", true},
                {"2018-03-25T02:30:00.000Z", true},
                {"2018-10-28T02:30:00Z", true},
                {"2018-05-04T10:20:30+02:00", true},
                {"2018-05-04T10:20:30.123-05:30", true},
                {"2018-05-04T10:20:30+00:00", true},
                {"2018-05-04T10:20:30-00:00", true},
                {"2018-05-04T00:10:00+14:00", true},
                {"2018-05-04T10:20:30.5Z", true},
                {"2018-05-04T10:20:30.123456Z", true},
                {"2018-05-04T10:20:30,123Z", true},
                {"2018-05-04T10:20:30+0200", true},
                {"2018-05-04T10:20:30", true},
                {"2018-05-04T24:00:00Z", true},
                {"2019-02-29T10:20:30.000Z", false},
                {"2018-13-04T10:20:30.000Z", false},
                {"2018-05-04T25:20:30.000Z", false},
                {"2018-05-04T10:61:30Z", false},
                {"2018-05-04T10:20:30+24:00", false},
                {"2018-05-04T10:20:30.12xZ", false},
                {"2018-05-04T10:20:3aZ", false},
                {"0000-05-04T10:20:30Z", false},
                {"2018-05-04 10:20:30Z", true},
                {"2018-05-04T10:20:30.000ZZ", false},
                {"", false},
                {"yesterday", false},
        };
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << row.second;
    }

    void isoReadingMatchesTheFrameworkReaders()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The framework's readers, as the program used them before: the exact
        // pattern in the C locale marked UTC, else the general ISO reading.
        QDateTime expected
                = QLocale::c().toDateTime(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
        // The first reading yields local time. Its date and time are taken over unchanged and
        // marked UTC, because the Z in the text is matched as a plain letter and does not set the
        // zone.
        if (expected.isValid())
            expected = QDateTime(expected.date(), expected.time(), Qt::UTC);
        else
            expected = QDateTime::fromString(text, Qt::ISODate);
        const QDateTime value = DateUtils::fromISO8601(text);
        QCOMPARE(value.isValid(), valid);
        QCOMPARE(value.isValid(), expected.isValid());
        if (!valid)
            return;
        QCOMPARE(value, expected);
        // QDateTime's equality compares instants, so 10:20:30 at +02:00 would equal 08:20:30 UTC.
        // The checks from here on also demand the same zone kind, offset and clock time.
        QCOMPARE(value.timeSpec(), expected.timeSpec());
        QCOMPARE(value.offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(value.date(), expected.date());
        QCOMPARE(value.time(), expected.time());
    }

    void exactIsoFormIsMarkedUtc()
    {
        const QDateTime value = DateUtils::fromISO8601(QStringLiteral("2018-05-04T10:20:30.123Z"));
        QCOMPARE(value.timeSpec(), Qt::UTC);
        QCOMPARE(value.time(), QTime(10, 20, 30, 123));
    }

    void writeUtcValue()
    {
        const QDateTime value = utc(2018, 5, 4, 10, 20, 30, 123);
        QCOMPARE(DateUtils::toISO8601(value), QStringLiteral("2018-05-04T10:20:30.123Z"));
        QCOMPARE(DateUtils::toRFC822(value), QStringLiteral("Fri, 04 May 2018 10:20:30 GMT"));
        QCOMPARE(DateUtils::truncateMSec(value), utc(2018, 5, 4, 10, 20, 30));
        // Needs its own check, since the comparison above would also accept the same instant in
        // local time.
        QCOMPARE(DateUtils::truncateMSec(value).timeSpec(), Qt::UTC);
    }

    // Both writers say UTC, so a value in any other zone is written as the
    // same instant in UTC; the local zone here is Central European.
    void writeSameInstantInUtc_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("rfc822");
        QTest::newRow("UTC") << utc(2018, 5, 4, 10, 20, 30, 123) << "2018-05-04T10:20:30.123Z"
                             << "Fri, 04 May 2018 10:20:30 GMT";
        // In May the local clock is two hours ahead, so 12:20:30 becomes 10:20:30 in UTC.
        QTest::newRow("local summer")
                << QDateTime(QDate(2018, 5, 4), QTime(12, 20, 30, 123), Qt::LocalTime)
                << "2018-05-04T10:20:30.123Z"
                << "Fri, 04 May 2018 10:20:30 GMT";
        // In January the local clock is one hour ahead: half past midnight on 1 January is 23:30
        // on 31 December, so day, month and year all change.
        QTest::newRow("local winter, day before in UTC")
                << QDateTime(QDate(2018, 1, 1), QTime(0, 30), Qt::LocalTime)
                << "2017-12-31T23:30:00.000Z"
                << "Sun, 31 Dec 2017 23:30:00 GMT";
        // 15:50:30 less 5 hours and 30 minutes is 10:20:30. The 5 milliseconds have to be padded
        // to three digits in the ISO text.
        QTest::newRow("offset ahead") << QDateTime(QDate(2018, 5, 4), QTime(15, 50, 30, 5),
                                                   Qt::OffsetFromUTC, 5 * 3600 + 30 * 60)
                                      << "2018-05-04T10:20:30.005Z"
                                      << "Fri, 04 May 2018 10:20:30 GMT";
        // A negative offset is added back: 20:00 plus 5 hours is 01:00 on the following day, and
        // the weekday moves along with it.
        QTest::newRow("offset behind, day after in UTC")
                << QDateTime(QDate(2018, 5, 4), QTime(20, 0), Qt::OffsetFromUTC, -5 * 3600)
                << "2018-05-05T01:00:00.000Z"
                << "Sat, 05 May 2018 01:00:00 GMT";
        QTest::newRow("read with an offset")
                << DateUtils::fromISO8601(QStringLiteral("2018-05-04T10:20:30+02:00"))
                << "2018-05-04T08:20:30.000Z"
                << "Fri, 04 May 2018 08:20:30 GMT";
        // An invalid value is written as empty text by both functions.
        QTest::newRow("invalid") << QDateTime() << QString() << QString();
    }

    void writeSameInstantInUtc()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, iso);
        QFETCH(QString, rfc822);
        QCOMPARE(DateUtils::toISO8601(value), iso);
        QCOMPARE(DateUtils::toRFC822(value), rfc822);
        if (value.isValid()) {
            // What is written reads back as the instant it was.
            QCOMPARE(DateUtils::fromISO8601(iso), value);
            // The RFC 822 form has no place for fractions of a second. The expected instant
            // therefore loses its milliseconds: 10:20:30.123 is read back as 10:20:30.
            QCOMPARE(DateUtils::fromDateHeaderRFC822(rfc822), value.addMSecs(-value.time().msec()));
        }
    }

    void readRfc822_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("header") << "Tue, 15 Nov 1994 08:12:31 GMT" << utc(1994, 11, 15, 8, 12, 31);
        QTest::newRow("in the local gap")
                << "Sun, 25 Mar 2018 02:30:00 GMT" << utc(2018, 3, 25, 2, 30, 0);
        // The reader insists on the name GMT; the equivalent UTC is refused.
        QTest::newRow("other zone name") << "Fri, 04 May 2018 10:20:30 UTC" << QDateTime();
        QTest::newRow("garbage") << "soon" << QDateTime();
    }

    void readRfc822()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime value = DateUtils::fromDateHeaderRFC822(text);
        // Checked before validity, so the invalid results in the table have to be marked UTC as
        // well.
        QCOMPARE(value.timeSpec(), Qt::UTC);
        QCOMPARE(value.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(value, expected);
            QCOMPARE(DateUtils::dateHeaderRFC822toISO8601(text), DateUtils::toISO8601(expected));
        }
    }

    void epochCounts()
    {
        const QDateTime value = utc(2018, 5, 4, 10, 20, 30, 123);
        // The count is 1525429230 seconds and 123 milliseconds. The timestamp below drops the
        // fraction and keeps the whole seconds.
        QCOMPARE(DateUtils::dateTimeToMSecsSinceEpoch(value), quint64(1525429230123));
        QCOMPARE(DateUtils::dateTimeToUnixTimestamp(value), quint32(1525429230));
        QCOMPARE(DateUtils::dateTimeToMSecsSinceEpoch(QDateTime()), quint64(0));
        QCOMPARE(DateUtils::dateTimeToUnixTimestamp(QDateTime()), quint32(0));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The clock is read twice and may tick in between, so a difference of one second is
        // allowed.
        QVERIFY(qAbs(qint64(DateUtils::currentUnixTimestamp()) - now) <= 1);
        const QDateTime current = DateUtils::fromISO8601(DateUtils::currentTime8601MS());
        QVERIFY(qAbs(current.secsTo(QDateTime::currentDateTimeUtc())) <= 1);
    }

    // The stored form names no zone. It has to be read as UTC; taken as local time in May it would
    // come out two hours too early.
    void storedTimeStampIsUtc()
    {
        const QDateTime value
                = DateUtils::utcTimeStampStringToDateTime(QStringLiteral("2018-05-04T10:20:30"));
        QCOMPARE(value, utc(2018, 5, 4, 10, 20, 30));
    }

    void relativeDate_data()
    {
        // Each pair of rows stands on both sides of a limit, and counts are rounded down: 3599 /
        // 60 gives 59 minutes, 604799 / 86400 gives 6 days, 2591999 / 604800 gives 4 weeks. From
        // 30 days on, which is 2592000 seconds, the date is written out instead.
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << "Just now";
        QTest::newRow("59") << 59 << "Just now";
        QTest::newRow("60") << 60 << "1m ago";
        QTest::newRow("3599") << 3599 << "59m ago";
        QTest::newRow("3600") << 3600 << "1h ago";
        QTest::newRow("86399") << 86399 << "23h ago";
        QTest::newRow("86400") << 86400 << "1d ago";
        QTest::newRow("604799") << 604799 << "6d ago";
        QTest::newRow("604800") << 604800 << "1w ago";
        QTest::newRow("2591999") << 2591999 << "4w ago";
        // 30 days before 4 May 2018 12:00 local time.
        QTest::newRow("2592000") << 2592000 << "Wed Apr 4 2018";
        // One second in the future already gets the full date, not "Just now".
        QTest::newRow("future") << -1 << "Fri May 4 2018";
        QTest::newRow("far future") << -20000000 << "Fri Dec 21 2018";
    }

    void relativeDate()
    {
        QFETCH(int, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2018, 5, 4), QTime(12, 0), Qt::LocalTime);
        // The value is handed over in UTC although "now" is local, so the dates expected above
        // also show that the text is made in local time. Negative rows lie ahead of "now".
        const QDateTime value = now.toUTC().addSecs(-secondsAgo);
        QCOMPARE(DateUtils::formatDateAsString(value, DateUtils::RelativeDate, now), expected);
    }

    void compactDate_data()
    {
        // The same "now" is built again in compactDate(); the two have to stay equal, as the
        // expected texts are worked out from this one.
        const QDateTime now(QDate(2018, 5, 4), QTime(10, 20, 30), Qt::LocalTime);
        const QDateTime midnight(QDate(2018, 5, 4), QTime(0, 0), Qt::LocalTime);
        const QDateTime yearStart(QDate(2018, 1, 1), QTime(0, 0), Qt::LocalTime);
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // 10:20:30 plus 60 seconds is 10:21:30, still today, so a value ahead of now is shown as a
        // time as well.
        QTest::newRow("ahead of now") << now.addSecs(60) << "10:21am";
        QTest::newRow("later this year")
                << QDateTime(QDate(2018, 12, 18), QTime(15, 8), Qt::LocalTime) << "Dec 18";
        QTest::newRow("a later year")
                << QDateTime(QDate(2026, 12, 18), QTime(15, 8), Qt::LocalTime) << "18 Dec 26";
        QTest::newRow("today, time form") << now.addSecs(-3600) << "9:20am";
        QTest::newRow("just after midnight") << midnight.addSecs(1) << "12:00am";
        // The limits are exclusive. One second after midnight still shows a time, but midnight
        // itself falls through to the form with month and day. The start of the year below
        // likewise falls through to the form with a year.
        QTest::newRow("midnight exactly") << midnight << "May 4";
        QTest::newRow("earlier this year")
                << QDateTime(QDate(2018, 3, 5), QTime(15, 7), Qt::LocalTime) << "Mar 5";
        // 23:30 UTC on 4 March is 00:30 local time on the 5th, so the day has to be taken after
        // conversion.
        QTest::newRow("given in UTC") << utc(2018, 3, 4, 23, 30, 0) << "Mar 5";
        QTest::newRow("year start exactly") << yearStart << "1 Jan 18";
        QTest::newRow("last year") << yearStart.addSecs(-1) << "31 Dec 17";
    }

    void compactDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2018, 5, 4), QTime(10, 20, 30), Qt::LocalTime);
        QCOMPARE(DateUtils::formatDateAsString(value, DateUtils::CompactDate, now), expected);
    }

    void invalidDateGivesNullText()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(DateUtils::formatDateAsString(QDateTime(), DateUtils::RelativeDate, now).isNull());
        // The number 7 stands for a format the function does not know. The date is valid here, and
        // the answer is still empty text.
        QVERIFY(DateUtils::formatDateAsString(now, DateUtils::DateStringFormat(7), now).isEmpty());
    }

    void autoRelativeDate()
    {
        // This function takes no "now", so the test has to build its values from the real current
        // day. The third case is a fixed past date and shows the day/month/year form used for
        // everything older than yesterday.
        const QDate today = QDate::currentDate();
        QCOMPARE(DateUtils::autoRelativeDateString(QDateTime(today, QTime(9, 5))),
                 QStringLiteral("Today 09:05"));
        QCOMPARE(DateUtils::autoRelativeDateString(QDateTime(today.addDays(-1), QTime(23, 40))),
                 QStringLiteral("Yesterday 23:40"));
        QCOMPARE(DateUtils::autoRelativeDateString(QDateTime(QDate(2018, 3, 12), QTime(14, 30))),
                 QStringLiteral("12/03/18 14:30"));
    }

    void freeText_data()
    {
        QTest::addColumn<QString>("text");
        // Holds year, month and day, with -1 for a part not found, and three more numbers where a
        // time is expected too.
        QTest::addColumn<QVector<int>>("parts");
        QTest::addColumn<bool>("valid");

        QTest::newRow("empty") << "" << QVector<int> {-1, -1, -1} << false;
        QTest::newRow("iso day") << "2010-03-05" << QVector<int> {2010, 3, 5} << true;
        QTest::newRow("slashes, short") << "2010/3/5" << QVector<int> {2010, 3, 5} << true;
        QTest::newRow("day first") << "05/03/10" << QVector<int> {2010, 3, 5} << true;
        QTest::newRow("day first, short") << "5/3/10" << QVector<int> {2010, 3, 5} << true;
        QTest::newRow("four-digit year") << "5-3-1890" << QVector<int> {1890, 3, 5} << true;
        QTest::newRow("complete") << "2010-03-05 10:11:12" << QVector<int> {2010, 3, 5, 10, 11, 12}
                                  << true;
        QTest::newRow("complete in the local gap")
                << "2018-03-25 02:30:00" << QVector<int> {2018, 3, 25, 2, 30, 0} << true;
        // A bad time spoils the whole text: the good date in front of it is not returned on its
        // own.
        QTest::newRow("impossible time")
                << "2010-03-05 25:11:12" << QVector<int> {-1, -1, -1} << false;
        QTest::newRow("impossible day") << "2010-02-30" << QVector<int> {-1, -1, -1} << false;
        QTest::newRow("month name first") << "March 5, 2010" << QVector<int> {2010, 3, 5} << true;
        QTest::newRow("month abbreviation") << "5 Mar 2010" << QVector<int> {2010, 3, 5} << true;
        QTest::newRow("no year") << "5 March" << QVector<int> {-1, 3, 5} << true;
        // Year and month are found but the result is not valid. Since the year is not -1,
        // freeText() still compares the parts. A missing year, as in the row above, does not make
        // a result invalid.
        QTest::newRow("no day") << "March 2010" << QVector<int> {2010, 3, -1} << false;
        QTest::newRow("ordinal") << "21st of May" << QVector<int> {-1, 5, 21} << true;
        // Read on 4 May 2018: two-digit years reach at most ten years ahead.
        QTest::newRow("last century") << "1/2/99" << QVector<int> {1999, 2, 1} << true;
        QTest::newRow("ten years ahead") << "1/2/28" << QVector<int> {2028, 2, 1} << true;
        // 29 would mean 2029, eleven years after 2018 and one too many, so it becomes 1929. In the
        // row above 28 means 2028, exactly ten years ahead, and stays.
        QTest::newRow("eleven years ahead") << "1/2/29" << QVector<int> {1929, 2, 1} << true;
    }

    void freeText()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, parts);
        QFETCH(bool, valid);
        const DateTime value = DateUtils::fromFreeText(text, QDate(2018, 5, 4));
        QCOMPARE(value.isValid(), valid);
        // For texts that give nothing usable the validity is all that is checked; their -1 entries
        // are placeholders and not compared.
        if (!valid && parts.at(0) == -1)
            return;
        QCOMPARE(value.year(), parts.at(0));
        QCOMPARE(value.month(), parts.at(1));
        QCOMPARE(value.day(), parts.at(2));
        if (parts.size() == 6) {
            QCOMPARE(value.hour(), parts.at(3));
            QCOMPARE(value.minute(), parts.at(4));
            QCOMPARE(value.second(), parts.at(5));
        }
    }

    // The hundred years a two-digit year falls in move with today's date,
    // across the turn of a century too.
    void twoDigitYearPivot_data()
    {
        // The window reaches from 89 years back to 10 years ahead. On a day in 2095 that is 2006
        // to 2105, so "05" gives 2105 and "06" gives 2006. In 2005 it ends at 2015, so "16" falls
        // back to 1916.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::newRow("2095: 05") << QDate(2095, 6, 1) << "1/2/05" << 2105;
        QTest::newRow("2095: 06") << QDate(2095, 6, 1) << "1/2/06" << 2006;
        QTest::newRow("2095: 95") << QDate(2095, 6, 1) << "1/2/95" << 2095;
        QTest::newRow("2005: 99") << QDate(2005, 6, 1) << "1/2/99" << 1999;
        QTest::newRow("2005: 15") << QDate(2005, 6, 1) << "1/2/15" << 2015;
        QTest::newRow("2005: 16") << QDate(2005, 6, 1) << "1/2/16" << 1916;
        QTest::newRow("2000: 00") << QDate(2000, 1, 1) << "1/2/00" << 2000;
        QTest::newRow("1999: 09") << QDate(1999, 12, 31) << "1/2/09" << 2009;
        QTest::newRow("1999: 10") << QDate(1999, 12, 31) << "1/2/10" << 1910;
        // Four digits alone do not protect a year: 0005 is handled like "05" and moved into the
        // window, while 2005 in the next row is kept as written.
        QTest::newRow("year first, 2095") << QDate(2095, 6, 1) << "0005-02-01" << 2105;
        QTest::newRow("four digits stay") << QDate(2095, 6, 1) << "1/2/2005" << 2005;
    }

    void twoDigitYearPivot()
    {
        QFETCH(QDate, today);
        QFETCH(QString, text);
        QFETCH(int, year);
        const DateTime value = DateUtils::fromFreeText(text, today);
        QVERIFY(value.isValid());
        QCOMPARE(value.year(), year);
        QCOMPARE(value.month(), 2);
        QCOMPARE(value.day(), 1);
    }

    // Under a German locale the English names are still read, and the
    // locale's own names besides. One process reads the whole table.
    void freeTextUnderGermanLocale()
    {
        // The second text of a pair is the line the child prints: year, month and day without
        // padding. "Mai" and "Dez." are German names, while "March" and "Oct" differ from the
        // German ones and show that the English names are still tried.
        const QVector<QPair<QString, QString>> rows {
                {QStringLiteral("5. März 2010"), QStringLiteral("2010 3 5")},
                {QStringLiteral("3. Mai 2010"), QStringLiteral("2010 5 3")},
                {QStringLiteral("24. Dez. 2010"), QStringLiteral("2010 12 24")},
                {QStringLiteral("March 5, 2010"), QStringLiteral("2010 3 5")},
                {QStringLiteral("5 Oct 2010"), QStringLiteral("2010 10 5")},
                {QStringLiteral("05/03/10"), QStringLiteral("2010 3 5")},
        };
        QStringList texts;
        for (const auto &row : rows)
            texts.append(row.first);
        ScopedEnvironment environment;
        // Set before the child starts, because it takes its system locale from the environment it
        // inherits. This process cannot stand in for it, as initTestCase() has made the C locale
        // its default.
        environment.set("LC_ALL", "de_DE.UTF-8");
        environment.set("LANG", "de_DE.UTF-8");
        environment.set(dateUtilsTextVariable, texts.join(QLatin1Char('\n')).toUtf8());
        QByteArray output;
        // The 0 is the value that the child function returns after printing its lines.
        QCOMPARE(TestRegistry::runChild(QStringLiteral("readDatesUnderTheSystemLocale"), nullptr,
                                        &output),
                 0);
        const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
        // Must come before the loop: it ends the test if the counts differ, which keeps
        // lines.at(i) within range.
        QCOMPARE(lines.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(lines.at(i) == rows.at(i).second,
                     qPrintable(rows.at(i).first + QStringLiteral(" gave ") + lines.at(i)));
    }

    void yyyymmdd_data()
    {
        // The function under test takes no day as an argument, so the expected texts are put
        // together from the current year.
        const QString year = QString::number(QDate::currentDate().year());
        const bool leapYear = QDate::isLeapYear(QDate::currentDate().year());
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full date") << "5 March 2010"
                                   << "2010-03-05";
        QTest::newRow("no year") << "5 March" << year + "-03-05";
        QTest::newRow("no day") << "March 2010"
                                << "";
        // A year before 1900 is not kept; the current year takes its place, while month and day
        // stay.
        QTest::newRow("before 1900") << "31/12/1899" << year + "-12-31";
        // Moving 29 February to the current year works in a leap year. In other years that day
        // does not exist, and the result is empty, not 28 February or 1 March.
        QTest::newRow("leap day moved to this year")
                << "29/02/1896" << (leapYear ? year + "-02-29" : QString());
        QTest::newRow("nonsense") << "nothing here"
                                  << "";
    }

    void yyyymmdd()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DateUtils::freeTextToYYYYMMDDString(text), expected);
    }

    void yyyymmddKeepsYearsInRange()
    {
        // Year 950 lies between the given limits of 900 and 1000 and is kept, padded to four
        // digits. Year 850 lies below them and is replaced by the last argument, 2000.
        QCOMPARE(DateUtils::YYYYMMDDString(DateTime(950, 1, 2), 900, 1000, 2000),
                 QStringLiteral("0950-01-02"));
        QCOMPARE(DateUtils::YYYYMMDDString(DateTime(850, 1, 2), 900, 1000, 2000),
                 QStringLiteral("2000-01-02"));
    }
};

CORVANTA_TEST_CLASS(DateUtilsTest)
#include "tst_DateUtils.moc"
