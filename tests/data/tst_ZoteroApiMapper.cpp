/*
 * Checks how ZoteroApiMapper links Zotero keys to local integer ids, with a version for each link.
 * Every test builds its own library database and hands it to a mapper, so nothing carries over
 * between tests. Rows in Documents or Folders are inserted with plain SQL first, then the mapper
 * writes links to their ids, and the results are read back through the mapper's hashes or by
 * counting table rows.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/ZoteroApiMapper.h"

#include <QtTest>

class ZoteroApiMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void libraryVersion()
    {
        LibraryTestDatabase library;
        ZoteroApiMapper mapper(library.db, nullptr);
        // With nothing stored yet, the version reads as 0 rather than as an error.
        QCOMPARE(mapper.currentVersion(), 0);
        mapper.setCurrentVersion(41);
        // The second call must overwrite the first: 42 is read back and the table still holds one
        // row, not one for 41 and one for 42.
        mapper.setCurrentVersion(42);
        QCOMPARE(mapper.currentVersion(), 42);
        QCOMPARE(library.count(QStringLiteral("ZoteroInformationApi")), 1);
    }

    void itemsReplaceRowsSharingIdOrKey()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (1, 'a'), (2, 'b')")));
        ZoteroApiMapper mapper(library.db, nullptr);

        mapper.insertOrUpdateFileInformation(1, QStringLiteral("FILE"), 3);
        // Same key, other id: the row for id 1 gives way, so the hash from key to id holds only
        // FILE with 2.
        mapper.insertOrUpdateFileInformation(2, QStringLiteral("FILE"), 4);
        QCOMPARE(mapper.zoteroItemsToCorvanta(ZoteroApiMapper::FileType),
                 (QHash<QString, int> {{"FILE", 2}}));
        // An id may own several files. OTHER joins FILE under id 2 instead of replacing it, which
        // makes two entries.
        mapper.insertOrUpdateFileInformation(2, QStringLiteral("OTHER"), 1);
        QCOMPARE(mapper.zoteroItemsToCorvanta(ZoteroApiMapper::FileType).size(), 2);

        mapper.insertOrUpdateDocumentInformation(1, QStringLiteral("DOC1"), 7);
        // Documents differ from files here: an id has a single key, so DOC1B at version 8 takes
        // the place of DOC1 at version 7.
        mapper.insertOrUpdateDocumentInformation(1, QStringLiteral("DOC1B"), 8);
        QCOMPARE(mapper.getZoteroKeysToCorvantaIds(), (QHash<QString, int> {{"DOC1B", 1}}));
        QCOMPARE(mapper.allCorvantaZoteroDocumentKeys(), (QHash<QString, int> {{"DOC1B", 1}}));
        const Option<ZoteroItemInformation> information
                = mapper.getZoteroDocumentInformationFromCorvantaId(1);
        // QVERIFY leaves the test function on failure, so value() below is reached only when the
        // option holds something.
        QVERIFY(information.hasValue());
        QCOMPARE(information.value().zoteroKey, QStringLiteral("DOC1B"));
        QCOMPARE(information.value().zoteroVersion, 8);
        // Document 2 exists in Documents but was never given a Zotero key, so its option is empty.
        QVERIFY(!mapper.getZoteroDocumentInformationFromCorvantaId(2).hasValue());
    }

    void documentIdsOfKeysReadsDocumentRowsOnly()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (1, 'a'), (2, 'b')")));
        ZoteroApiMapper mapper(library.db, nullptr);
        mapper.insertOrUpdateDocumentInformation(1, QStringLiteral("DOC1"), 1);
        mapper.insertOrUpdateDocumentInformation(2, QStringLiteral("DOC2"), 1);
        // The note and the file reuse ids 1 and 2, so a lookup that also read their tables would
        // return extra entries for NOTE and FILE.
        mapper.insertOrUpdateNoteInformation(1, QStringLiteral("NOTE"), 1);
        mapper.insertOrUpdateFileInformation(2, QStringLiteral("FILE"), 1);

        // A note's or file's key is no document's; unknown keys are left out.
        QCOMPARE(mapper.documentIdsOfKeys({"DOC2", "NOTE", "FILE", "GONE"}),
                 (QHash<QString, int> {{"DOC2", 2}}));
        QCOMPARE(mapper.documentIdsOfKeys({"DOC1", "DOC2"}),
                 (QHash<QString, int> {{"DOC1", 1}, {"DOC2", 2}}));
        QVERIFY(mapper.documentIdsOfKeys({}).isEmpty());
        // The cached statement is reset after each key: a later call reads afresh.
        mapper.removeDocument(1);
        QCOMPARE(mapper.documentIdsOfKeys({"DOC1", "DOC2"}), (QHash<QString, int> {{"DOC2", 2}}));
    }

    void removeDocumentKeepsFolderRows()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (1, 'a')")));
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Folders (id, name, access, syncPolicy, downloadFilesPolicy, "
                "uploadFilesPolicy) VALUES (1, 'F', 'PrivateAccess', 'SyncAllFiles', 0, 0)")));
        ZoteroApiMapper mapper(library.db, nullptr);
        mapper.insertOrUpdateDocumentInformation(1, QStringLiteral("D"), 1);
        mapper.insertOrUpdateNoteInformation(1, QStringLiteral("N"), 1);
        mapper.insertOrUpdateFileInformation(1, QStringLiteral("F1"), 1);
        mapper.insertOrUpdateFileInformation(1, QStringLiteral("F2"), 1);
        // The folder link has the same id, 1, as the document removed below. It must survive,
        // since folder ids and document ids are counted separately.
        mapper.insertOrUpdateFolderInformation(1, QStringLiteral("C"), 1);

        mapper.removeDocument(1);
        for (const char *table : {"ZoteroDocumentsApi", "ZoteroNotesApi", "ZoteroFilesApi"})
            QCOMPARE(library.count(QString::fromLatin1(table)), 0);
        QCOMPARE(mapper.allCorvantaZoteroFolderKeys(), (QHash<QString, int> {{"C", 1}}));

        // Removing the folder by its own id is what clears the remaining link.
        mapper.removeFolder(1);
        QCOMPARE(library.count(QStringLiteral("ZoteroFoldersApi")), 0);
    }
};

CORVANTA_TEST_CLASS(ZoteroApiMapperTest)
#include "tst_ZoteroApiMapper.moc"
