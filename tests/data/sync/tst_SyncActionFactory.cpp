/*
 * Checks what DefaultSyncActionFactory hands out: one files proxy per group, shared with that
 * group's files processor, and no action for steps that have none. The proxies depend on the
 * parameters, so the first test asks once before setParameters() and again after it. Scripted
 * helpers stand in for the error handler and the groups.
 */
#include "common/TestRegistry.h"

#include "data/sync/DefaultSyncActionFactory.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/FilesSyncProcessorPerGroup.h"
#include "data/sync/ScriptedSync.h"
#include "data/sync/SyncQueue.h"
#include "remote/RemoteFilesProxy.h"

#include <QtTest>

class SyncActionFactoryTest : public QObject
{
    Q_OBJECT

private slots:
    void eachGroupKeepsOneFilesProxy()
    {
        ScriptedErrorHandler errors;
        ListedGroups groups;
        DefaultSyncActionFactory factory;
        // Without parameters there is no processor to take a proxy from, and the answer is null.
        QVERIFY(!factory.remoteFilesProxy(QStringLiteral("A")));

        auto processors = QSharedPointer<FilesSyncProcessorPerGroup>::create(&errors, &groups);
        factory.setParameters({}, nullptr, &groups, nullptr, processors, nullptr, nullptr, {},
                              nullptr, &errors, nullptr);
        RemoteFilesProxy *first = factory.remoteFilesProxy(QStringLiteral("A"));
        QVERIFY(first);
        // The factory returns the very proxy that the group's processor holds, so both work on the
        // same object.
        QCOMPARE(factory.filesSyncProcessorForGroup(QStringLiteral("A"))->remoteFilesProxy().data(),
                 first);
        RemoteFilesProxy *other = factory.remoteFilesProxy(QStringLiteral("B"));
        QVERIFY(other && other != first);

        // A later run of the same store asks again: the same proxies.
        QCOMPARE(factory.remoteFilesProxy(QStringLiteral("A")), first);
        QCOMPARE(factory.remoteFilesProxy(QStringLiteral("B")), other);
        QCOMPARE(factory.filesSyncProcessorForGroup(QStringLiteral("A")),
                 processors->filesSyncProcessorForGroup(QStringLiteral("A")));
    }

    void stepsWithoutActionGetNone_data()
    {
        QTest::addColumn<int>("step");
        // RemoveFolders is a named step, yet no action exists for it; 26 and -1 are numbers cast
        // to the enum that name no step.
        QTest::newRow("RemoveFolders") << int(SynchronizeJob::RemoveFolders);
        QTest::newRow("no step") << 26;
        QTest::newRow("negative") << -1;
    }

    void stepsWithoutActionGetNone()
    {
        QFETCH(int, step);
        ScriptedErrorHandler errors;
        // The queue has a factory of its own and is not started; it serves as the argument that
        // createSyncAction() asks for.
        SyncQueue queue(QSharedPointer<SyncActionFactory>(new DefaultSyncActionFactory), &errors,
                        {}, {});
        DefaultSyncActionFactory factory;
        QVERIFY(!factory.createSyncAction(SynchronizeJob::Action(step), &queue,
                                          QStringLiteral("A")));
    }
};

CORVANTA_TEST_CLASS(SyncActionFactoryTest)
#include "tst_SyncActionFactory.moc"
