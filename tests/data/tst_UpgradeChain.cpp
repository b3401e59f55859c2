#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/UpgradeDriverRun.h"
#include "data/UpgradeFixtureDatabase.h"

#include "data/DataCleaner.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/Document.h"
#include "data/DocumentMapper.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "services/backup/BackupService.h"
#include "shared/settings/Settings.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QtTest>

namespace {

// Takes the place of the real backup, so that no backup is written while the tests can still see
// how often one was asked for.
class NoBackupService : public BackupService
{
public:
    bool createInternalBackupNow(bool, const SqliteDatabase::Pointer &) override
    {
        ++calls;
        // Reports success, so that the upgrade carries on as after a completed backup.
        return true;
    }
    int calls = 0;
};

// Tables, their columns (by name), indexes, views and triggers of a
// database, one line each, sorted.
QStringList schemaOf(SqliteDatabase::Pointer database)
{
    QStringList lines;
    SqliteQuery query(database);
    // Names starting with sqlite_ belong to SQLite itself, such as the automatic indexes, and
    // would differ without the library's own schema being different.
    query.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE "
                              "'sqlite_%' ORDER BY name"));
    while (query.next()) {
        const QString type = query.value(0).toString();
        const QString name = query.value(1).toString();
        lines.append(type + QLatin1Char(' ') + name);
        // Columns are listed for tables alone; a view, index or trigger is compared by its type
        // and name.
        if (type != QLatin1String("table"))
            continue;
        SqliteQuery info(database);
        info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name));
        // Value 1 of a table_info row is the column's name. A table Documents with a column title
        // gives "table Documents" and "column Documents.title".
        while (info.next())
            lines.append(QStringLiteral("column %1.%2").arg(name, info.value(1).toString()));
    }
    // Sorting takes the position of columns out of the comparison: a column that a step appended
    // at the end equals one that a new library has in the middle.
    lines.sort();
    return lines;
}

// Every row of every table, for telling whether a file changed at all.
QStringList contentOf(SqliteDatabase::Pointer database)
{
    QStringList lines;
    for (const QString &table :
         UpgradeFixtureDatabase::strings(database,
                                         QStringLiteral("SELECT name FROM sqlite_master "
                                                        "WHERE type = 'table' ORDER BY "
                                                        "name"))) {
        SqliteQuery query(database);
        query.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.columnCount(); ++i)
                values.append(query.value(i).toString());
            // A row with the values 1 and a in table T becomes "T:1|a". An empty table adds no
            // line, so a new but empty table shows up in schemaOf() and not here.
            lines.append(table + QLatin1Char(':') + values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

// The lines of one list missing from the other, both ways, for a readable
// failure message; empty when the two hold the same lines.
QString difference(const QStringList &expected, const QStringList &actual)
{
    // Only membership is compared: neither the order of the lines nor how often one is repeated
    // makes a difference. The lists a, b and b, a, a therefore count as equal.
    QStringList missing;
    for (const QString &line : expected) {
        if (!actual.contains(line))
            missing.append(line);
    }
    QStringList extra;
    for (const QString &line : actual) {
        if (!expected.contains(line))
            extra.append(line);
    }
    if (missing.isEmpty() && extra.isEmpty())
        return QString();
    // Both texts go in with a single arg() call. With two chained calls, a percent sign followed
    // by a digit in the first text would be taken for a placeholder, and the fixture has a file
    // name containing "%232".
    return QStringLiteral("missing:\n%1\nextra:\n%2").arg(missing.join('\n'), extra.join('\n'));
}

QStringList folderNames(const Document::Pointer &document)
{
    QStringList names;
    for (Folder *folder : document->folders())
        names.append(folder->name());
    // The order in which a document lists its folders is not part of the check.
    names.sort();
    return names;
}

// Hash and location in one line, so that a file paired with the wrong hash is noticed. The order
// of the files is kept.
QStringList localFiles(const Document::Pointer &document)
{
    QStringList files;
    for (const DocumentFile &file : document->files())
        files.append(file.hash() + QLatin1Char(' ') + file.localFile().toString());
    return files;
}

// A person is a list of name parts. Joining them with a slash keeps the borders visible: James, D.
// and Watson give "James/D./Watson", which differs from a name whose middle initial has slipped
// into the first part. The order of the people is kept, as it matters for authors.
QStringList people(const Document::Pointer &document, DocumentEnums::Field field)
{
    QStringList names;
    for (const QStringList &person : document->fieldValue<QList<QStringList>>(field))
        names.append(person.join(QLatin1Char('/')));
    return names;
}

// toString() gives the readable form of an address, in which an encoded blank appears as a blank.
QStringList urls(const Document::Pointer &document)
{
    QStringList texts;
    for (const QUrl &url : document->urls())
        texts.append(url.toString());
    return texts;
}

} // namespace

// The whole chain of upgrade steps, from the oldest library the program can
// meet to the current schema, through the real loader and driver.
class UpgradeChainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Repair settings from earlier tests would change the driver's path, so both are switched off
    // before each test.
    void init()
    {
        Settings::global()->setValue(Settings::General_RepairDatabase, false,
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::General_RepairDatabaseFailed, false,
                                     Settings::PersistentStorage);
        // The overriding pointer set below owns the service; m_backup is a plain second pointer
        // for reading the counter, valid until cleanup() takes the override away. A new object for
        // each test starts the count at 0.
        m_backup = new NoBackupService;
        BackupService::setOverwritten(BackupService::Pointer(m_backup));
    }

    void cleanup() { BackupService::setOverwritten(BackupService::Pointer()); }

    void versionFourLoadsWithTheCurrentSchemaAndItsDocuments()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        // The fixture's own connection has to be gone before the store opens the same file, or two
        // connections would compete for it during the upgrade.
        library.db->close();
        library.db.reset();

        LogCapture log;
        // "library" is the name the fixture's file has at this point; the store opens it through
        // the real loader, which runs the upgrade.
        LocalDataStore store(library.folder(), library.account(), QStringLiteral("library"),
                             nullptr,
                             QSharedPointer<DatabaseLoader>(
                                     new DatabaseLoaderImpl(Notification::Pointer(), {})));
        // On failure the end of the log is printed too, limited to 4000 characters, since the
        // failing step is reported near the end.
        QVERIFY2(store.isOpen(), qPrintable(store.openError().message + log.text().right(4000)));
        // One backup for the whole chain, not one for each step.
        QCOMPARE(m_backup->calls, 1);

        // The documents, as the program of that time showed them.
        const Document::Pointer folding
                = store.documentFromUuid(QStringLiteral("{3f2b8c1e-5a4d-4e8f-9b7a-1c2d3e4f5a6b}"));
        QVERIFY(folding);
        QCOMPARE(folding->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Protein folding in the crowded cell"));
        QCOMPARE(folding->fieldValue<QString>(DocumentEnums::PublicationField),
                 QStringLiteral("Nature"));
        QCOMPARE(folding->fieldValue<int>(DocumentEnums::YearField), 2009);
        QCOMPARE(folding->fieldValue<QString>(DocumentEnums::AbstractField),
                 QStringLiteral("How chaperones help."));
        // The repair passes turn the note's non-breaking space entities into blanks.
        QCOMPARE(folding->fieldValue<QString>(DocumentEnums::NoteField),
                 QStringLiteral("<p>Read twice for the seminar</p>"));
        QCOMPARE(people(folding, DocumentEnums::AuthorsField),
                 QStringList({"Franz-Ulrich/Hartl", "Manajit/Hayer-Hartl"}));
        QCOMPARE(folding->tags(), QStringList {"seminar"});
        QCOMPARE(folding->keywords(), QStringList({"chaperones", "protein folding"}));
        QCOMPARE(urls(folding),
                 QStringList({"http://www.example.com/folding",
                              "http://dx.doi.org/10.1038/nature08009"}));
        QCOMPARE(localFiles(folding),
                 QStringList {"a94a8fe5ccb19ba61c4c0873d391e987982fbbd3 "
                              "file:///home/user/Papers/Protein folding.pdf"});
        QCOMPARE(folderNames(folding), QStringList({"Proteins", "Reading"}));
        // Compared in UTC, so that the result does not depend on the time zone of the machine.
        QCOMPARE(folding->fieldValue<QDateTime>(DocumentEnums::AddedField).toUTC(),
                 QDateTime(QDate(2010, 3, 1), QTime(10, 0), Qt::UTC));

        const Document::Pointer gene
                = store.documentFromUuid(QStringLiteral("{8a7b6c5d-4e3f-4a2b-8c1d-0e9f8a7b6c5d}"));
        QVERIFY(gene);
        QCOMPARE(gene->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Molecular Biology of the Gene"));
        // Authors and editors are checked apart, so that a step which mixes the two roles is
        // caught.
        QCOMPARE(people(gene, DocumentEnums::AuthorsField), QStringList {"James/D./Watson"});
        QCOMPARE(people(gene, DocumentEnums::EditorsField), QStringList {"Tania/A./Baker"});
        QCOMPARE(urls(gene), QStringList {"http://www.example.com/gene book"});
        // "%23" is an encoded number sign, so the file on disk is "Gene notes #2.pdf". It has to
        // stay encoded: a bare # would start the fragment and cut the path short.
        QCOMPARE(localFiles(gene),
                 QStringList {"7c4a8d09ca3762af61e59520943dc26494f8941b "
                              "file:///home/user/Papers/Gene notes %232.pdf"});
        QCOMPARE(folderNames(gene), QStringList {"Reading"});

        const Document::Pointer shared
                = store.documentFromUuid(QStringLiteral("{c4d5e6f7-0a1b-4c2d-9e3f-4a5b6c7d8e9f}"));
        QVERIFY(shared);
        QCOMPARE(shared->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Shared reading on ribosomes"));

        // The annotations of that time, with their later columns.
        store.commitAutoTransaction();
        // The upgraded library is looked up under the account's new database key, no longer as
        // "library". The commit above comes first because the second connection opened below sees
        // committed data alone.
        const QString path
                = QFileInfo(library.folder() + QLatin1Char('/') + library.account().newDatabaseKey()
                            + QStringLiteral(".sqlite"))
                          .absoluteFilePath();
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        const SqliteDatabase::Pointer upgraded = LocalDatabaseHandler::loadDatabase(
                library.folder(), library.account(), library.account().newDatabaseKey(),
                DatabaseLoaderImpl::schemaPaths(), nullptr);
        QCOMPARE(UpgradeFixtureDatabase::strings(
                         upgraded,
                         QStringLiteral("SELECT value FROM SchemaVersion WHERE key = "
                                        "'schemaVersion'")),
                 QStringList {"87"});
        // In SQL, joining text with NULL gives NULL, so a highlight that lost its document would
        // not produce the expected line. Both highlights must still point to document 1.
        QCOMPARE(UpgradeFixtureDatabase::strings(
                         upgraded,
                         QStringLiteral("SELECT uuid || ' ' || documentId FROM "
                                        "FileHighlights ORDER BY uuid")),
                 QStringList({"5b1e2f3a-4c5d-4e6f-8a9b-0c1d2e3f4a5b 1",
                              "6c2f3a4b-5d6e-4f7a-9b0c-1d2e3f4a5b6c 1"}));
        // Inner joins return the row only if both links survived: document 3 to its remote row,
        // and that row to the group.
        QCOMPARE(UpgradeFixtureDatabase::strings(
                         upgraded,
                         QStringLiteral("SELECT Documents.title || ' ' || Groups.name "
                                        "FROM Documents JOIN RemoteDocuments ON "
                                        "RemoteDocuments.documentId = Documents.id JOIN "
                                        "Groups ON Groups.id = RemoteDocuments.groupId "
                                        "WHERE Documents.id = 3")),
                 QStringList {"Shared reading on ribosomes Ribosome lab"});
        QCOMPARE(UpgradeFixtureDatabase::strings(
                         upgraded, QStringLiteral("SELECT COUNT(*) FROM FileHighlightRects")),
                 QStringList {"3"});
        QCOMPARE(UpgradeFixtureDatabase::strings(
                         upgraded, QStringLiteral("SELECT note || ' ' || page FROM FileNotes")),
                 QStringList {"Compare with figure 2 3"});

        // The schema of a library created now, except what the table
        // rebuilds cannot give back: one index of the synchronisation rows
        // and the DEFAULT clauses (only names are compared here).
        QTemporaryDir freshFolder;
        // A new random profile uuid in a folder of its own keeps the comparison library apart from
        // the fixture's account and file.
        Account freshAccount;
        freshAccount.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        {
            // The block ends the store, and with it its connection, before the file is opened
            // again to read the schema.
            LocalDataStore fresh(freshFolder.path(), freshAccount, freshAccount.newDatabaseKey(),
                                 nullptr,
                                 QSharedPointer<DatabaseLoader>(
                                         new DatabaseLoaderImpl(Notification::Pointer(), {})));
            QVERIFY(fresh.isOpen());
        }
        const SqliteDatabase::Pointer created = LocalDatabaseHandler::loadDatabase(
                freshFolder.path(), freshAccount, freshAccount.newDatabaseKey(),
                DatabaseLoaderImpl::schemaPaths(), nullptr);
        QStringList expected = schemaOf(created);
        expected.removeAll(QStringLiteral("index RemoteDocuments_RemoteIdIndex"));
        // What the steps keep of the old schema on purpose: the last sync
        // time's table (read by the sync token step) and the reference-only
        // flag (read by the data update).
        QStringList actual = schemaOf(upgraded);
        // Each of these lines must be there exactly once. If a step starts dropping one of them,
        // the test fails here and the list of exceptions has to be shortened, instead of the
        // change passing unnoticed.
        for (const char *line :
             {"table SynchronisationToken", "column SynchronisationToken.lastSync",
              "column Documents.onlyReference"})
            QVERIFY(actual.removeAll(QString::fromLatin1(line)) == 1);
        const QString schemaDifference = difference(expected, actual);
        QVERIFY2(schemaDifference.isEmpty(), qPrintable(schemaDifference));
    }

    // A step that fails late in the chain leaves the library as the last
    // run of the program committed it.
    void failureAtEightyLeavesTheFileAsItWas()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        // Done before the snapshots and committed, so that whatever it writes belongs to the state
        // the failed run must return to.
        DocumentMapper::populateDocumentsTable(library.db);
        library.db->commitAutoTransaction();
        const QStringList before = contentOf(library.db);
        const QStringList schemaBefore = schemaOf(library.db);

        DataCleaner cleaner;
        // Step 80 alone is replaced. The steps before it are the real ones and change tables and
        // rows, so the rollback has genuine work to undo.
        cleaner.upgrader().addReplaceUpgradeStep(80, [](SqliteDatabase::Pointer database) {
            ExceptionSqlQueryToLog(database).exec(
                    QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
        });
        LogCapture log;
        const DataCleaner::Error error = runUpgradeDriver(cleaner, library.db);
        QCOMPARE(error.code, int(DataCleaner::Error::UpgradeError));
        QVERIFY2(error.message.contains(QStringLiteral("NoSuchTable")), qPrintable(error.message));
        QVERIFY(log.text().contains(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")));
        // The backup is asked for even though the run fails later, so it comes before the failing
        // step.
        QCOMPARE(m_backup->calls, 1);

        // Read back through a connection of its own, from the file.
        library.db->close();
        // Still opened as "library": the driver was run directly, without the store, and the file
        // has kept its name.
        const SqliteDatabase::Pointer reopened = LocalDatabaseHandler::loadDatabase(
                library.folder(), library.account(), QStringLiteral("library"),
                DatabaseLoaderImpl::schemaPaths(), nullptr);
        // The driver's bookkeeping tables are made before its transaction
        // (the loader's check makes them too); they stay empty.
        QStringList schemaAfter = schemaOf(reopened);
        // Here the number of removed lines is not checked, unlike in the test above: these tables
        // may be present but are not required.
        for (const char *line :
             {"table RunsSinceLastCleanup", "column RunsSinceLastCleanup.time",
              "table SchemaVersion", "column SchemaVersion.key", "column SchemaVersion.value"})
            schemaAfter.removeAll(QString::fromLatin1(line));
        const QString schemaDifference = difference(schemaBefore, schemaAfter);
        QVERIFY2(schemaDifference.isEmpty(), qPrintable(schemaDifference));
        // The bookkeeping tables left out of the schema comparison need no exception here as long
        // as they are empty, since an empty table gives no line. A row left in one of them would
        // be reported as extra.
        const QString contentDifference = difference(before, contentOf(reopened));
        QVERIFY2(contentDifference.isEmpty(), qPrintable(contentDifference));
    }

private:
    // Not owned, and null until init() has run.
    NoBackupService *m_backup = nullptr;
};

CORVANTA_TEST_CLASS(UpgradeChainTest)
#include "tst_UpgradeChain.moc"
