/*
 * Checks the conversion between numeric remote ids and remote uuids, first through the mapper that
 * works on a library database and then through the fake one. The database tests insert raw rows,
 * list the ids that still wait for a uuid, save uuids for them and look the pairs up again. The
 * entity passed with each call picks the table: RemoteDocuments for documents, Groups for groups.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/FakeIdConverterMapper.h"
#include "data/IdConverterMapperImpl.h"

#include <QtTest>

class IdConverterMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyRowsWithoutUuidAndWithAnIdAreListed()
    {
        LibraryTestDatabase library;
        // Rows 1 and 2 have an id and a NULL or empty uuid, so 7 and 8 are listed. Row 3 already
        // has its uuid, and in rows 4 and 5 an id of 0 or NULL counts as none. Row 6 must be
        // listed although its stored value is negative.
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO RemoteDocuments (documentId, remoteId, remoteUuid, groupId, status, "
                "inTrash) VALUES (1, 7, NULL, 0, 'x', 0), (2, 8, '', 0, 'x', 0), "
                "(3, 9, 'a-uuid', 0, 'x', 0), (4, 0, NULL, 0, 'x', 0), "
                "(5, NULL, NULL, 0, 'x', 0), (6, -1, NULL, 0, 'x', 0)")));
        // The largest unsigned id is stored as SQLite's -1 and read back whole.
        IdConverterMapperImpl mapper(library.db, nullptr);
        // In the order SQLite hands the rows out, which the OR may change.
        QList<quint64> ids = mapper.fetchIdsToMigrate(IdConverterMapper::DocumentEntity);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<quint64> {7, 8, Q_UINT64_C(18446744073709551615)}));
        QVERIFY(mapper.fetchIdsToMigrate(IdConverterMapper::GroupEntity).isEmpty());

        // No row has the id 1234: saving it must neither stop the rest of the batch nor create a
        // row, which the lookups of "u-none" and 1234 below confirm.
        mapper.saveUuids({{7, QStringLiteral("u-7")},
                          {8, QStringLiteral("u-8")},
                          {1234, QStringLiteral("u-none")},
                          {Q_UINT64_C(18446744073709551615), QStringLiteral("u-max")}},
                         IdConverterMapper::DocumentEntity);
        QVERIFY(mapper.fetchIdsToMigrate(IdConverterMapper::DocumentEntity).isEmpty());
        QCOMPARE(mapper.remoteId(QStringLiteral("u-max"), IdConverterMapper::DocumentEntity),
                 Q_UINT64_C(18446744073709551615));
        QCOMPARE(mapper.remoteUuid(7, IdConverterMapper::DocumentEntity), QStringLiteral("u-7"));
        QCOMPARE(mapper.remoteId(QStringLiteral("u-8"), IdConverterMapper::DocumentEntity),
                 quint64(8));
        // An unknown uuid gives 0, the value that also means "no id" in the table; an unknown id
        // gives a null string.
        QCOMPARE(mapper.remoteId(QStringLiteral("u-none"), IdConverterMapper::DocumentEntity),
                 quint64(0));
        QVERIFY(mapper.remoteUuid(1234, IdConverterMapper::DocumentEntity).isNull());
        // A transaction left open here would keep later writes on this connection uncommitted.
        QVERIFY(!library.db->hasActiveTransaction());
    }

    void groupsAreConvertedInTheirOwnTable()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Groups (remoteId, remoteUuid, name, groupType, status, access, "
                "syncPolicy, downloadFilesPolicy, uploadFilesPolicy, isOwner, isReadOnly, "
                "isPrivate) "
                "VALUES (31, NULL, 'g', 'Private', 'x', 'x', 'x', 0, 0, 0, 0, 0)")));
        IdConverterMapperImpl mapper(library.db, nullptr);
        QCOMPARE(mapper.fetchIdsToMigrate(IdConverterMapper::GroupEntity), QList<quint64> {31});
        mapper.saveUuids({{31, QStringLiteral("g-31")}}, IdConverterMapper::GroupEntity);
        QVERIFY(mapper.fetchIdsToMigrate(IdConverterMapper::GroupEntity).isEmpty());
        QCOMPARE(mapper.remoteUuid(31, IdConverterMapper::GroupEntity), QStringLiteral("g-31"));
    }

    void fakeMapperConvertsBothWays()
    {
        FakeIdConverterMapper mapper;
        mapper.addLegacyIds(IdConverterMapper::DocumentEntity, {5, 3});
        // The fake lists ids in ascending order, 5 and 3 coming back as 3 and 5, so no sorting is
        // needed as it is for the database.
        QCOMPARE(mapper.fetchIdsToMigrate(IdConverterMapper::DocumentEntity),
                 (QList<quint64> {3, 5}));
        QVERIFY(mapper.remoteUuid(3, IdConverterMapper::DocumentEntity).isNull());
        mapper.saveUuids({{3, QStringLiteral("x-3")}}, IdConverterMapper::DocumentEntity);
        QCOMPARE(mapper.remoteId(QStringLiteral("x-3"), IdConverterMapper::DocumentEntity),
                 quint64(3));

        // From here on the fake converts ids nobody saved: the decimal digits of 42 end the uuid,
        // padded with zeros to twelve places, and both entities give the same text.
        mapper.enableFakeConversions();
        const QString uuid = QStringLiteral("bb64038d-83b6-3c59-b9bc-000000000042");
        for (const auto type :
             {IdConverterMapper::DocumentEntity, IdConverterMapper::GroupEntity}) {
            QCOMPARE(mapper.remoteUuid(42, type), uuid);
            QCOMPARE(mapper.remoteId(uuid, type), quint64(42));
        }
    }
};

CORVANTA_TEST_CLASS(IdConverterMapperTest)
#include "tst_IdConverterMapper.moc"
