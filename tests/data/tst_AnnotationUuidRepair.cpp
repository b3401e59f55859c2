/*
 * Fills a library at schema version 38 with up to three annotations that share a uuid, upgrades it
 * to 39 and checks the rows, sync rows, highlight rectangles and log. The sync status decides what
 * becomes of the copies after the first. If the uuid is not uploaded yet or has no sync row, each
 * gets a new uuid, and if the server knows it, they are deleted. The data rows state both results
 * as the rows left and the new uuids.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/UpgradeFixtureDatabase.h"

#include "libCorvanta/Uuid.h"

#include <QtTest>

// The repair of annotations that share a uuid or have no sync row, as the
// upgrade to version 39 runs it before annotation uuids become unique.
class AnnotationUuidRepairTest : public QObject
{
    Q_OBJECT

private slots:
    void repair_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("status"); // of the uuid's sync row; empty: none
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("newUuids");

        const QString uuid = QStringLiteral("{0e1d2c3b-4a59-4687-9a0b-1c2d3e4f5a6b}");
        const QString highlights = QStringLiteral("FileHighlights");
        const QString notes = QStringLiteral("FileNotes");
        QTest::newRow("nothing to repair") << highlights << uuid << 0 << "" << 0 << 0;
        QTest::newRow("highlight without sync row") << highlights << uuid << 1 << "" << 1 << 0;
        QTest::newRow("two highlights, not yet uploaded")
                << highlights << uuid << 2 << "ObjectCreated" << 2 << 1;
        QTest::newRow("two highlights, uploaded")
                << highlights << uuid << 2 << "ObjectUnchanged" << 1 << 0;
        QTest::newRow("two highlights, changed since the upload")
                << highlights << uuid << 2 << "ObjectModified" << 1 << 0;
        // All three rows stay. The first keeps the uuid and the other two get new ones, hence 3
        // and 2.
        QTest::newRow("three highlights without sync row")
                << highlights << uuid << 3 << "" << 3 << 2;
        QTest::newRow("two notes, not yet uploaded")
                << notes << uuid << 2 << "ObjectCreated" << 2 << 1;
        QTest::newRow("two notes, uploaded") << notes << uuid << 2 << "ObjectUnchanged" << 1 << 0;
        // Pasted unescaped into a condition, this uuid would also match rows with other uuids. The
        // repair has to treat it as a plain value.
        QTest::newRow("a server uuid with quotes")
                << highlights << "x' OR uuid != 'x" << 2 << "ObjectUnchanged" << 1 << 0;
    }

    void repair()
    {
        QFETCH(QString, table);
        QFETCH(QString, uuid);
        QFETCH(int, copies);
        QFETCH(QString, status);
        QFETCH(int, rowsAfter);
        QFETCH(int, newUuids);

        const bool isHighlight = table == QLatin1String("FileHighlights");
        const QString remote = QStringLiteral("Remote") + table;
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        // Stops one version before the repair, where the tables still accept a uuid twice.
        library.upgrade(4, 38);

        SqliteQuery insert(library.db);
        // A highlight with id 11 and a rectangle whatever the table under test,
        // so that a note's id never takes a highlight's rectangles with it.
        if (!isHighlight) {
            QVERIFY(library.exec("INSERT INTO FileHighlights VALUES (11, 'a', 'other', 1, 'f', "
                                 "'2010-01-01T00:00:00Z', 'false')"));
            // With a sync row this highlight needs no repair, so it adds nothing to the row counts
            // or to the log checked below.
            QVERIFY(library.exec(
                    "INSERT INTO RemoteFileHighlights VALUES ('other', 'ObjectUnchanged', 1)"));
            QVERIFY(library.exec("INSERT INTO FileHighlightRects (highlightId, page, x1, y1, x2, "
                                 "y2) VALUES (11, 1, 0, 0, 10, 10)"));
        }
        for (int copy = 0; copy < copies; ++copy) {
            // The copies get the ids 10, 11 and 12, and the queries below find them by the range
            // from 10 to 19.
            const int id = 10 + copy;
            if (isHighlight) {
                QVERIFY(insert.prepare("INSERT INTO FileHighlights VALUES (:id, 'a', :uuid, 1, "
                                       "'f', '2010-01-01T00:00:00Z', 'false')"));
                QVERIFY(insert.bindValue(":id", id));
                QVERIFY(insert.bindValue(":uuid", uuid));
                QVERIFY(insert.exec());
                QVERIFY(library.exec(QStringLiteral("INSERT INTO FileHighlightRects (highlightId, "
                                                    "page, x1, y1, x2, y2) VALUES (%1, 1, 0, 0, "
                                                    "10, 10)")
                                             .arg(id)));
            } else {
                QVERIFY(insert.prepare("INSERT INTO FileNotes VALUES (:id, 'a', :uuid, 1, 'f', 1, "
                                       "0, 0, 'text', 'm', 'c', 'false')"));
                QVERIFY(insert.bindValue(":id", id));
                QVERIFY(insert.bindValue(":uuid", uuid));
                QVERIFY(insert.exec());
            }
        }
        // The copies share one sync row. Its revision 3 differs from the 0 of a new row, so the
        // checks can tell a kept row from one the repair wrote.
        if (!status.isEmpty()) {
            QVERIFY(insert.prepare(
                    QStringLiteral("INSERT INTO %1 VALUES (:uuid, :status, 3)").arg(remote)));
            QVERIFY(insert.bindValue(":uuid", uuid));
            QVERIFY(insert.bindValue(":status", status));
            QVERIFY(insert.exec());
        }
        // Ends the test's own statement before the upgrade changes the tables. The query is
        // prepared again at the end.
        insert.finish();
        // Counted after all inserts, so the extra highlight of the note cases is included and only
        // changes made by the upgrade show.
        const int rectsBefore = library.count("FileHighlightRects");
        const int remoteRowsBefore = library.count(remote);

        LogCapture log;
        library.upgrade(38, 39);

        // The table name fills %1 here and leaves %2 open for a condition. Below it is filled once
        // with the uuid and once with "1", which matches every row in the range.
        const QString kept = QStringLiteral("SELECT id FROM %1 WHERE id >= 10 AND id < 20 AND "
                                            "%2 ORDER BY id")
                                     .arg(table);
        // Quotes are doubled for the SQL literal, so x' becomes x''.
        const QString sameUuid
                = QStringLiteral("uuid = '%1'").arg(QString(uuid).replace("'", "''"));
        // The first row keeps the uuid, the sync row stays with it.
        QCOMPARE(library.strings(kept.arg(sameUuid)),
                 copies > 0 ? QStringList({"10"}) : QStringList());
        QCOMPARE(library.strings(kept.arg("1")).size(), rowsAfter);
        const QStringList renamed = library.strings(
                QStringLiteral("SELECT uuid FROM %1 WHERE id > 10 AND id < 20 AND NOT %2")
                        .arg(table, sameUuid));
        QCOMPARE(renamed.size(), newUuids);
        for (const QString &newUuid : renamed) {
            QVERIFY(!Corvanta::Uuid::fromString(newUuid).isNull());
            QVERIFY(newUuid.startsWith(QLatin1Char('{')));
            // A renamed copy is new to the server, so it starts as ObjectCreated at revision 0
            // whatever the state of the first row.
            QCOMPARE(library.strings(QStringLiteral("SELECT status || '|' || revision FROM %1 "
                                                    "WHERE uuid = '%2'")
                                             .arg(remote, newUuid)),
                     QStringList({"ObjectCreated|0"}));
        }
        // A set drops duplicates, so equal sizes mean that the new uuids differ from each other.
        // This matters with three copies, where two are made.
        QCOMPARE(QSet<QString>(renamed.begin(), renamed.end()).size(), renamed.size());
        if (copies > 0) {
            // An existing sync row must come through with its status and revision, for example
            // "ObjectUnchanged|3". Where there was none, the repair adds "ObjectCreated|0".
            QCOMPARE(library.strings(QStringLiteral("SELECT status || '|' || revision FROM %1 "
                                                    "WHERE %2")
                                             .arg(remote, sameUuid)),
                     QStringList({status.isEmpty() ? QStringLiteral("ObjectCreated|0")
                                                   : status + QStringLiteral("|3")}));
        }
        // Every annotation has exactly one sync row, and no other row changed.
        for (const QString &annotations :
             {QStringLiteral("FileHighlights"), QStringLiteral("FileNotes")}) {
            QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uuid NOT IN "
                                                "(SELECT uuid FROM Remote%1)")
                                         .arg(annotations))
                             .toInt(),
                     0);
        }
        // One row is added per new uuid, and one more if the first annotation had none. Three
        // highlights without a sync row give 2 + 1 = 3 more rows.
        QCOMPARE(library.count(remote),
                 remoteRowsBefore + newUuids + (copies > 0 && status.isEmpty() ? 1 : 0));
        const int deleted = copies - rowsAfter;
        // Two uploaded highlights leave one row, so 2 - 1 = 1 copy is deleted and its rectangle
        // goes too. Deleting a note must leave the number of rectangles as it was.
        QCOMPARE(library.count("FileHighlightRects"), rectsBefore - (isHighlight ? deleted : 0));
        // The rectangle that is left has to belong to the kept highlight, which the total alone
        // does not show.
        if (isHighlight && deleted > 0)
            QCOMPARE(library.one("SELECT COUNT(*) FROM FileHighlightRects WHERE highlightId = 10")
                             .toInt(),
                     1);

        const QString text = log.text();
        // 11 is the id of the second copy, so this message is expected exactly when there is more
        // than one.
        QCOMPARE(text.contains(QRegularExpression(
                         QStringLiteral("Found duplicated UUID in\\s+%1\\s+table\\s+11\\s")
                                 .arg(table))),
                 copies > 1);
        QCOMPARE(text.contains(QStringLiteral("missing an entry in")),
                 status.isEmpty() && copies > 0);
        // The text was taken before the insert below, which is meant to fail.
        QVERIFY(!text.contains(QStringLiteral("SQL Error")));
        if (copies > 0) {
            // Copies row 10 with its uuid but without its id, so that the uuid is what the new row
            // has in common with a unique column. The statement has to prepare without error and
            // fail only when run, which rules out a wrong column name as the cause.
            QVERIFY(insert.prepare(
                    QStringLiteral("INSERT INTO %1 (author, uuid, documentId, fileHash, "
                                   "createdTime, unlinked%2) SELECT author, uuid, documentId, "
                                   "fileHash, createdTime, unlinked%2 FROM %1 WHERE id = 10")
                            .arg(table,
                                 isHighlight ? QString()
                                             : QStringLiteral(", page, x, y, note, "
                                                              "modifiedTime"))));
            QVERIFY(!insert.exec());
        }
    }
};

CORVANTA_TEST_CLASS(AnnotationUuidRepairTest)
#include "tst_AnnotationUuidRepair.moc"
