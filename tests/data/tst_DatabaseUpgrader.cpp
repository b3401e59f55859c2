/*
 * Checks how DatabaseUpgrader picks and runs its schema steps. The table of standard steps is
 * pinned by version number and, for a few versions, by function. The chain itself is driven with
 * recording steps that take the same version numbers but append them to a list instead of touching
 * a database. A range excludes its start version, includes its end version and runs in ascending
 * order. An exception thrown by a step leaves upgradeSchema and ends the run.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/DatabaseUpgradeMethods.h"
#include "data/DatabaseUpgrader.h"
#include "shared/sqlite/ExceptionSqlQuery.h"

#include <QtTest>

namespace {

// The standard versions, each with a step that records its version.
DatabaseUpgrader::UpgradeSteps recordingSteps(QList<int> *ran)
{
    DatabaseUpgrader::UpgradeSteps steps;
    const QList<int> versions = DatabaseUpgrader::standardSteps().keys();
    // The lambdas keep the bare pointer, so the list has to outlive the upgrader that runs them.
    for (const int version : versions)
        steps.insert(version, [ran, version](SqliteDatabase::Pointer) { ran->append(version); });
    return steps;
}

} // namespace

class DatabaseUpgraderTest : public QObject
{
    Q_OBJECT

private slots:
    void standardTable()
    {
        const DatabaseUpgrader::UpgradeSteps steps = DatabaseUpgrader::standardSteps();
        // Versions 5 to 87 are 83 numbers; less the 15 listed as missing below, that leaves 68.
        // Size, ends and gaps together fix the whole set of versions, so a new step changes these
        // numbers too.
        QCOMPARE(steps.size(), 68);
        QCOMPARE(steps.firstKey(), 5);
        QCOMPARE(steps.lastKey(), 87);
        for (const int missing : {9, 10, 15, 16, 17, 18, 30, 31, 47, 58, 59, 64, 72, 77, 78})
            QVERIFY2(!steps.contains(missing), qPrintable(QString::number(missing)));
        using Step = void (*)(SqliteDatabase::Pointer);
        // target() gives null unless the step holds a plain function of this type, so these
        // versions cannot become lambdas without changing the checks.
        QVERIFY(*steps.value(12).target<Step>() == *steps.value(24).target<Step>());
        QVERIFY(*steps.value(40).target<Step>() == &DatabaseUpgradeMethods::addIsOwnerToGroupTable);
        QVERIFY(*steps.value(86).target<Step>() == &DatabaseUpgradeMethods::addZoteroApiTables);
        QVERIFY(*steps.value(87).target<Step>() == &DatabaseUpgradeMethods::removeNameMarks);
    }

    void rangesRunTheirSteps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("expected");

        // 8 itself is excluded, and 9 and 10 have no step, which leaves 11 and 12.
        QTest::newRow("8 to 12") << 8 << 12 << QList<int> {11, 12};
        QTest::newRow("85 to 86") << 85 << 86 << QList<int> {86};
        QTest::newRow("86 to 86") << 86 << 86 << QList<int>();
        QTest::newRow("no step between") << 9 << 10 << QList<int>();
        QTest::newRow("backwards") << 50 << 40 << QList<int>();
        QTest::newRow("past the last") << 84 << 90 << QList<int> {85, 86, 87};
        QTest::newRow("all") << 0 << 87 << DatabaseUpgrader::standardSteps().keys();
    }

    void rangesRunTheirSteps()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, expected);
        QList<int> ran;
        DatabaseUpgrader upgrader(recordingSteps(&ran));
        // The recording steps ignore their argument, so a null database is enough.
        upgrader.upgradeSchema(SqliteDatabase::Pointer(), from, to);
        QCOMPARE(ran, expected);
    }

    void customStepsTakeTheirPlace()
    {
        QList<int> ran;
        DatabaseUpgrader upgrader(recordingSteps(&ran));
        QVERIFY(upgrader.addReplaceUpgradeStep(
                40, [&ran](SqliteDatabase::Pointer) { ran.append(-40); }));
        QVERIFY(upgrader.addReplaceUpgradeStep(
                47, [&ran](SqliteDatabase::Pointer) { ran.append(-47); }));
        // 40 replaces a standard step, while 47 and 30 fill gaps in the table; 30 lies below the
        // range run here and leaves no mark.
        QVERIFY(upgrader.addReplaceUpgradeStep(
                30, [&ran](SqliteDatabase::Pointer) { ran.append(-30); }));
        QVERIFY(upgrader.isCustomStep(40));
        QVERIFY(!upgrader.isCustomStep(41));

        upgrader.upgradeSchema(SqliteDatabase::Pointer(), 39, 48);
        QCOMPARE(ran, (QList<int> {-40, 41, 42, 43, 44, 45, 46, -47, 48}));

        // Version 0 and an empty function are refused, and neither leaves a custom step behind.
        QVERIFY(!upgrader.addReplaceUpgradeStep(0, [](SqliteDatabase::Pointer) {}));
        QVERIFY(!upgrader.addReplaceUpgradeStep(50, DatabaseUpgrader::UpgradeStep()));
        QVERIFY(!upgrader.isCustomStep(0));
        QVERIFY(!upgrader.isCustomStep(50));
    }

    void aThrowingStepEndsTheChain()
    {
        QList<int> ran;
        DatabaseUpgrader upgrader(recordingSteps(&ran));
        upgrader.addReplaceUpgradeStep(40, [](SqliteDatabase::Pointer) {
            ExceptionSqlQuery::Exception exception;
            exception.setError(QStringLiteral("step failed"));
            throw exception;
        });
        bool thrown = false;
        try {
            upgrader.upgradeSchema(SqliteDatabase::Pointer(), 38, 86);
        } catch (const ExceptionSqlQuery::Exception &exception) {
            thrown = exception.error() == QLatin1String("step failed");
        }
        QVERIFY(thrown);
        // 39 ran before the throwing 40; 41 to 86 were not reached.
        QCOMPARE(ran, QList<int> {39});
    }

    void unavailableStandardStepThrows()
    {
        LibraryTestDatabase library;
        DatabaseUpgrader upgrader;
        QVERIFY_EXCEPTION_THROWN(upgrader.upgradeSchema(library.db, 85, 86),
                                 ExceptionSqlQuery::Exception);
    }
};

CORVANTA_TEST_CLASS(DatabaseUpgraderTest)
#include "tst_DatabaseUpgrader.moc"
