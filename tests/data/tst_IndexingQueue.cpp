/*
 * Checks the queue that gathers what the search index has to catch up with. It listens to the data
 * store it is built on, collects document uuids and local file paths in sets, and emits
 * queueUpdated once per notification, however many items that brings. The entries stay until
 * clearQueue is called.
 */
#include "common/TestRegistry.h"

#include "data/DocumentFile.h"
#include "data/FakeDataStore.h"
#include "data/SimpleGroup.h"
#include "data/search/IndexingQueue.h"

#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

class IndexingQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Queued connections and signal spies can carry a list of groups only if its type is
        // registered.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void aNewGroupQueuesEachDocumentWithOneSignal()
    {
        FakeDataStore store;
        IndexingQueue queue(&store, nullptr);
        QSignalSpy updated(&queue, &IndexingQueue::queueUpdated);
        SimpleGroup group;
        QSet<QString> uuids;
        for (int i = 0; i < 100; ++i) {
            const Document::Pointer document = Document::create();
            uuids.insert(document->fieldValue<QString>(DocumentEnums::UuidField));
            group.addDocument(document);
        }
        // The group is filled before the store hears of it, so all 100 documents arrive with this
        // one call and must give one signal, not 100.
        store.addGroups({&group});
        QCOMPARE(updated.count(), 1);
        QCOMPARE(queue.changedDocumentIds(), uuids);
        QVERIFY(queue.removedDocumentIds().isEmpty());
    }

    void changedThenRemovedIsInBothSets()
    {
        FakeDataStore store;
        IndexingQueue queue(&store, nullptr);
        const Document::Pointer document = Document::create();
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        store.emitDocumentsChanged({document});
        store.emitDocumentsChanged({document});
        store.emitDocumentsRemoved({document});
        QCOMPARE(queue.changedDocumentIds(), QSet<QString> {uuid});
        // Removing a document does not take its uuid out of the changed set. Whoever works through
        // the queue must therefore look at both sets; the second change, by contrast, leaves no
        // trace.
        QCOMPARE(queue.removedDocumentIds(), QSet<QString> {uuid});

        queue.clearQueue();
        QVERIFY(queue.changedDocumentIds().isEmpty());
        QVERIFY(queue.removedDocumentIds().isEmpty());
    }

    void filesQueueTheirLocalPathsOnce()
    {
        FakeDataStore store;
        IndexingQueue queue(&store, nullptr);
        QSignalSpy updated(&queue, &IndexingQueue::queueUpdated);
        const Document::Pointer document = Document::create();

        // Not downloaded: no local path, nothing to index, but still a signal.
        store.emitChangedDocumentFiles(document, {DocumentFile(QStringLiteral("aa"), QUrl())});
        QCOMPARE(updated.count(), 1);
        QVERIFY(queue.changedDocumentFiles().isEmpty());

        store.emitChangedDocumentFiles(
                document,
                {DocumentFile(QStringLiteral("bb"),
                              QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")))});
        // The first path is already queued and is kept once. The two paths together give one
        // signal, which makes three with the two file changes above.
        queue.queueFiles({QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf")});
        QCOMPARE(updated.count(), 3);
        QCOMPARE(queue.changedDocumentFiles(),
                 (QSet<QString> {QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf")}));
    }
};

CORVANTA_TEST_CLASS(IndexingQueueTest)

#include "tst_IndexingQueue.moc"
