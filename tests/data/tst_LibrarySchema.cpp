#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "shared/sqlite/SqliteQuery.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The column and constraint definitions of a CREATE TABLE text, in order,
// without comments and with white space collapsed.
QStringList definitionsOf(QString sql)
{
    sql.remove(QRegularExpression(QStringLiteral("/\\*.*\\*/"),
                                  QRegularExpression::DotMatchesEverythingOption
                                          | QRegularExpression::InvertedGreedinessOption));
    const int open = sql.indexOf(QLatin1Char('('));
    const QString body = sql.mid(open + 1, sql.lastIndexOf(QLatin1Char(')')) - open - 1);
    QStringList definitions;
    int depth = 0;
    QString current;
    for (const QChar c : body) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            definitions.append(current.simplified());
            current.clear();
        } else {
            current.append(c);
        }
    }
    definitions.append(current.simplified());
    return definitions;
}

QStringList indexColumns(SqliteDatabase::Pointer db, const QString &index)
{
    QStringList columns;
    SqliteQuery query(db);
    query.exec(QStringLiteral("PRAGMA index_info(%1)").arg(index));
    while (query.next())
        columns.append(query.value(2).toString());
    return columns;
}

// What the two schema files create, in file order: tables with their
// definitions as the files write them, indexes with their table and column,
// and the view.
struct ExpectedObject
{
    QString type;
    QString name;
    QString table;
    QStringList definitions;
};

QVector<ExpectedObject> expectedSchema()
{
    QVector<ExpectedObject> objects;
    const auto table = [&objects](const char *name, const QStringList &definitions) {
        objects.append({QStringLiteral("table"), QString::fromLatin1(name),
                        QString::fromLatin1(name), definitions});
    };
    const auto index = [&objects](const char *name, const char *onTable, const char *column) {
        objects.append({QStringLiteral("index"), QString::fromLatin1(name),
                        QString::fromLatin1(onTable), QStringList {QString::fromLatin1(column)}});
    };

    table("Documents", {"id INTEGER PRIMARY KEY AUTOINCREMENT", "uuid VARCHAR NOT NULL UNIQUE"});
    table("DocumentContributors",
          {"id INTEGER PRIMARY KEY", "documentId INTEGER NOT NULL", "contribution VARCHAR NOT NULL",
           "firstNames VARCHAR", "lastName VARCHAR NOT NULL"});
    index("DocumentContributors_DocumentIdIndex", "DocumentContributors", "documentId");
    table("DocumentFiles",
          {"documentId INTEGER NOT NULL", "hash CHAR[40] NOT NULL", "unlinked BOOLEAN NOT NULL",
           "downloadRestricted BOOLEAN NOT NULL DEFAULT 0",
           "remoteFileUuid CHAR[38] NOT NULL DEFAULT ''"});
    index("DocumentFiles_DocumentIdIndex", "DocumentFiles", "documentId");
    index("DocumentFiles_HashIndex", "DocumentFiles", "hash");
    table("Files", {"hash CHAR[40] PRIMARY KEY", "localUrl VARCHAR NOT NULL"});
    table("DocumentFolders",
          {"documentId INTEGER NOT NULL", "folderId INTEGER NOT NULL", "status VARCHAR NOT NULL",
           "PRIMARY KEY(documentId, folderId)"});
    table("DocumentKeywords",
          {"documentId INTEGER NOT NULL", "keyword VARCHAR NOT NULL",
           "PRIMARY KEY(documentId, keyword)"});
    table("DocumentReferences",
          {"documentId INTEGER NOT NULL", "referencedDocumentId INTEGER NOT NULL",
           "PRIMARY KEY(documentId, referencedDocumentId)"});
    index("DocumentReferences_DocumentIdIndex", "DocumentReferences", "documentId");
    index("DocumentReferences_ReferencedDocumentIdIndex", "DocumentReferences",
          "referencedDocumentId");
    table("DocumentTags",
          {"documentId INTEGER NOT NULL", "tag VARCHAR NOT NULL", "PRIMARY KEY(documentId, tag)"});
    table("DocumentUrls",
          {"documentId INTEGER NOT NULL", "position INTEGER NOT NULL", "url VARCHAR NOT NULL",
           "PRIMARY KEY(documentId, position)"});
    table("Folders",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "uuid VARCHAR UNIQUE NULL",
           "name VARCHAR NOT NULL", "parentId INTEGER NULL", "access VARCHAR NOT NULL",
           "syncPolicy VARCHAR NOT NULL", "downloadFilesPolicy INTEGER NOT NULL",
           "uploadFilesPolicy INTEGER NOT NULL", "publicUrl VARCHAR", "description VARCHAR",
           "creatorName VARCHAR", "creatorProfileUrl VARCHAR",
           "syncPolicyExtended VARCHAR DEFAULT 'SyncPolicyNotSet'"});
    table("FileHighlights",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "author VARCHAR",
           "uuid CHAR[38] NOT NULL UNIQUE", "documentId INTEGER NOT NULL",
           "fileHash CHAR[40] NOT NULL", "createdTime VARCHAR NOT NULL",
           "unlinked BOOLEAN NOT NULL", "color VARCHAR DEFAULT NULL",
           "profileUuid VARCHAR DEFAULT NULL",
           "FOREIGN KEY (documentId) REFERENCES Documents(id)"});
    index("FileHighlights_DocumentIdIndex", "FileHighlights", "documentId");
    index("FileHighlights_FileHashIndex", "FileHighlights", "fileHash");
    table("FileHighlightRects",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "highlightId INTEGER NOT NULL",
           "page INTEGER NOT NULL", "x1 FLOAT NOT NULL", "y1 FLOAT NOT NULL", "x2 FLOAT NOT NULL",
           "y2 FLOAT NOT NULL", "FOREIGN KEY (highlightId) REFERENCES FileHighlights(id)"});
    index("FileHighlightRects_highlightId", "FileHighlightRects", "highlightId");
    table("FileNotes",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "author VARCHAR",
           "uuid CHAR[38] NOT NULL UNIQUE", "documentId INTEGER NOT NULL",
           "fileHash CHAR[40] NOT NULL", "page INTEGER NOT NULL", "x FLOAT NOT NULL",
           "y FLOAT NOT NULL", "note VARCHAR NOT NULL", "modifiedTime VARCHAR NOT NULL",
           "createdTime VARCHAR NOT NULL", "unlinked BOOLEAN NOT NULL", "baseNote VARCHAR",
           "color VARCHAR DEFAULT NULL", "profileUuid VARCHAR DEFAULT NULL",
           "FOREIGN KEY (documentId) REFERENCES Documents(id)"});
    objects.append({QStringLiteral("view"), QStringLiteral("FileReferenceCountsView"),
                    QStringLiteral("FileReferenceCountsView"), QStringList()});
    index("FileNotes_DocumentIdIndex", "FileNotes", "documentId");
    index("FileNotes_FileHashIndex", "FileNotes", "fileHash");
    table("DocumentNotes",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "uuid CHAR[38] NOT NULL UNIQUE",
           "text VARCHAR NOT NULL", "documentId INTEGER NOT NULL UNIQUE",
           "unlinked BOOLEAN NOT NULL", "baseNote VARCHAR",
           "FOREIGN KEY (documentId) REFERENCES Documents(id)"});
    index("DocumentNotes_DocumentIdIndex", "DocumentNotes", "documentId");
    table("ZoteroLastSync", {"time INTEGER NOT NULL"});
    table("ZoteroInformationApi", {"key VARCHAR NOT NULL PRIMARY KEY", "value VARCHAR NULL"});
    table("DocumentZotero",
          {"documentId INTEGER PRIMARY KEY", "zoteroID INTEGER NOT NULL",
           "lastSyncTime INTEGER NOT NULL"});
    table("ZoteroDocumentsApi",
          {"documentId INTEGER NOT NULL UNIQUE", "zoteroKey VARCHAR NOT NULL UNIQUE",
           "zoteroVersion INTEGER NOT NULL", "FOREIGN KEY (documentId) REFERENCES Documents(id)",
           "PRIMARY KEY (documentId, zoteroKey)"});
    table("ZoteroFoldersApi",
          {"folderId INTEGER NOT NULL UNIQUE", "zoteroKey VARCHAR NOT NULL UNIQUE",
           "zoteroVersion INTEGER NOT NULL", "FOREIGN KEY (folderId) REFERENCES Folders(id)",
           "PRIMARY KEY (folderId, zoteroKey)"});
    table("ZoteroNotesApi",
          {"documentId INTEGER NOT NULL UNIQUE", "zoteroKey VARCHAR NOT NULL UNIQUE",
           "zoteroVersion INTEGER NOT NULL", "FOREIGN KEY (documentId) REFERENCES Documents(id)",
           "PRIMARY KEY (documentId, zoteroKey)"});
    table("ZoteroFilesApi",
          {"documentId INTEGER NOT NULL", "zoteroKey VARCHAR NOT NULL UNIQUE",
           "zoteroVersion INTEGER NOT NULL", "FOREIGN KEY (documentId) REFERENCES Documents(id)",
           "PRIMARY KEY (zoteroKey)"});
    table("Stats", {"Action CHAR(50) NOT NULL PRIMARY KEY", "Counter INTEGER NOT NULL"});
    table("Settings", {"key VARCHAR NOT NULL PRIMARY KEY", "value NULL"});
    table("EventLog",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "type VARCHAR NOT NULL",
           "timestamp INTEGER NOT NULL", "sent BOOLEAN NOT NULL"});
    table("EventAttributes",
          {"eventId INTEGER", "attribute VARCHAR NOT NULL", "value VARCHAR NOT NULL",
           "PRIMARY KEY (eventId, attribute)", "FOREIGN KEY (eventId) REFERENCES EventLog(id)"});
    table("FileViewStates",
          {"hash CHAR[40] PRIMARY KEY UNIQUE", "positionx FLOAT NOT NULL",
           "positiony FLOAT NOT NULL", "pagenumber INTEGER NOT NULL", "zoommode INTEGER NOT NULL",
           "zoomfactor FLOAT NOT NULL", "rotation FLOAT NOT NULL"});
    table("NotDuplicates",
          {"uuid1 CHAR[64] NOT NULL", "uuid2 CHAR[64] NOT NULL", "PRIMARY KEY (uuid1, uuid2)"});
    table("HtmlLocalStorage",
          {"origin VARCHAR NOT NULL", "key VARCHAR NOT NULL", "value VARCHAR NULL",
           "PRIMARY KEY (origin, key)"});
    table("ImportHistory",
          {"path VARCHAR NOT NULL PRIMARY KEY", "importCount INTEGER NOT NULL",
           "ignore BOOLEAN NOT NULL"});
    table("LastReadStates",
          {"documentId INTEGER NOT NULL", "hash VARCHAR NOT NULL", "page INTEGER NOT NULL",
           "horizontalPosition FLOAT", "verticalPosition FLOAT NOT NULL", "zoomMode INTEGER",
           "zoomFactor FLOAT", "rotation INTEGER", "status VARCHAR", "timestamp VARCHAR",
           "PRIMARY KEY (documentId, hash)", "FOREIGN KEY (documentId) REFERENCES Documents(id)"});
    table("Profiles",
          {"uuid VARCHAR NOT NULL UNIQUE", "firstName VARCHAR", "lastName VARCHAR",
           "displayName VARCHAR", "link VARCHAR", "clientData TEXT", "photo BLOB", "lastsync TEXT",
           "isSelf INTEGER NOT NULL", "PRIMARY KEY(uuid)"});

    table("RemoteDocuments",
          {"documentId INTEGER", "remoteId INTEGER", "remoteUuid VARCHAR UNIQUE NULL",
           "groupId INTEGER NOT NULL", "status VARCHAR NOT NULL", "inTrash BOOLEAN NOT NULL",
           "PRIMARY KEY(documentId,remoteUuid)"});
    index("RemoteDocuments_DocumentIdIndex", "RemoteDocuments", "documentId");
    table("Groups",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "remoteId INTEGER",
           "remoteUuid VARCHAR UNIQUE NULL", "name VARCHAR", "groupType VARCHAR NOT NULL",
           "status VARCHAR NOT NULL", "access VARCHAR NOT NULL", "syncPolicy VARCHAR NOT NULL",
           "downloadFilesPolicy INTEGER NOT NULL", "uploadFilesPolicy INTEGER NOT NULL",
           "publicUrl VARCHAR", "isOwner BOOL NOT NULL", "isReadOnly BOOLEAN NOT NULL",
           "isPrivate BOOLEAN NOT NULL", "iconName VARCHAR NULL",
           "syncPolicyExtended VARCHAR DEFAULT 'SyncPolicyNotSet'"});
    table("RemoteFolders",
          {"folderId INTEGER PRIMARY KEY", "remoteUuid VARCHAR UNIQUE NULL", "remoteId INTEGER",
           "parentRemoteId INTEGER", "groupId INTEGER", "status VARCHAR NOT NULL",
           "version INTEGER NOT NULL"});
    table("DocumentDetailsBase",
          {"documentId INTEGER NOT NULL", "fieldId INTEGER NOT NULL", "originalValue VARCHAR",
           "conflictValue VARCHAR", "PRIMARY KEY(documentId,fieldId)"});
    index("DocumentDetailsBase_DocumentIdIndex", "DocumentDetailsBase", "documentId");
    table("DocumentFields", {"fieldId INTEGER PRIMARY KEY AUTOINCREMENT", "name VARCHAR NOT NULL"});
    table("DocumentVersion", {"documentId INTEGER PRIMARY KEY", "version VARCHAR"});
    for (const char *name : {"RemoteFileHighlights", "RemoteFileNotes", "RemoteDocumentNotes"})
        table(name,
              {"uuid CHAR[38] PRIMARY KEY", "status VARCHAR NOT NULL",
               "revision INTEGER NOT NULL"});
    table("DocumentFoldersBase",
          {"documentId INTEGER NOT NULL", "folderId INTEGER NOT NULL",
           "PRIMARY KEY (documentId,folderId)"});
    index("DocumentFoldersBase_DocumentIdIndex", "DocumentFoldersBase", "documentId");
    table("Resources", {"id VARCHAR PRIMARY KEY", "type VARCHAR NOT NULL", "iconData BLOB"});
    table("CanonicalDocuments",
          {"id INTEGER PRIMARY KEY AUTOINCREMENT", "uuid VARCHAR NOT NULL UNIQUE",
           "catalogUrl VARCHAR", "downloadUrl VARCHAR", "lastModified INTEGER NOT NULL"});
    table("DocumentCanonicalIds",
          {"documentId INTEGER PRIMARY KEY", "canonicalId INTEGER NOT NULL",
           "timestamp INTEGER NOT NULL"});
    index("DocumentCanonicalIds_CanonicalIdIndex", "DocumentCanonicalIds", "canonicalId");
    table("SyncTokens",
          {"groupId INTEGER NOT NULL DEFAULT 0", "type VARCHAR NOT NULL", "token VARCHAR NOT NULL",
           "PRIMARY KEY (groupId, type)"});
    index("SyncTokens_GroupIdIndex", "SyncTokens", "groupId");
    index("SyncTokens_TypeIndex", "SyncTokens", "type");
    return objects;
}

QString describe(const QString &type, const QString &name, const QString &table)
{
    return QStringLiteral("%1 %2 on %3").arg(type, name, table);
}

} // namespace

class LibrarySchemaTest : public QObject
{
    Q_OBJECT

private:
    LibraryTestDatabase *m_library = nullptr;

private slots:
    void initTestCase() { m_library = new LibraryTestDatabase(false); }
    void cleanupTestCase() { delete m_library; }

    void newDatabaseHoldsEveryObjectInOrder()
    {
        QStringList expected;
        for (const ExpectedObject &object : expectedSchema())
            expected.append(describe(object.type, object.name, object.table));
        QStringList actual;
        SqliteQuery query(m_library->db);
        QVERIFY(query.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE "
                                          "name NOT LIKE 'sqlite_%' ORDER BY rowid")));
        while (query.next())
            actual.append(describe(query.value(0).toString(), query.value(1).toString(),
                                   query.value(2).toString()));
        QCOMPARE(actual, expected);
    }

    void objectDefinitions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("definitions");
        for (const ExpectedObject &object : expectedSchema())
            QTest::newRow(qPrintable(object.name))
                    << object.type << object.name << object.definitions;
    }

    void objectDefinitions()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QStringList, definitions);

        const QString sql
                = m_library
                          ->one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'")
                                        .arg(name))
                          .toString();
        if (type == QLatin1String("table")) {
            QCOMPARE(definitionsOf(sql), definitions);
        } else if (type == QLatin1String("index")) {
            QCOMPARE(indexColumns(m_library->db, name), definitions);
            QVERIFY(!sql.contains(QLatin1String("UNIQUE")));
        } else {
            QCOMPARE(sql,
                     QStringLiteral(
                             "CREATE VIEW FileReferenceCountsView AS SELECT hash, COUNT(hash) AS "
                             "referenceCount FROM DocumentFiles GROUP BY hash"));
        }
    }

    void schemaPathsNameTheEmbeddedFiles()
    {
        const QStringList paths = DatabaseLoaderImpl::schemaPaths();
        QCOMPARE(paths, (QStringList {":/DataStoreSchema.sql", ":/RemoteDataStoreSchema.sql"}));
        for (const QString &path : paths)
            QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    void zeroLengthFileGetsTheFullSchema()
    {
        LibraryTestDatabase library(false);
        library.db.reset();
        QFile file(library.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        QCOMPARE(QFileInfo(library.path()).size(), 0);

        LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::OpenFailed;
        SqliteDatabase::Pointer db = library.open(&error);
        QCOMPARE(error, LocalDatabaseHandler::NoError);
        QVERIFY(db && db->isOpenEncrypted());
        QCOMPARE(
                SqliteUtils::queryResultOneData(db,
                                                QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                                               "WHERE name NOT LIKE 'sqlite_%'"))
                        .toInt(),
                expectedSchema().size());
    }

    void databaseWithOneTableGetsNothing()
    {
        LibraryTestDatabase library(false);
        QVERIFY(library.exec(QStringLiteral("DROP VIEW FileReferenceCountsView")));
        for (const QString &name : SqliteUtils::tableList(library.db)) {
            if (name != QLatin1String("Files") && !name.startsWith(QLatin1String("sqlite_")))
                QVERIFY2(library.exec(QStringLiteral("DROP TABLE %1").arg(name)), qPrintable(name));
        }
        library.db.reset();

        SqliteDatabase::Pointer db = library.open();
        QVERIFY(db);
        QCOMPARE(SqliteUtils::queryResultOneData(
                         db,
                         QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE name "
                                        "NOT LIKE 'sqlite_%'"))
                         .toString(),
                 QStringLiteral("Files"));
    }
};

CORVANTA_TEST_CLASS(LibrarySchemaTest)
#include "tst_LibrarySchema.moc"
