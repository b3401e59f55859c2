/*
 * Checks how the file steps of a sync are put together, without running them.
 * FilesSyncProcessorPerGroup hands out one processor per group name, and DefaultSyncActionFactory
 * builds the steps over that processor and a files proxy of the same group. Both are kept between
 * calls, because the lists one step fills are read by a later one.
 */
#include "common/TestRegistry.h"
#include "remote/FileSyncFixture.h"
#include "remote/RecordingSyncDriver.h"

#include "data/sync/DefaultSyncActionFactory.h"
#include "data/sync/DownloadFilesSyncAction.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/FilesSyncProcessorPerGroup.h"
#include "data/sync/GetAddedFilesSinceSyncAction.h"
#include "data/sync/GetDeletedFilesSinceSyncAction.h"
#include "data/sync/PrepareFileSyncQueueSyncAction.h"
#include "data/sync/UnlinkFilesSyncAction.h"
#include "data/sync/UploadFilesSyncAction.h"

#include <QtTest>

// The file steps as the sync queue gets them: one processor and one files
// proxy per group, kept from one sync to the next.
class FileStepsFactoryTest : public QObject
{
    Q_OBJECT

private slots:
    // Asking twice for a name gives the same object, while the empty name has a processor of its
    // own.
    void processorsArePerGroupAndKept()
    {
        RecordingErrorHandler errors;
        FilesSyncProcessorPerGroup processors(&errors, nullptr);
        const QSharedPointer<FilesSyncProcessor> lab
                = processors.filesSyncProcessorForGroup(QStringLiteral("group-lab"));
        QVERIFY(lab);
        QCOMPARE(processors.filesSyncProcessorForGroup(QStringLiteral("group-lab")), lab);
        QVERIFY(processors.filesSyncProcessorForGroup(QString()) != lab);
        // The lists outlive the step that filled them.
        RemoteFile file;
        file.hash = QStringLiteral("h1");
        lab->appendFileToList(FilesSyncProcessor::UploadList, file);
        // Fetched again by name on purpose: the entry is visible through a second lookup, not just
        // through the pointer already held.
        QCOMPARE(processors.filesSyncProcessorForGroup(QStringLiteral("group-lab"))
                         ->filesToUpload()
                         .size(),
                 1);
    }

    void everyFileStepIsBuiltOverTheGroupsProxy()
    {
        CollectionsFixture collections;
        FixtureGroups groups(&collections);
        RecordingErrorHandler errors;
        DocumentUuids uuids;
        QSharedPointer<FilesSyncProcessorPerGroup> processors(
                new FilesSyncProcessorPerGroup(&errors, &groups));
        DefaultSyncActionFactory factory;
        // The steps are built and never run here, so the token mapper and several other
        // collaborators can be null. The processors, groups, uuids, store and error handler are
        // real.
        factory.setParameters(SyncTokenMapper::Pointer(), nullptr, &groups, nullptr, processors,
                              &uuids, collections.store.store.data(), {}, nullptr, &errors,
                              nullptr);
        RecordingSyncDriver driver;
        const QString group = QStringLiteral("group-lab");

        QVERIFY(qobject_cast<PrepareFileSyncQueueSyncAction *>(
                factory.createSyncAction(SynchronizeJob::PrepareFiles, &driver, group)));
        QVERIFY(qobject_cast<GetDeletedFilesSinceSyncAction *>(
                factory.createSyncAction(SynchronizeJob::GetFilesDeletedSince, &driver, group)));
        QVERIFY(qobject_cast<GetAddedFilesSinceSyncAction *>(
                factory.createSyncAction(SynchronizeJob::GetFilesAddedSince, &driver, group)));
        // Fetched between the steps, so the comparison below also shows that building further
        // steps does not replace it.
        RemoteFilesProxy *proxy = factory.remoteFilesProxy(group);
        QVERIFY(proxy);
        QVERIFY(qobject_cast<DownloadFilesSyncAction *>(
                factory.createSyncAction(SynchronizeJob::DownloadFiles, &driver, group)));
        QVERIFY(qobject_cast<UploadFilesSyncAction *>(
                factory.createSyncAction(SynchronizeJob::UploadFiles, &driver, group)));
        SyncAction *unlink = factory.createSyncAction(SynchronizeJob::UnlinkFiles, &driver, group);
        QVERIFY(qobject_cast<UnlinkFilesSyncAction *>(unlink));
        // The driver is the parent, so Qt deletes the step along with it and the test frees
        // nothing.
        QCOMPARE(unlink->parent(), &driver);
        // One proxy per group, the same in the next sync; another group has
        // its own.
        QCOMPARE(factory.remoteFilesProxy(group), proxy);
        // The processor holds the same proxy, which ties both to one group.
        QCOMPARE(processors->filesSyncProcessorForGroup(group)->remoteFilesProxy().data(), proxy);
        QVERIFY(factory.remoteFilesProxy(QString()) != proxy);
    }

    // setParameters() is not called, so the factory has no processors. It answers with null, and a
    // caller has to allow for a file step that is missing.
    void withoutProcessorsTheFileStepsAreLeftOut()
    {
        DefaultSyncActionFactory factory;
        RecordingSyncDriver driver;
        QVERIFY(!factory.createSyncAction(SynchronizeJob::DownloadFiles, &driver, QString()));
        QVERIFY(!factory.createSyncAction(SynchronizeJob::PrepareFiles, &driver, QString()));
    }
};

CORVANTA_TEST_CLASS(FileStepsFactoryTest)

#include "tst_FileStepsFactory.moc"
