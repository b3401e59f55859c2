/*
 * Exercises file logging, code location formatting, log discovery and pruning, the stream writer
 * and the message handler list against real files in temporary directories. A typical test sends
 * statements through a log, then reads the file back and compares its text, so the exact spacing
 * and newlines are part of what is checked. Where dates matter, a log subclass takes its time from
 * the test, which makes file names and rotation predictable. Output to standard error and
 * installation of the Qt message handler run in child processes, started by registered name, whose
 * standard error the parent inspects.
 */
#include "common/TestRegistry.h"

#include "libCorvanta/WallClockTimer.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/log/LogMessageProcessor.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// A file log whose clock the test sets, to cross UTC midnight at will.
class ClockedFileDebugLog : public FileDebugLog
{
public:
    using FileDebugLog::FileDebugLog;
    // Set this before the first statement, as file names are built from its date. It has no lock
    // of its own, so the tests with several threads set it before starting them and then leave it
    // alone.
    QDateTime now;

protected:
    QDateTime currentLogDate() const override { return now; }
};

// A file that cannot be opened reads as empty, so a missing log shows up as a failed content
// comparison in the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// Runs in a child process; the return value is the exit code that the parent compares with 0. The
// default CodeLocation is what puts "Unknown" in the header, which standardErrorPath() looks for.
int logToStandardError()
{
    FileDebugLog log(QStringLiteral("stderr"));
    log.log(DebugLog::Standard) << log.logHeader(CodeLocation()) << "to standard error";
    return 0;
}

// Qt has one message handler per process and QtTest installs its own, so the replacement happens
// in a child.
int installMessageHandler()
{
    LogMessageProcessor::install();
    qWarning("routed %d", 42);
    return 0;
}

// A scoped enum does not convert to int by itself, so logging one needs support from the writer,
// which is expected to print the value: "3".
enum class Colour { Red = 3 };

// Handlers are plain functions and cannot carry state, so the results go through these globals. A
// test must reset the count before using it.
int handlerCalls = 0;
QByteArray lastHandledMessage;

void countingHandler(QtMsgType, const char *message)
{
    ++handlerCalls;
    lastHandledMessage = message;
}

// Matches the start of a header, such as "-- 2018-03-05 09:41:07.000 ". Only the shape is checked,
// not the time itself.
const char headPattern[] = "-- \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} ";

} // namespace

// runChild() is given these names as strings, so a rename here must be repeated in the tests that
// call it.
CORVANTA_TEST_CHILD(logToStandardError, logToStandardError)
CORVANTA_TEST_CHILD(installMessageHandler, installMessageHandler)

class DebugLogTest : public QObject
{
    Q_OBJECT

private slots:
    // A statement begins with a newline and puts a space after each item, so the file starts with
    // an empty line and ends in a space rather than a newline.
    void statementsAreLinesStartedByTheirNewline()
    {
        QTemporaryDir dir;
        ClockedFileDebugLog log(dir.filePath(QStringLiteral("log")));
        log.now = QDateTime(QDate(2018, 3, 5), QTime(9, 41, 7), Qt::UTC);
        log.log(DebugLog::Standard) << log.logHeader(CodeLocation("void Sync::run()", "/x/src/a.cpp", 3)) << "A" << 1;
        log.log(DebugLog::Standard) << log.logHeader(CodeLocation("void Sync::run()", "/x/src/a.cpp", 4)) << "B";

        QCOMPARE(log.logFilePathWithSuffix(), dir.filePath(QStringLiteral("log-2018-03-05.txt")));
        // The log still has the file open here, so this read also depends on finished statements
        // having reached the disk without close().
        const QString text = QString::fromUtf8(readAll(log.logFilePathWithSuffix()));
        // The one arg() call fills both places marked %1.
        const QRegularExpression expected(QStringLiteral("^\\n%1Sync::run: A 1 \\n%1Sync::run: B $").arg(QLatin1String(headPattern)));
        QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    }

    void processWideLogWritesThroughTheMacros()
    {
        QTemporaryDir dir;
        FileDebugLog *log = applicationFileDebugLog();
        log->setLogFilePath(dir.filePath(QStringLiteral("log")));
        log->setLogLevel(DebugLog::Standard);

        // Booleans come out as 1 and 0. The bytes c3 bc are UTF-8 for ü, so a QByteArray is
        // expected to be taken as UTF-8.
        LOG << "hello" << 42 << true << false << QStringLiteral("Grüße") << QByteArray("b\xc3\xbc");
        LOG_VERBOSE << "filtered";
        log->setLogLevel(DebugLog::Verbose);
        // Floating-point items carry six significant digits, so a third becomes 0.333333.
        LOG_VERBOSE << "detail" << 2.5 << 1.0 / 3.0 << Colour::Red << 'c';
        {
            // The inner scope destroys the timer before the level and path change. Silent or not,
            // update() is expected to log, and the line count below leaves room for exactly one
            // line from the timer.
            WallClockTimer timer(QStringLiteral("finishImport"));
            timer.setSilent(true);
            timer.update(QStringLiteral("step one"));
        }
        log->setLogLevel(DebugLog::Standard);
        // This log runs on its own clock, so the dated file is searched for instead of named.
        const QString path = FileDebugLog::mostRecentLogPath(dir.filePath(QStringLiteral("log")));
        log->setLogFilePath(QString()); // release the file

        const QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
        // Three statements plus the empty piece before the first newline; the filtered statement
        // would make it five.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QString());
        const QString head = QLatin1String(headPattern);
        QVERIFY2(QRegularExpression(QStringLiteral("^%1DebugLogTest::processWideLogWritesThroughTheMacros: hello 42 1 0 Grüße bü $").arg(head))
                     .match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
        QVERIFY2(QRegularExpression(QStringLiteral("^%1DebugLogTest::processWideLogWritesThroughTheMacros: detail 2.5 0.333333 3 c $").arg(head))
                     .match(lines.at(2)).hasMatch(), qPrintable(lines.at(2)));
        // The utility layer's messages reach the same log.
        QVERIFY2(lines.at(3).contains(QStringLiteral("Unknown: finishImport: step one")), qPrintable(lines.at(3)));
    }

    // Another thread logs without pause while the path changes: whatever is
    // logged after the change lands in the new file.
    void newPathTakesEffectWhileAnotherThreadLogs()
    {
        QTemporaryDir dir;
        ClockedFileDebugLog log(dir.filePath(QStringLiteral("start")));
        log.now = QDateTime(QDate(2018, 3, 5), QTime(9, 41, 7), Qt::UTC);
        std::atomic<bool> stop {false};
        // The lambda refers to the log and the flag, so the thread must be joined before either
        // goes out of scope.
        std::thread writer([&] {
            while (!stop.load())
                log.log(DebugLog::Standard) << "background";
        });
        // Failures are counted and checked after join(). A QVERIFY inside the loop would return
        // with the thread still joinable, and destroying a joinable std::thread terminates the
        // program.
        int misplaced = 0;
        for (int i = 0; i < 1000; ++i) {
            const QString base = dir.filePath(QStringLiteral("log%1").arg(i));
            log.setLogFilePath(base);
            log.log(DebugLog::Standard) << QStringLiteral("marker%1").arg(i);
            log.close();
            // Background lines may surround the marker, so it is searched for anywhere in the
            // file. The space after the number keeps "marker1 " from matching "marker10 ".
            if (!readAll(base + QStringLiteral("-2018-03-05.txt"))
                         .contains(QStringLiteral("marker%1 ").arg(i).toUtf8()))
                ++misplaced;
        }
        stop = true;
        writer.join();
        QCOMPARE(misplaced, 0);
    }

    // Statements of several items from several threads at once: every line
    // holds one statement's items, in order, and none is lost.
    void concurrentStatementsStayWholeLines()
    {
        QTemporaryDir dir;
        ClockedFileDebugLog log(dir.filePath(QStringLiteral("log")));
        log.now = QDateTime(QDate(2018, 3, 5), QTime(9, 41, 7), Qt::UTC);
        const int threadCount = 4;
        // Being a constant, this can be read in the lambda below without a capture.
        const int statements = 2000;
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            // The thread number is captured by value because the loop variable changes while the
            // threads run.
            threads.emplace_back([&log, t] {
                for (int i = 0; i < statements; ++i)
                    log.log(DebugLog::Standard) << "Moved" << t << "of" << i << QStringLiteral("backups");
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        log.close();

        const QStringList lines = QString::fromUtf8(readAll(log.logFilePathWithSuffix())).split(QLatin1Char('\n'));
        // 4 threads times 2000 statements, plus the empty first piece: 8001.
        QCOMPARE(lines.size(), threadCount * statements + 1);
        QCOMPARE(lines.first(), QString());
        // A single digit is enough for thread numbers 0 to 3; more than ten threads would need a
        // wider pattern.
        const QRegularExpression line(QStringLiteral("^Moved (\\d) of (\\d+) backups $"));
        // Holds the statement number expected next from each thread. Threads may interleave
        // freely: "2 of 0", "0 of 0", "2 of 1" passes, while "2 of 0", "2 of 2" fails because
        // next[2] is 1.
        std::vector<int> next(threadCount, 0);
        for (int n = 1; n < lines.size(); ++n) {
            const QRegularExpressionMatch match = line.match(lines.at(n));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(n)));
            const int t = match.captured(1).toInt();
            QVERIFY(t < threadCount);
            // Each thread's statements come in the order it made them.
            QCOMPARE(match.captured(2).toInt(), next[t]++);
        }
    }

    void filteredStatementWritesNothing()
    {
        QTemporaryDir dir;
        ClockedFileDebugLog log(dir.filePath(QStringLiteral("log")));
        log.now = QDateTime::currentDateTimeUtc();
        // Kept in a variable so that its state can be queried; it lives until the test ends, so
        // the later statements run beside an inactive writer.
        ThreadSafeTextStreamWriter writer = log.log(DebugLog::Verbose);
        QVERIFY(!writer.isActive());
        writer << "never" << 1;
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // not even opened

        log.log(DebugLog::Standard) << "x";
        const qint64 size = QFileInfo(log.logFilePathWithSuffix()).size();
        log.log(DebugLog::Verbose) << "never";
        QCOMPARE(QFileInfo(log.logFilePathWithSuffix()).size(), size);
    }

    // Rotation is noticed by the next statement, not by a timer. The new file opens with a line
    // giving the application version, followed by the statement that caused the rotation; the very
    // first file gets no such line.
    void rotatesAtTheFirstStatementAfterUtcMidnight()
    {
        QTemporaryDir dir;
        QCoreApplication::setApplicationVersion(QStringLiteral("1.19.8"));
        ClockedFileDebugLog log(dir.filePath(QStringLiteral("log")));
        log.now = QDateTime(QDate(2018, 3, 5), QTime(23, 59, 59), Qt::UTC);
        log.log(DebugLog::Standard) << "before";
        log.now = QDateTime(QDate(2018, 3, 6), QTime(0, 0, 1), Qt::UTC);
        log.log(DebugLog::Standard) << "after";

        QCOMPARE(readAll(dir.filePath(QStringLiteral("log-2018-03-05.txt"))), QByteArray("\nbefore "));
        const QString newDay = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("log-2018-03-06.txt"))));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\n%1Unknown: rotated log\\. app version 1\\.19\\.8\\nafter $").arg(QLatin1String(headPattern)))
                     .match(newDay).hasMatch(), qPrintable(newDay));

        // The date is the UTC one, whatever the local zone says.
        log.now = QDateTime(QDate(2018, 3, 7), QTime(1, 0), Qt::OffsetFromUTC, 2 * 3600);
        // 01:00 on the 7th at two hours ahead of UTC is 23:00 on the 6th, so no file for the 7th
        // may appear.
        log.log(DebugLog::Standard) << "still the sixth in UTC";
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("log-2018-03-07.txt"))));
    }

    void standardErrorPath()
    {
        QByteArray standardError;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("logToStandardError"), &standardError), 0);
        QVERIFY2(standardError.contains("Unknown: to standard error "), standardError.constData());

        // Only the exact word means standard error.
        QTemporaryDir dir;
        // The log path below is relative, so the file lands in the current directory, which is
        // moved to the temporary one first.
        QVERIFY(QDir::setCurrent(dir.path()));
        FileDebugLog log(QStringLiteral("Stderr"));
        log.log(DebugLog::Standard) << "to a file";
        QVERIFY(QFile::exists(log.logFilePathWithSuffix()));
        QVERIFY(log.logFilePathWithSuffix().startsWith(QStringLiteral("Stderr-")));
        log.close();
        // Leaves the temporary directory before it is removed; Windows refuses to delete a
        // directory that is some process's current one.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
    }

    void codeLocationFormats_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        const QByteArray function("static QDateTime DateUtils::fromISO8601(const QString &)");
        // The path is cut after the last "/src/", not the first, which leaves
        // "shared/DateUtils.cpp".
        QTest::newRow("full") << function << QByteArray("/home/dev/src/x/src/shared/DateUtils.cpp") << 0
                              << "DateUtils::fromISO8601 (shared/DateUtils.cpp:12)";
        QTest::newRow("full without src") << function << QByteArray("/home/dev/lib/DateUtils.cpp") << 0
                                          << "DateUtils::fromISO8601 (/home/dev/lib/DateUtils.cpp:12)";
        QTest::newRow("method name") << function << QByteArray("/a/src/b.cpp") << 1 << "DateUtils::fromISO8601";
        // This format shortens the path at backslashes only; the next row shows a path with
        // forward slashes kept whole.
        QTest::newRow("file and line") << function << QByteArray("C:\\src\\b.cpp") << 2 << "b.cpp:12";
        QTest::newRow("file and line, no backslash") << function << QByteArray("/a/b.cpp") << 2 << "/a/b.cpp:12";
        QTest::newRow("unknown format") << function << QByteArray("/a/b.cpp") << 7 << QString();
        for (int format = 0; format < 3; ++format)
            QTest::addRow("no file, format %d", format) << function << QByteArray() << format << "Unknown";
    }

    void codeLocationFormats()
    {
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, file);
        QFETCH(int, format);
        QFETCH(QString, expected);
        // constData() of a null QByteArray points to an empty string, so the null pointer of the
        // "no file" rows has to be passed explicitly.
        const CodeLocation location(function.constData(), file.isNull() ? nullptr : file.constData(), 12);
        QCOMPARE(location.toString(static_cast<CodeLocation::StringFormat>(format)), expected);
    }

    // The name is what stands between the opening parenthesis and the whitespace before it. That
    // is why a pointer sign written against the name stays, and why a signature starting with a
    // parenthesis gives an empty name.
    void extractMethodName_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("name");
        QTest::newRow("static method") << "static QDateTime DateUtils::fromISO8601(const QString &)" << "DateUtils::fromISO8601";
        QTest::newRow("pointer sign kept") << "DebugLog *applicationDebugLog()" << "*applicationDebugLog";
        QTest::newRow("no return type") << "main(int, char **)" << "main";
        QTest::newRow("no parenthesis") << "someName" << "someName";
        QTest::newRow("starts with parenthesis") << "(anonymous)" << "";
        QTest::newRow("tab before name") << "void\tTask::run()" << "Task::run";
    }

    void extractMethodName()
    {
        QFETCH(QString, signature);
        QFETCH(QString, name);
        QCOMPARE(CodeLocation::extractMethodName(signature), name);
    }

    void findingAndPruningLogs()
    {
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("log"));
        const QStringList dated{"log-2018-01-02.txt", "log-2018-01-10.txt", "log-2018-02-01.txt",
                                "log-2018-03-05.txt", "log-2019-01-01.txt"};
        for (const QString &name : dated)
            touch(dir.filePath(name));
        touch(dir.filePath(QStringLiteral("log.txt")));
        touch(dir.filePath(QStringLiteral("log-notes.txt")));
        touch(dir.filePath(QStringLiteral("other.txt")));
        touch(dir.filePath(QStringLiteral("log-2018-01-01.log")));

        // Undated names come first, then dated ones from oldest to newest. Plain name order would
        // differ, putting "log-2018-01-02.txt" before "log-notes.txt". Files with another base
        // name or extension are not found.
        QStringList expected{dir.filePath(QStringLiteral("log-notes.txt")), dir.filePath(QStringLiteral("log.txt"))};
        for (const QString &name : dated)
            expected.append(dir.filePath(name));
        QCOMPARE(FileDebugLog::findLogs(logPath), expected);
        QCOMPARE(FileDebugLog::mostRecentLogPath(logPath), dir.filePath(QStringLiteral("log-2019-01-01.txt")));

        // The 3 counts dated logs only: of five, the two from January 2018 go. Undated files are
        // neither counted nor deleted.
        QVERIFY(FileDebugLog::removeOldLogs(logPath, 3));
        // The parentheses around the list stop the macro from splitting it at its commas.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"log-2018-01-01.log", "log-2018-02-01.txt", "log-2018-03-05.txt",
                              "log-2019-01-01.txt", "log-notes.txt", "log.txt", "other.txt"}));
        // Nothing more to delete.
        QVERIFY(FileDebugLog::removeOldLogs(logPath, 3));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 7);

        QTemporaryDir empty;
        QVERIFY(FileDebugLog::mostRecentLogPath(empty.filePath(QStringLiteral("log"))).isNull());
    }

    void writerItemKinds()
    {
        QTemporaryDir dir;
        ClockedFileDebugLog log(dir.filePath(QStringLiteral("log")));
        log.now = QDateTime::currentDateTimeUtc();
        int object = 0;
        const QFlags<QFileDevice::Permission> flags(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The lone byte e9 is not valid UTF-8, so this checks that a plain character string is
        // read as Latin-1. The flags print as a decimal number: 0x4000 + 0x2000 = 24576.
        log.log(DebugLog::Standard) << "Latin-1 \xe9" << 'x' << static_cast<unsigned short>(7) << -3L << 123456789012LL
                                    << 12345678.9 << flags << &object;
        log.close();
        const QString text = QString::fromUtf8(readAll(log.logFilePathWithSuffix()));
        // Pointers are expected as 0x and lower-case hexadecimal digits without padding.
        const QString address = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(&object), 16);
        QCOMPARE(text, QStringLiteral("\nLatin-1 é x 7 -3 123456789012 1.23457e+07 24576 %1 ").arg(address));
    }

    void messageHandlerChain()
    {
        LogMessageProcessor *processor = LogMessageProcessor::instance();
        QVERIFY(processor->handlers().first() == &LogMessageProcessor::standardHandler);
        handlerCalls = 0;
        processor->addHandler(countingHandler);
        // Adding the same handler again is not ignored: one message then calls it twice.
        processor->addHandler(countingHandler);
        LogMessageProcessor::masterHandler(QtCriticalMsg, "twice");
        QCOMPARE(handlerCalls, 2);
        QCOMPARE(lastHandledMessage, QByteArray("twice"));
        // A single removal drops both entries, so the count stays at 2 after the next message.
        processor->removeHandler(countingHandler);
        LogMessageProcessor::masterHandler(QtDebugMsg, "gone");
        QCOMPARE(handlerCalls, 2);

        QByteArray standardError;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("installMessageHandler"), &standardError), 0);
        // Here the newline ends the message, whereas in the log files it starts the statement.
        QVERIFY2(standardError.contains("routed 42\n"), standardError.constData());
    }
};

// The .moc include has to follow the class, since Q_OBJECT is used in a source file and the
// generated code needs the full definition.
CORVANTA_TEST_CLASS(DebugLogTest)
#include "tst_DebugLog.moc"
