/*
 * Checks the in-memory store that other tests can use in place of a real DataStore. A SimpleGroup
 * is handed to the store, which from then on follows the group's signals: documents added or
 * removed later enter or leave the uuid index, and field changes refresh the modified time. The
 * order of calls therefore matters, because documents put in the group before the store follows it
 * are not indexed. The remaining tests cover folder ids, settings, the signal emitters and lookups
 * from a second thread.
 */
#include "common/TestRegistry.h"

#include "data/DocumentFile.h"
#include "data/FakeDataStore.h"
#include "data/Folder.h"
#include "data/SimpleGroup.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// The store's lookups take and return uuids rather than document pointers, so the tests convert
// through this helper.
QString fakeStoreUuidOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

} // namespace

class FakeDataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // QSignalSpy can record an argument only if its type is known to the meta-type system; the
        // name is the normalised spelling, without a space before the asterisk.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void addingAGroupTwice()
    {
        FakeDataStore store;
        SimpleGroup group;
        QSignalSpy added(&store, &DataStore::groupsAdded);
        QVERIFY(store.addGroupForTests(&group));
        // A second add of the same group is refused with false and emits nothing, so the spy stays
        // at one signal and the group list at one entry.
        QVERIFY(!store.addGroupForTests(&group));
        QCOMPARE(added.count(), 1);
        QCOMPARE(store.groups(), QList<Group *> {&group});
        // Group ids start at 0, so 0 is a valid id here, unlike the folder ids tested below.
        QCOMPARE(store.groupFromId(0), &group);
        QCOMPARE(store.groupFromId(1), nullptr);
        QCOMPARE(store.idFromGroup(&group), 0);
        QCOMPARE(store.key(), QStringLiteral("fake"));
    }

    void documentsAnnouncedByTheGroupAreIndexed()
    {
        FakeDataStore store;
        SimpleGroup group;
        const Document::Pointer before = Document::create();
        group.addDocument(before);
        store.addGroups({&group});
        // Held before the store followed the group: not indexed.
        QVERIFY(!store.documentFromUuid(fakeStoreUuidOf(before)));

        // Starting one second in the past keeps the strict comparisons below true even if the
        // document is stamped within the same clock tick.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        QCOMPARE(store.documentFromUuid(fakeStoreUuidOf(document)), document);
        QVERIFY(document->fieldValue<QDateTime>(DocumentEnums::ModifiedField) > start);
        QCOMPARE(store.documentsModifiedSince(start, DataStore::NoQueryFlags),
                 QStringList {fakeStoreUuidOf(document)});

        group.removeDocument(document);
        QVERIFY(!store.documentFromUuid(fakeStoreUuidOf(document)));
    }

    void changesRefreshTheModifiedTime()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroups({&group});
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
        // Writing the modified field itself must keep the given value; the store must not replace
        // it with the current time. The title change that follows is what triggers the refresh.
        document->setFieldValue(DocumentEnums::ModifiedField, old);
        QCOMPARE(document->fieldValue<QDateTime>(DocumentEnums::ModifiedField), old);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Changed"));
        QVERIFY(document->fieldValue<QDateTime>(DocumentEnums::ModifiedField) > old);
    }

    void removingAGroupForgetsItsDocuments()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.setGroups({&group});
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        // The spy is created after the first setGroups, so it counts just the removal caused by
        // passing an empty list.
        QSignalSpy removed(&store, &DataStore::groupsRemoved);

        store.setGroups({});
        QCOMPARE(removed.count(), 1);
        QVERIFY(store.groups().isEmpty());
        QVERIFY(!store.documentFromUuid(fakeStoreUuidOf(document)));

        // No longer followed.
        const Document::Pointer later = Document::create();
        // The group outlives its place in the store, and a document added now must not reach the
        // index.
        group.addDocument(later);
        QVERIFY(!store.documentFromUuid(fakeStoreUuidOf(later)));
    }

    void documentsFromContentHash()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroups({&group});
        const Document::Pointer twice = Document::create();
        const DocumentFile file(QStringLiteral("abc"),
                                QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")));
        // Same hash as the first file but another path, so one document holds the content twice.
        const DocumentFile copy(QStringLiteral("abc"),
                                QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf")));
        twice->setFiles({file, copy});
        const Document::Pointer other = Document::create();
        other->setFiles({DocumentFile(QStringLiteral("def"),
                                      QUrl::fromLocalFile(QStringLiteral("/tmp/c.pdf")))});
        group.addDocuments({twice, other});

        // The result has one entry per matching file, not per document: two "abc" files in one
        // document give its uuid twice.
        QCOMPARE(store.documentsFromContentHash(QStringLiteral("abc")),
                 (QStringList {fakeStoreUuidOf(twice), fakeStoreUuidOf(twice)}));
        QVERIFY(store.documentsFromContentHash(QStringLiteral("none")).isEmpty());
    }

    void folderIdsAreNotReusedBelowTheLargest()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroups({&group});
        auto *a = new Folder(QStringLiteral("A"), &group, &group, &store, false);
        auto *b = new Folder(QStringLiteral("B"), &group, &group, &store, false);
        auto *c = new Folder(QStringLiteral("C"), &group, &group, &store, false);
        QCOMPARE(store.idFromFolder(a), 1);
        QCOMPARE(store.idFromFolder(b), 2);
        QCOMPARE(store.idFromFolder(c), 3);
        QCOMPARE(store.folderFromId(2), b);

        // Ids 1 and 2 remain, so the next id is the largest plus one, 3 again.
        group.removeFolder(c);
        auto *d = new Folder(QStringLiteral("D"), &group, &group, &store, false);
        QCOMPARE(store.idFromFolder(d), 3);

        group.removeFolder(a);
        QCOMPARE(store.folderFromId(1), nullptr);
        // With 2 and 3 in use the next id is 4; the gap left at 1 is not filled.
        auto *e = new Folder(QStringLiteral("E"), &group, &group, &store, false);
        QCOMPARE(store.idFromFolder(e), 4);
        // For folders 0 means that the store does not know the folder, which fits ids that start
        // at 1.
        QCOMPARE(store.idFromFolder(a), 0);
    }

    void flagsAndSettings()
    {
        FakeDataStore store;
        store.startModificationBatch();
        QVERIFY(store.isInModificationBatch());
        store.endModificationBatch();
        QVERIFY(!store.isInModificationBatch());

        // A setting that was never written reads as an invalid QVariant, not as some default.
        QVERIFY(!store.readSetting(Settings::General_RecentlyAddedDays).isValid());
        store.writeSetting(Settings::General_RecentlyAddedDays, 7);
        QCOMPARE(store.readSetting(Settings::General_RecentlyAddedDays).toInt(), 7);
        store.setKey(QStringLiteral("other"));
        QCOMPARE(store.key(), QStringLiteral("other"));
        QVERIFY(store.account().email().isEmpty());
    }

    void emitters()
    {
        FakeDataStore store;
        QSignalSpy changed(&store, &DataStore::documentsChanged);
        QSignalSpy removed(&store, &DataStore::documentsRemoved);
        QSignalSpy files(&store, &DataStore::changedDocumentFiles);
        // The document belongs to no group: the emitters send the signals directly, without any
        // lookup in the store.
        const Document::Pointer document = Document::create();
        store.emitDocumentsChanged({document});
        store.emitDocumentsRemoved({document});
        store.emitChangedDocumentFiles(document, {});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(files.count(), 1);
        QCOMPARE(changed.first().at(0).value<QList<Document::Pointer>>(),
                 QList<Document::Pointer> {document});
    }

    void lookupsFromAnotherThread()
    {
        FakeDataStore store;
        SimpleGroup group;
        store.addGroups({&group});
        // The list is filled before the reader starts and is only read afterwards, through
        // qAsConst so that neither thread detaches it. The shared state under test is thus the
        // store.
        QList<Document::Pointer> documents;
        for (int i = 0; i < 50; ++i)
            documents.append(Document::create());
        // The reader runs while the group announces documents; the sanitizer
        // build shows a lookup that is not under the lock.
        QThread *reader = QThread::create([&] {
            for (int round = 0; round < 200; ++round) {
                for (const Document::Pointer &document : qAsConst(documents)) {
                    const Document::Pointer seen
                            = store.documentFromUuid(fakeStoreUuidOf(document));
                    // A null result is fine, since the document may not have been announced yet; a
                    // different document is not. qFatal ends the run, whereas a failed QVERIFY
                    // would return only from the lambda.
                    if (seen && seen != document)
                        qFatal("a uuid found another document");
                }
            }
        });
        reader->start();
        for (const Document::Pointer &document : qAsConst(documents))
            group.addDocument(document);
        // The lambda holds references to the locals of this test, so the thread must finish before
        // it is deleted and before they go out of scope.
        reader->wait();
        delete reader;
        QCOMPARE(store.documentFromUuid(fakeStoreUuidOf(documents.last())), documents.last());
    }
};

CORVANTA_TEST_CLASS(FakeDataStoreTest)
#include "tst_FakeDataStore.moc"
