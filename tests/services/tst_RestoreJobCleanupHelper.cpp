/*
 * Seeds a real library database and checks what RestoreJobCleanupHelper::cleanup leaves in it. Qt
 * Test calls init before and the cleanup slot after each test function and data row, so each one
 * starts from the same rows, held in m_db. One test checks the full result, one drops a table
 * whose absence is tolerated, and one drops tables whose absence makes the helper fail, then
 * compares the rows with the seeded counts. Changing a seeded row therefore means rechecking the
 * expected numbers in the tests.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "data/DatabaseLoaderImpl.h"
#include "libCorvanta/Uuid.h"
#include "services/backup/RestoreJobCleanupHelper.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QtTest>

// A library at the current schema (86) with a personal and a shared group:
// document 1 is personal and synced, document 2 belongs to the shared group,
// document 3 is personal and pending deletion on the server.
class RestoreJobCleanupHelperTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so successive init calls load from the same directory.
    QTemporaryDir m_dir;
    SqliteDatabase::Pointer m_db;

    QVariant one(const QString &sql) { return SqliteUtils::queryResultOneData(m_db, sql); }
    int count(const QString &table, const QString &where = QString())
    {
        // The two-argument arg() fills both markers in one pass, so a percent sign inside the
        // condition is not taken for a marker. For example, "Documents" with "id = 2" gives SELECT
        // count(*) FROM Documents WHERE id = 2.
        return one(QStringLiteral("SELECT count(*) FROM %1 %2")
                           .arg(table, where.isEmpty() ? QString() : "WHERE " + where))
                .toInt();
    }
    // QVERIFY2 returns from this function only: a failed statement marks the test as failed, but
    // the caller carries on with its next line.
    void run(const QString &sql) { QVERIFY2(SqliteUtils::exec(m_db, sql), qPrintable(sql)); }

private slots:
    void init()
    {
        Account account;
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        DatabaseLoaderImpl loader {Notification::Pointer(), {}};
        QEventLoop loop;
        // The queued connection matters: if finished is emitted while load() is still running,
        // quit() is delivered once exec() runs. A direct call would reach a loop that has not
        // started and be lost, leaving exec() waiting.
        connect(&loader, &DatabaseLoader::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (loader.load(m_dir.path(), account, account.newDatabaseKey()))
            loop.exec();
        m_db = loader.takeDatabase();
        QVERIFY(m_db && m_db->isOpen());
        m_db->setAutoTransactionEnabled(false);

        // OR REPLACE lets the seeding overwrite a group row that the new database may already hold
        // under the same id. Id 0 is the personal group and id 5 the shared one.
        const QString group = "INSERT OR REPLACE INTO Groups (id, remoteUuid, groupType, status, "
                              "access, syncPolicy, downloadFilesPolicy, uploadFilesPolicy, "
                              "isOwner, isReadOnly, isPrivate) VALUES (%1, '%2', 'x', "
                              "'ObjectSynced', 'x', 'x', 0, 0, 0, 0, 0)";
        run(group.arg(0).arg("g0"));
        run(group.arg(5).arg("g5"));
        for (int id = 1; id <= 3; ++id) {
            run(QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (%1, 'd%1')").arg(id));
            // The repeated marker makes the remote id differ from the local one: id 2 becomes (2,
            // 22, 'r2', 5, 'ObjectSynced', 0), and id 1 gets remote id 11 in group 0.
            run(QStringLiteral("INSERT INTO RemoteDocuments VALUES (%1, %1%1, 'r%1', %2, '%3', 0)")
                        .arg(id)
                        .arg(id == 2 ? 5 : 0)
                        .arg(id == 3 ? "ObjectRemoved" : "ObjectSynced"));
        }
        // Documents 1 and 2 get identical sets of dependent rows, so a test can see one set go
        // while its twin stays. Document 3 gets none, which is why the later totals for these
        // tables are 1.
        for (int id = 1; id <= 2; ++id) {
            const QString d = QString::number(id);
            run("INSERT INTO DocumentUrls VALUES (" + d + ", 0, 'http://x')");
            run("INSERT INTO DocumentFolders VALUES (" + d + ", 7, 'ObjectSynced')");
            run("INSERT INTO DocumentFoldersBase VALUES (" + d + ", 7)");
            run("INSERT INTO DocumentContributors (documentId, contribution, lastName) VALUES (" + d
                + ", 'Author', 'Lee')");
            run("INSERT INTO DocumentKeywords VALUES (" + d + ", 'k')");
            run("INSERT INTO DocumentTags VALUES (" + d + ", 't')");
            run("INSERT INTO DocumentNotes (uuid, text, documentId, unlinked) VALUES ('n" + d
                + "', 'note', " + d + ", 0)");
            // The annotation tables start at different non-zero revisions (3 here, 4 for
            // highlights, 2 for file notes), so a revision that is kept can be told from one that
            // is reset.
            run("INSERT INTO RemoteDocumentNotes VALUES ('n" + d + "', 'ObjectSynced', 3)");
            run("INSERT INTO FileHighlights (id, uuid, documentId, fileHash, createdTime, "
                "unlinked) VALUES ("
                + d + ", 'h" + d + "', " + d + ", 'f', 't', 0)");
            run("INSERT INTO FileHighlightRects (highlightId, page, x1, y1, x2, y2) VALUES (" + d
                + ", 1, 0, 0, 1, 1)");
            run("INSERT INTO RemoteFileHighlights VALUES ('h" + d + "', 'ObjectSynced', 4)");
            run("INSERT INTO FileNotes (uuid, documentId, fileHash, page, x, y, note, "
                "modifiedTime, createdTime, unlinked) VALUES ('fn"
                + d + "', " + d + ", 'f', 1, 0, 0, 'n', 't', 't', 0)");
            run("INSERT INTO RemoteFileNotes VALUES ('fn" + d + "', 'ObjectSynced', 2)");
            run("INSERT INTO DocumentFiles (documentId, hash, unlinked, remoteFileUuid) VALUES ("
                + d + ", 'f', 0, 'remote-file')");
        }
        // Attached to document 1, which survives, so an empty table afterwards cannot be explained
        // by the removal of the shared document.
        run("INSERT INTO LastReadStates (documentId, hash, page, verticalPosition) "
            "VALUES (1, 'f', 1, 0)");
        run("INSERT OR REPLACE INTO SyncTokens VALUES (0, 'DocumentsDeleted', '2026-01-01')");
        run("INSERT OR REPLACE INTO SyncTokens VALUES (5, 'Documents', '2026-01-01')");
    }

    void cleanup() { m_db.reset(); }

    void stripsSharedGroupsAndSyncState()
    {
        QVERIFY(RestoreJobCleanupHelper::cleanup(m_db));

        // The shared group's document and everything hanging on it.
        QCOMPARE(count("Documents"), 2);
        QCOMPARE(count("Documents", "id = 2"), 0);
        for (const char *table :
             {"DocumentUrls", "DocumentFolders", "DocumentFoldersBase", "DocumentContributors",
              "DocumentKeywords", "DocumentTags", "DocumentNotes", "FileHighlights", "FileNotes",
              "DocumentFiles", "RemoteDocuments"})
            QVERIFY2(count(table, "documentId = 2") == 0, qPrintable(table));
        // These rows carry no document id. They are found through the parent's key, which works
        // because the seeding derives it from the document number: highlight 2, 'n2', 'h2' and
        // 'fn2'.
        QCOMPARE(count("FileHighlightRects", "highlightId = 2"), 0);
        QCOMPARE(count("RemoteDocumentNotes", "uuid = 'n2'"), 0);
        QCOMPARE(count("RemoteFileHighlights", "uuid = 'h2'"), 0);
        QCOMPARE(count("RemoteFileNotes", "uuid = 'fn2'"), 0);

        // The personal group stays, modified; the shared one is gone.
        QCOMPARE(count("Groups"), 1);
        QCOMPARE(one("SELECT status FROM Groups WHERE id = 0").toString(),
                 QStringLiteral("ObjectModified"));

        // What remains is new to the server.
        QCOMPARE(count("RemoteDocuments"), 1);
        // In SQL, joining text with NULL gives NULL, so ifnull is needed to make a cleared uuid
        // visible in the string. The row started as ObjectSynced, 11 and 'r1'.
        QCOMPARE(one("SELECT status || ' ' || remoteId || ' ' || ifnull(remoteUuid, 'null') "
                     "FROM RemoteDocuments WHERE documentId = 1")
                         .toString(),
                 QStringLiteral("ObjectCreated 0 null"));
        QCOMPARE(one("SELECT status FROM DocumentFolders WHERE documentId = 1").toString(),
                 QStringLiteral("ObjectCreated"));
        // No condition is needed, as only document 1's row is left. The note keeps its revision 3,
        // while the highlight and file note revisions below drop from 4 and 2 to 0.
        QCOMPARE(one("SELECT status || revision FROM RemoteDocumentNotes").toString(),
                 QStringLiteral("ObjectCreated3"));
        QCOMPARE(one("SELECT status || revision FROM RemoteFileHighlights").toString(),
                 QStringLiteral("ObjectCreated0"));
        QCOMPARE(one("SELECT status || revision FROM RemoteFileNotes").toString(),
                 QStringLiteral("ObjectCreated0"));
        QCOMPARE(one("SELECT remoteFileUuid FROM DocumentFiles").toString(), QString(""));
        QCOMPARE(count("FileHighlightRects"), 1);
        QCOMPARE(count("DocumentNotes"), 1);

        // The pending deletion is dropped, the document itself stays local.
        QCOMPARE(count("RemoteDocuments", "documentId = 3"), 0);
        QCOMPARE(count("Documents", "id = 3"), 1);

        QCOMPARE(count("LastReadStates"), 0);
        QCOMPARE(count("SyncTokens", "groupId > 0"), 0);
        // The personal group's deletion token is rewound to the epoch and its row kept, unlike the
        // shared group's token, which is deleted.
        QCOMPARE(one("SELECT token FROM SyncTokens WHERE type = 'DocumentsDeleted'").toString(),
                 QStringLiteral("1970-01-01T00:00:00Z"));
    }

    void missingPerTableTableIsPassed()
    {
        run("DROP TABLE DocumentZotero");
        // Created before the helper runs so that the message about the missing table is captured.
        LogCapture log;
        QVERIFY(RestoreJobCleanupHelper::cleanup(m_db));
        QVERIFY(log.text().contains("DocumentZotero"));
        // The shared document and group are still removed, so the helper goes on with its other
        // work after passing over the missing table.
        QCOMPARE(count("Documents", "id = 2"), 0);
        QCOMPARE(count("Groups"), 1);
    }

    // A failing statement undoes every one that ran before it.
    void failingStatementRollsEverythingBack_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::newRow("first statement") << "LastReadStates";
        // Failing late is the harder case, since there are earlier changes to undo. Both tables
        // named here are required, unlike DocumentZotero in the test above.
        QTest::newRow("a late statement") << "ZoteroNotesApi";
    }

    void failingStatementRollsEverythingBack()
    {
        QFETCH(QString, dropped);
        run("DROP TABLE " + dropped);
        QVERIFY(!RestoreJobCleanupHelper::cleanup(m_db));
        // These totals are the ones init seeded: three documents, two groups, three remote rows
        // and one token for group 5.
        QCOMPARE(count("Documents"), 3);
        QCOMPARE(count("Groups"), 2);
        QCOMPARE(count("RemoteDocuments"), 3);
        QCOMPARE(count("SyncTokens", "groupId > 0"), 1);
        QCOMPARE(one("SELECT status FROM RemoteDocuments WHERE documentId = 1").toString(),
                 QStringLiteral("ObjectSynced"));
        // In the first data row this table was dropped and cannot be counted. In the other, the
        // single row shows that its deletion was undone.
        if (dropped != "LastReadStates")
            QCOMPARE(count("LastReadStates"), 1);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
CORVANTA_TEST_CLASS(RestoreJobCleanupHelperTest)
#include "tst_RestoreJobCleanupHelper.moc"
