/*
 * Checks how links between documents and folders are stored, moved between statuses, looked up and
 * deleted, with a database built afresh in each test that needs one. The mapper makes the changes,
 * and its own queries or direct SQL through the library then show the result. Two tests cover
 * reading the links ahead: documentFoldersNotRemovedAhead() hands out a reader, and its take()
 * must either deliver the same list as documentFoldersNotRemoved() or refuse and leave the list
 * empty.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/DocumentFolderMapper.h"

#include <QtTest>

using Link = DocumentFolderMapper::Link;

class DocumentFolderMapperTest : public QObject
{
    Q_OBJECT

private slots:
    // The third argument picks the status a link gets: true stores it as unchanged, false as
    // created. Linking 7 to 3 again with false must therefore turn the removed row into a created
    // one.
    void linkingAgainRevivesARemovedLink()
    {
        LibraryTestDatabase library;
        DocumentFolderMapper mapper(library.db, nullptr);
        QVERIFY(mapper.linkDocumentAndFolder(7, 3, true));
        QVERIFY(mapper.markDocumentFolderAsRemoved(7, 3));
        QVERIFY(mapper.documentFoldersNotRemoved().isEmpty());
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(mapper.documentFolders(RemoteEnums::ObjectRemoved), (QList<Link> {Link {7, 3}}));

        QVERIFY(mapper.linkDocumentAndFolder(7, 3, false));
        // Still one row: linking again reuses the removed one instead of adding a duplicate.
        QCOMPARE(library.count(QStringLiteral("DocumentFolders")), 1);
        QCOMPARE(library.one(QStringLiteral("SELECT status FROM DocumentFolders")).toString(),
                 QStringLiteral("ObjectCreated"));
        QCOMPARE(mapper.documentFoldersNotRemoved(), (QList<Link> {Link {7, 3}}));
    }

    void linksByStatus()
    {
        LibraryTestDatabase library;
        DocumentFolderMapper mapper(library.db, nullptr);
        // After these calls 1 and 5 are unchanged, 2 is created, 3 modified and 4 removed, so four
        // links count as not removed.
        mapper.linkDocumentAndFolder(1, 10, true);
        mapper.linkDocumentAndFolder(2, 10, false);
        mapper.linkDocumentAndFolder(3, 10, true);
        mapper.markDocumentFolderAs(3, 10, RemoteEnums::ObjectModified);
        mapper.linkDocumentAndFolder(4, 10, true);
        mapper.markDocumentFolderAsRemoved(4, 10);
        mapper.linkDocumentAndFolder(5, 11, false);
        mapper.markDocumentFolderAsUnmodified(5, 11);

        QCOMPARE(mapper.documentFoldersNotRemoved().size(), 4);
        QCOMPARE(mapper.documentFolders(RemoteEnums::ObjectRemoved), (QList<Link> {Link {4, 10}}));
        QCOMPARE(mapper.documentFolders(RemoteEnums::ObjectUnchanged).size(), 2);
        QCOMPARE(mapper.documentsFromFolderWithStatus(10, RemoteEnums::ObjectCreated),
                 QList<int> {2});

        // Lookup by uuid goes through RemoteFolders, so folder 10 needs a row there first. An
        // unknown uuid gives 0 and no documents.
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO RemoteFolders (folderId, remoteUuid, groupId, status, "
                               "version) VALUES (10, 'remote-10', 0, 'ObjectUnchanged', 1)")));
        QCOMPARE(mapper.localFolderIdFromUuid(QStringLiteral("remote-10")), 10);
        QCOMPARE(mapper.localFolderIdFromUuid(QStringLiteral("unknown")), 0);
        QList<int> documents = mapper.documentsFromFolder(QStringLiteral("remote-10"));
        std::sort(documents.begin(), documents.end());
        // Document 4 is listed although its link is removed: this lookup does not leave out
        // removed links.
        QCOMPARE(documents, (QList<int> {1, 2, 3, 4}));
        QVERIFY(mapper.documentsFromFolder(QStringLiteral("unknown")).isEmpty());

        QVERIFY(mapper.deleteDocumentFolder(1, 10));
        QVERIFY(mapper.deleteDocumentsFromFolder(10));
        QCOMPARE(mapper.documentFoldersNotRemoved(), (QList<Link> {Link {5, 11}}));
    }

    // A library's load reads the links beside its documents: the same links
    // as the mapper reads, or none where they may not be the library's.
    void notRemovedLinksReadAheadAsTheMapperReadsThem()
    {
        if (QThread::idealThreadCount() < 2)
            QSKIP("The links are read ahead only beside a second core");
        LibraryTestDatabase library;
        DocumentFolderMapper mapper(library.db, nullptr);
        for (int document = 1; document <= 300; ++document) {
            QVERIFY(mapper.linkDocumentAndFolder(document, document % 4, document % 3 == 0));
            if (document % 5 == 0)
                QVERIFY(mapper.markDocumentFolderAsRemoved(document, document % 4));
        }
        const QList<Link> expected = mapper.documentFoldersNotRemoved();
        // Every fifth link was removed: 300 / 5 = 60, which leaves 240.
        QCOMPARE(expected.size(), 240);
        {
            std::unique_ptr<DocumentFolderMapper::LinksAhead> ahead
                    = mapper.documentFoldersNotRemovedAhead();
            QVERIFY(ahead);
            QList<Link> links;
            QVERIFY(ahead->take(&links));
            QCOMPARE(links, expected);
        }
        // A link changed on the mapper's connection meanwhile.
        {
            std::unique_ptr<DocumentFolderMapper::LinksAhead> ahead
                    = mapper.documentFoldersNotRemovedAhead();
            QVERIFY(ahead);
            // This link is live, as 1 % 4 = 1 and 1 is no multiple of 5, so the call is a real
            // change and leaves 239.
            QVERIFY(mapper.markDocumentFolderAsRemoved(1, 1));
            QList<Link> links;
            QVERIFY(!ahead->take(&links));
            QVERIFY(links.isEmpty());
        }
        // Inside a transaction the reader would not see its links.
        library.db->startTransaction();
        QVERIFY(mapper.linkDocumentAndFolder(301, 1, false));
        QVERIFY(!mapper.documentFoldersNotRemovedAhead());
        // The 239 links left plus the uncommitted one of 301, which the mapper's own connection
        // does see.
        QCOMPARE(mapper.documentFoldersNotRemoved().size(), 240);
        QVERIFY(library.db->endTransaction());
        // Given up unread: the reading stops and is waited for.
        for (int i = 0; i < 5; ++i)
            QVERIFY(mapper.documentFoldersNotRemovedAhead());
    }

    // A step that fails part way leaves the links read so far: the load
    // must not take them as the library's.
    void linksReadAheadAreRefusedAfterAFailedStep()
    {
        if (QThread::idealThreadCount() < 2)
            QSKIP("The links are read ahead only beside a second core");
        LibraryTestDatabase library;
        DocumentFolderMapper mapper(library.db, nullptr);
        for (int document = 1; document <= 300; ++document)
            QVERIFY(mapper.linkDocumentAndFolder(document, 1, true));
        // The 150th row's value overflows when it is stepped to.
        QVERIFY(library.exec(QStringLiteral(
                "ALTER TABLE DocumentFolders RENAME TO DocumentFoldersStored")));
        // The view takes the table's old name, so the mapper's query runs through it unchanged.
        // SQLite's abs() raises an integer overflow error for the smallest 64-bit integer, whose
        // positive value does not fit; the other 299 rows read normally.
        QVERIFY(library.exec(QStringLiteral(
                "CREATE VIEW DocumentFolders AS SELECT documentId, CASE WHEN documentId = 150 "
                "THEN abs(-9223372036854775808) ELSE folderId END AS folderId, status "
                "FROM DocumentFoldersStored")));
        std::unique_ptr<DocumentFolderMapper::LinksAhead> ahead
                = mapper.documentFoldersNotRemovedAhead();
        QVERIFY(ahead);
        QList<Link> links;
        QVERIFY(!ahead->take(&links));
        QVERIFY(links.isEmpty());
    }

    void linkHashIgnoresOrder()
    {
        // 1 and 2 give 3 whichever comes first, so swapping the two ids yields the same hash.
        QCOMPARE(qHash(Link {1, 2}), 3u);
        QCOMPARE(qHash(Link {2, 1}), 3u);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class.
CORVANTA_TEST_CLASS(DocumentFolderMapperTest)
#include "tst_DocumentFolderMapper.moc"
