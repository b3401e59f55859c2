/*
 * Feeds a profiler made-up samples and short sleeps, then checks what it stores and how it reports
 * it. Samples are kept per operation name in a ring whose positions getSamples() shows unsorted.
 * The CSV report turns elapsed nanoseconds into milliseconds, with one line per operation. Except
 * for the global one, each test uses its own Profiler, so samples do not mix.
 */
#include "common/TestRegistry.h"

#include "shared/diagnostics/Profiler.h"
#include "shared/text/CsvWriter.h"

#include <QThread>
#include <QtTest>

class ProfilerTest : public QObject
{
    Q_OBJECT

private:
    static Profiler::Sample sample(qint64 start, qint64 elapsed) { return {start, elapsed}; }

    static QList<qint64> starts(const QVector<Profiler::Sample> &samples)
    {
        QList<qint64> result;
        for (const Profiler::Sample &s : samples)
            result.append(s.start);
        return result;
    }

    static const char *header()
    {
        // There is no line break at the end: an empty report is exactly this text, and each row
        // brings its own leading break.
        return "Operation,Sample Count,50th Percentile,95th Percentile,99th Percentile,"
               "Standard Deviation";
    }

private slots:
    void ringKeepsNewestSamples()
    {
        Profiler profiler;
        profiler.setMaxSamplesPerOperation(3);
        for (qint64 i = 1; i <= 4; ++i)
            profiler.addSample(QStringLiteral("op"), sample(i, 0));
        // a, b, c, d leave d, b, c.
        QCOMPARE(starts(profiler.getSamples(QStringLiteral("op"))), (QList<qint64> {4, 2, 3}));

        // A lower maximum keeps what is stored and cycles the first positions.
        profiler.setMaxSamplesPerOperation(2);
        // The next position is 1, so 5 replaces 2 there. Position 2 is then past the new maximum,
        // so 6 wraps to position 0 and replaces 4, while 3 stays out of reach.
        profiler.addSample(QStringLiteral("op"), sample(5, 0));
        profiler.addSample(QStringLiteral("op"), sample(6, 0));
        QCOMPARE(starts(profiler.getSamples(QStringLiteral("op"))), (QList<qint64> {6, 5, 3}));
    }

    void freshProfilerIsEmpty()
    {
        Profiler profiler;
        QVERIFY(profiler.getSamples(QStringLiteral("never")).isEmpty());
        // Asking for the samples of an unknown name must not register it as an operation.
        QVERIFY(profiler.operations().isEmpty());
        QCOMPARE(profiler.csvStats(), QByteArray(header()));
    }

    void csvReport()
    {
        Profiler profiler;
        profiler.addSample(QStringLiteral("single"), sample(0, 1234567));
        // The expected percentiles are samples, not averages of two: of 1 to 10 ms the 50th is
        // 6.00, not 5.50, and the 95th and 99th are both 10.00.
        for (qint64 ms = 1; ms <= 10; ++ms)
            profiler.addSample(QStringLiteral("ten, with comma"), sample(0, ms * 1000000));
        // Added last but expected first, as the rows are ordered by name.
        profiler.addSample(QStringLiteral("a-first"), sample(0, 2000000));

        CsvWriter writer;
        profiler.writeCsv(&writer);
        // Standard deviation of 1..10 ms: sqrt(8.25) ms = 2872281 ns.
        const QString expected = QLatin1String(header())
                + QStringLiteral("\na-first,1,2.00,2.00,2.00,0.00"
                                 "\nsingle,1,1.23,1.23,1.23,0.00"
                                 "\n\"ten, with comma\",10,6.00,10.00,10.00,2.87");
        // The deviation divides by the count: 82.5 / 10 gives 2.87, where dividing by 9 would give
        // 3.03. The name with a comma has to be quoted to stay one field.
        QCOMPARE(writer.output(), expected);
        QCOMPARE(profiler.csvStats(), expected.toUtf8());
        QCOMPARE(profiler.operations().size(), 3);
    }

    void timedSamples()
    {
        Profiler profiler;
        {
            // The sample ends with this block, so the sleep has to be inside it.
            Profiler::ScopedSample scoped(&profiler, QStringLiteral("scoped"));
            QThread::msleep(20);
        }
        const Profiler::Token token = profiler.start(QStringLiteral("token"));
        QThread::msleep(5);
        profiler.end(token);

        const QVector<Profiler::Sample> scoped = profiler.getSamples(QStringLiteral("scoped"));
        QCOMPARE(scoped.size(), 1);
        // Only a lower bound is checked, since a sleep may last longer than asked.
        QVERIFY(scoped.first().elapsed >= 20 * 1000000);
        // Starts are whole milliseconds, although they are given in nanoseconds.
        QCOMPARE(scoped.first().start % 1000000, qint64(0));
        const QVector<Profiler::Sample> timed = profiler.getSamples(QStringLiteral("token"));
        QCOMPARE(timed.size(), 1);
        QVERIFY(timed.first().elapsed >= 5 * 1000000);
        QVERIFY(timed.first().start >= scoped.first().start + 20 * 1000000);
    }

    void globalProfiler()
    {
        QVERIFY(Profiler::global());
        QCOMPARE(Profiler::global(), Profiler::global());
    }
};

CORVANTA_TEST_CLASS(ProfilerTest)
#include "tst_Profiler.moc"
