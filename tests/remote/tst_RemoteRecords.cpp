/*
 * Checks the records that describe remote annotations, documents and groups: their fresh values,
 * validity, equality and debug text, and then who owns the groups in RemoteGroupPool. The validity
 * and equality tests are tables: a slot ending in _data fills the rows, and Qt Test runs the slot
 * of the same name without the suffix once per row. The pool test instead works on one shared
 * instance, where each step builds on the one before, and it deletes that instance at the end.
 */
#include "common/TestRegistry.h"

#include "data/SimpleGroup.h"
#include "remote/RemoteAnnotation.h"
#include "remote/RemoteDocument.h"
#include "remote/RemoteGroup.h"
#include "remote/RemoteGroupPool.h"

#include <QPointer>
#include <QtTest>

class RemoteRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void freshRecords()
    {
        const RemoteAnnotation annotation;
        // The largest 32-bit unsigned value, held in a 64-bit field, marks a revision that was not
        // set; hasValidRevisionNumber() rejects it below.
        QCOMPARE(annotation.revision, quint64(4294967295u));
        QVERIFY(!annotation.hasValidRemoteId());
        QVERIFY(!annotation.hasValidRevisionNumber());
        // The unset marker is ordinary non-empty text, so an isEmpty() check would not detect it.
        QCOMPARE(annotation.groupUuid, QStringLiteral("UNSET_GROUP"));

        RemoteAnnotation placed;
        // The document's remote id alone is enough to make hasValidRemoteId() true.
        placed.documentRemoteId = QStringLiteral("doc-1");
        QVERIFY(placed.hasValidRemoteId());

        const RemoteGroup group;
        QCOMPARE(group.remoteUuid, QStringLiteral("UNSET_GROUP"));
        QCOMPARE(group.ownerUuid, QStringLiteral("UNSET_USER"));

        // Queued signals find the records by these names.
        for (const char *name :
             {"RemoteAnnotation", "QList<RemoteAnnotation>", "RemoteGroup", "QList<RemoteGroup>"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    }

    // The rows show which identities fit each status. Unchanged and modified documents pass with
    // both ids, created ones need a local id and no remote uuid, and removed ones need a remote
    // uuid and no local id. A local id of 0 means there is none.
    void documentValidity_data()
    {
        // The status column is an int, and Qt Test wants streamed values to have exactly the
        // column's type, hence the int() around the enumerators in the rows.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("localId");
        QTest::addColumn<QString>("remoteUuid");
        QTest::addColumn<bool>("valid");

        const QString uuid = QStringLiteral("remote-1");
        QTest::newRow("fresh") << int(RemoteEnums::ObjectUnchanged) << 0 << QString() << false;
        QTest::newRow("unchanged with both ids")
                << int(RemoteEnums::ObjectUnchanged) << 5 << uuid << true;
        QTest::newRow("unchanged without remote id")
                << int(RemoteEnums::ObjectUnchanged) << 5 << QString() << false;
        QTest::newRow("modified with both ids")
                << int(RemoteEnums::ObjectModified) << 5 << uuid << true;
        QTest::newRow("modified without local id")
                << int(RemoteEnums::ObjectModified) << 0 << uuid << false;
        QTest::newRow("created without remote id")
                << int(RemoteEnums::ObjectCreated) << 5 << QString() << true;
        QTest::newRow("created with remote id")
                << int(RemoteEnums::ObjectCreated) << 5 << uuid << false;
        QTest::newRow("created without local id")
                << int(RemoteEnums::ObjectCreated) << 0 << QString() << false;
        QTest::newRow("removed with remote id only")
                << int(RemoteEnums::ObjectRemoved) << 0 << uuid << true;
        QTest::newRow("removed with local id")
                << int(RemoteEnums::ObjectRemoved) << 5 << uuid << false;
        QTest::newRow("removed without ids")
                << int(RemoteEnums::ObjectRemoved) << 0 << QString() << false;
        // Both ids are present, which would do for a modified document, yet a status that matches
        // no known one still makes it invalid.
        QTest::newRow("unknown status") << 7 << 5 << uuid << false;
    }

    void documentValidity()
    {
        QFETCH(int, status);
        QFETCH(int, localId);
        QFETCH(QString, remoteUuid);
        QFETCH(bool, valid);

        RemoteDocument document;
        document.status = RemoteEnums::RemoteStatusType(status);
        document.localId = localId;
        document.remoteUuid = remoteUuid;
        QCOMPARE(document.isValid(), valid);
        // Group validity does not depend on the row: the fresh "UNSET_GROUP" marker is refused,
        // while a null uuid passes.
        QVERIFY(!document.groupIsValid());
        document.remoteGroupUuid = QString();
        QVERIFY(document.groupIsValid());
    }

    // Two documents are equal if they share a real local id or a real uuid, or if neither has any
    // identity. Zero ids and empty uuids do not count as shared values once one side has an
    // identity.
    void documentEquality_data()
    {
        QTest::addColumn<int>("localA");
        QTest::addColumn<QString>("remoteA");
        QTest::addColumn<int>("localB");
        QTest::addColumn<QString>("remoteB");
        QTest::addColumn<bool>("equal");

        // Qt Test stores a streamed string literal as a QString, so plain literals fit the QString
        // columns.
        QTest::newRow("same local id, different uuids") << 3 << "a" << 3 << "b" << true;
        QTest::newRow("same uuid, different local ids") << 3 << "a" << 4 << "a" << true;
        QTest::newRow("different local ids and uuids") << 3 << "a" << 4 << "b" << false;
        // Both uuids are empty here, but that is no match, because local id 3 stands against none.
        QTest::newRow("local id against none") << 3 << "" << 0 << "" << false;
        QTest::newRow("neither identity") << 0 << "" << 0 << "" << true;
        QTest::newRow("no ids against a remote one") << 0 << "" << 0 << "b" << false;
        // Likewise, two local ids of 0 do not make "a" and "b" the same document.
        QTest::newRow("remote only against another") << 0 << "a" << 0 << "b" << false;
    }

    void documentEquality()
    {
        QFETCH(int, localA);
        QFETCH(QString, remoteA);
        QFETCH(int, localB);
        QFETCH(QString, remoteB);
        QFETCH(bool, equal);

        RemoteDocument a;
        a.localId = localA;
        a.remoteUuid = remoteA;
        a.status = RemoteEnums::ObjectModified;
        RemoteDocument b;
        b.localId = localB;
        b.remoteUuid = remoteB;
        b.trashed = true; // fields besides the identity play no part
        QCOMPARE(a == b, equal);
    }

    // Groups follow the same identity rules as documents, with one more: two personal groups are
    // equal whatever their ids.
    void groupEquality_data()
    {
        QTest::addColumn<int>("localA");
        QTest::addColumn<QString>("remoteA");
        QTest::addColumn<int>("typeA");
        QTest::addColumn<int>("localB");
        QTest::addColumn<QString>("remoteB");
        QTest::addColumn<int>("typeB");
        QTest::addColumn<bool>("equal");

        const int personal = RemoteEnums::PersonalGroupType;
        const int shared = RemoteEnums::SharedGroupType;
        // "UNSET_GROUP" is compared like any other uuid, so two fresh records are equal although
        // neither has been given an identity.
        QTest::newRow("fresh records share the unset uuid")
                << 0 << "UNSET_GROUP" << shared << 0 << "UNSET_GROUP" << shared << true;
        QTest::newRow("same uuid") << 1 << "g" << shared << 2 << "g" << shared << true;
        QTest::newRow("same local id") << 1 << "g" << shared << 1 << "h" << shared << true;
        QTest::newRow("two personal libraries")
                << 1 << "g" << personal << 2 << "h" << personal << true;
        // One personal side is not enough; ids 1 and 2 with uuids "g" and "h" then decide, and
        // they differ.
        QTest::newRow("personal against shared")
                << 1 << "g" << personal << 2 << "h" << shared << false;
        QTest::newRow("different shared groups")
                << 1 << "g" << shared << 2 << "h" << shared << false;
        QTest::newRow("no identities") << 0 << "" << shared << 0 << "" << shared << true;
    }

    void groupEquality()
    {
        QFETCH(int, localA);
        QFETCH(QString, remoteA);
        QFETCH(int, typeA);
        QFETCH(int, localB);
        QFETCH(QString, remoteB);
        QFETCH(int, typeB);
        QFETCH(bool, equal);

        RemoteGroup a;
        a.localId = localA;
        a.remoteUuid = remoteA;
        a.type = RemoteEnums::RemoteGroupType(typeA);
        RemoteGroup b;
        b.localId = localB;
        b.remoteUuid = remoteB;
        b.type = RemoteEnums::RemoteGroupType(typeB);
        QCOMPARE(a == b, equal);
    }

    void debugOutput()
    {
        RemoteDocument document;
        document.localId = 4;
        document.status = RemoteEnums::ObjectCreated;
        QString text;
        // The temporary QDebug is destroyed at the end of the statement, so its output has fully
        // reached text before the comparison. trimmed() drops the space QDebug may leave at the
        // end.
        QDebug(&text) << document;
        // Local id 4 with status created and no remote uuid is a valid combination, hence
        // isValid=true; the group marker is still unset, hence groupIsValid=false.
        QCOMPARE(text.trimmed(),
                 QStringLiteral("RemoteDocument(, isValid=true, groupIsValid=false, localId=4, "
                                "remoteUuid=\"\", remoteGroupUuid = \"UNSET_GROUP\", "
                                "status=ObjectCreated)"));

        RemoteGroup group;
        group.remoteUuid = QStringLiteral("g");
        group.owner = 9;
        // QDebug appends to its string, so the group's text would otherwise follow the document's.
        text.clear();
        QDebug(&text) << group;
        QCOMPARE(
                text.trimmed(),
                QStringLiteral("RemoteGroup(, localId=0, remoteUuid=\"g\", status=ObjectUnchanged, "
                               "owner=9, ownerUuid=\"UNSET_USER\")"));
    }

    void groupPool()
    {
        RemoteGroupPool *pool = RemoteGroupPool::instance();
        QCOMPARE(RemoteGroupPool::instance(), pool);

        auto *first = new SimpleGroup(QStringLiteral("first"), nullptr);
        // A QPointer turns null when its object is destroyed; the guards show below which groups
        // are gone without touching freed memory.
        QPointer<SimpleGroup> firstGuard(first);
        pool->insert(QStringLiteral("g1"), first);
        // insert() makes the pool the parent, so from here the pool frees the group.
        QCOMPARE(first->parent(), pool);
        QVERIFY(pool->exists(QStringLiteral("g1")));
        QCOMPARE(pool->fetch(QStringLiteral("g1")), first);
        QVERIFY(!pool->exists(QStringLiteral("g2")));
        // An unknown key gives a null pointer and does not create an entry to hand out.
        QCOMPARE(pool->fetch(QStringLiteral("g2")), nullptr);

        // A second group under the key replaces the entry; the first stays a
        // child of the pool.
        auto *second = new SimpleGroup(QStringLiteral("second"), nullptr);
        QPointer<SimpleGroup> secondGuard(second);
        pool->insert(QStringLiteral("g1"), second);
        QCOMPARE(pool->fetch(QStringLiteral("g1")), second);
        QCOMPARE(first->parent(), pool);

        // Re-parented elsewhere: still known, no longer handed out.
        QObject elsewhere;
        second->setParent(&elsewhere);
        QVERIFY(pool->exists(QStringLiteral("g1")));
        QCOMPARE(pool->fetch(QStringLiteral("g1")), nullptr);
        // The pool is no longer the parent of second, so deleteInstance() would not free it; the
        // test deletes it itself, before secondGuard is checked.
        second->setParent(nullptr);
        delete second;

        // Destroys the pool along with its children. That includes first, which remained a child
        // after its entry was replaced.
        RemoteGroupPool::deleteInstance();
        QVERIFY(firstGuard.isNull());
        QVERIFY(secondGuard.isNull());
        // instance() builds a new pool on demand, and the old entry for "g1" is not carried over.
        QVERIFY(RemoteGroupPool::instance() != nullptr);
        QVERIFY(!RemoteGroupPool::instance()->exists(QStringLiteral("g1")));
        // The two checks above brought a new pool to life; this removes it so that none is left
        // for later tests.
        RemoteGroupPool::deleteInstance();
    }
};

CORVANTA_TEST_CLASS(RemoteRecordsTest)
#include "tst_RemoteRecords.moc"
