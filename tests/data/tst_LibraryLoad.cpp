#include "LibraryLoadFixture.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "data/DatabaseLoaderImpl.h"
#include "data/DocumentMapper.h"
#include "data/FieldValues.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "data/RemoteDataStore.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QThread>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <memory>

// Reaches the store's own connection, for rows the program never writes.
class LoadFixtureStore : public LocalDataStore
{
public:
    void exec(const QString &sql)
    {
        SqliteQuery query(m_database);
        QVERIFY2(query.exec(sql), qPrintable(sql));
    }
};

// A library opened by the stores holds what its rows hold: every document
// is compared with one made from the rows read with plain SQL through the
// record's own setters, and every filter's count with a count in SQL.
namespace {

// A column as SQLite gives it, read without the program's query class.
QVariant plainColumn(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf16(
                static_cast<const ushort *>(sqlite3_column_text16(statement, column)));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(statement, column);
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(statement, column));
    }
    default:
        return QVariant();
    }
}

struct PlainRows
{
    explicit PlainRows(const LibraryLoadFixture &fixture)
        : db(LocalDatabaseHandler::loadDatabase(fixture.dir.path(), fixture.account,
                                                fixture.name(), DatabaseLoaderImpl::schemaPaths(),
                                                nullptr))
    { }

    template<typename F>
    void forEachRow(const QString &sql, F f) const
    {
        SqliteQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
        while (query.next())
            f(query.preparedStatement());
    }

    int count(const QString &sql) const
    {
        int result = -1;
        forEachRow(sql, [&](sqlite3_stmt *row) { result = sqlite3_column_int(row, 0); });
        return result;
    }

    // The documents by id, as the record's setters make them from the rows.
    QHash<int, Document::Pointer> documents() const
    {
        QHash<int, Document::Pointer> byId;
        const QMap<DocumentEnums::Field, QString> &columns = DocumentMapper::scalarFields();
        const QList<DocumentEnums::Field> fields = columns.keys();
        forEachRow(QStringLiteral("SELECT %1, id FROM Documents")
                           .arg(columns.values().join(QStringLiteral(", "))),
                   [&](sqlite3_stmt *row) {
                       Document::Pointer document = Document::create(QStringLiteral("dummy-uuid"));
                       document->setId(sqlite3_column_int(row, fields.size()));
                       for (int column = 0; column < fields.size(); ++column) {
                           const QVariant stored = plainColumn(row, column);
                           if (!stored.isNull())
                               document->setFieldValue(fields.at(column),
                                                       DocumentMapper::loadedFieldValue(fields.at(column), stored));
                       }
                       byId.insert(int(document->id()), document);
                   });
        QHash<int, QStringList> keywords;
        forEachRow(QStringLiteral("SELECT documentId, keyword FROM DocumentKeywords"),
                   [&](sqlite3_stmt *row) {
                       keywords[sqlite3_column_int(row, 0)].append(plainColumn(row, 1).toString());
                   });
        QHash<int, QStringList> tags;
        forEachRow(QStringLiteral("SELECT documentId, tag FROM DocumentTags"),
                   [&](sqlite3_stmt *row) {
                       tags[sqlite3_column_int(row, 0)].append(plainColumn(row, 1).toString());
                   });
        QHash<QString, DocumentEnums::Field> fieldOfContribution;
        for (const auto &entry : DocumentMapper::contributorFields())
            fieldOfContribution.insert(QString::fromLatin1(entry.contribution), entry.field);
        QMap<QPair<int, int>, QList<QStringList>> people;
        forEachRow(QStringLiteral("SELECT documentId, contribution, firstNames, lastName FROM "
                                  "DocumentContributors ORDER BY id"),
                   [&](sqlite3_stmt *row) {
                       const QString contribution = plainColumn(row, 1).toString();
                       if (!fieldOfContribution.contains(contribution))
                           return;
                       QStringList person = plainColumn(row, 2).toString().split(
                               QLatin1Char(' '), Qt::SkipEmptyParts);
                       person.append(plainColumn(row, 3).toString());
                       person.removeAll(QString());
                       people[qMakePair(sqlite3_column_int(row, 0),
                                        int(fieldOfContribution.value(contribution)))]
                               .append(person);
                   });
        QHash<int, QList<QUrl>> urls;
        forEachRow(QStringLiteral("SELECT documentId, url FROM DocumentUrls ORDER BY position"),
                   [&](sqlite3_stmt *row) {
                       const QUrl url = QUrl::fromEncoded(plainColumn(row, 1).toByteArray(),
                                                          QUrl::TolerantMode);
                       if (!url.isEmpty())
                           urls[sqlite3_column_int(row, 0)].append(url);
                   });
        QHash<int, QList<DocumentFile>> files;
        forEachRow(QStringLiteral("SELECT documentId, Files.hash, localUrl, unlinked, "
                                  "downloadRestricted, remoteFileUuid FROM DocumentFiles JOIN "
                                  "Files ON DocumentFiles.hash = Files.hash"),
                   [&](sqlite3_stmt *row) {
                       DocumentFile file(plainColumn(row, 1).toString(),
                                         QUrl::fromEncoded(plainColumn(row, 2).toByteArray()));
                       file.setUnlinked(plainColumn(row, 3).toBool());
                       file.setDownloadRestricted(plainColumn(row, 4).toBool());
                       file.setRemoteFileUuid(plainColumn(row, 5).toString());
                       files[sqlite3_column_int(row, 0)].append(file);
                   });
        for (auto it = byId.constBegin(); it != byId.constEnd(); ++it) {
            const Document::Pointer &document = it.value();
            if (keywords.contains(it.key()))
                document->setKeywords(keywords.value(it.key()));
            if (tags.contains(it.key()))
                document->setTags(tags.value(it.key()));
            for (auto person = people.lowerBound(qMakePair(it.key(), 0));
                 person != people.end() && person.key().first == it.key(); ++person)
                document->setFieldValue(DocumentEnums::Field(person.key().second),
                                        person.value());
            if (urls.contains(it.key()))
                document->setUrls(urls.value(it.key()));
            if (files.contains(it.key()))
                document->setFiles(files.value(it.key()));
        }
        return byId;
    }

    SqliteDatabase::Pointer db;
};

// Documents unlike the generated ones: every kind of value the load reads,
// and rows no dialog writes but an older or damaged library may hold.
void addUnusualDocuments(LocalDataStore *store)
{
    Group *library = store->groupFromId(0);
    QList<Document::Pointer> documents;
    Document::Pointer full = Document::create();
    full->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Überblick — 日本の研究 “quoted”"));
    full->setFieldValue(DocumentEnums::TypeField, DocumentEnums::Book);
    full->setKeywords({QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("zeta")});
    full->setTags({QStringLiteral("ünïcode"), QStringLiteral("b")});
    full->setUrls({QUrl(QStringLiteral("https://example.org/a")),
                   QUrl(QStringLiteral("https://example.org/b?q=1"))});
    full->setFieldValue(DocumentEnums::EditorsField,
                        QList<QStringList> {{QStringLiteral("Eve Maria"), QStringLiteral("Ode")},
                                            {QStringLiteral("Ng")}});
    full->setFieldValue(DocumentEnums::TranslatorsField,
                        QList<QStringList> {{QStringLiteral("Tom"), QStringLiteral("Tran")}});
    full->setFieldValue(DocumentEnums::FavouriteField, true);
    full->setFieldValue(DocumentEnums::ReadField, true);
    full->setFieldValue(DocumentEnums::MonthField, 7);
    full->setFieldValue(DocumentEnums::DayField, 31);
    full->setFieldValue(DocumentEnums::PmidField, Q_INT64_C(31415926535));
    full->setFieldValue(DocumentEnums::NoteField, QStringLiteral("<b>bold</b> and\nlines"));
    full->setFieldValue(DocumentEnums::AddedField,
                        QDateTime(QDate(2011, 3, 27), QTime(2, 30), Qt::UTC));
    full->setFiles({DocumentFile(QString(40, QLatin1Char('a')),
                                 QUrl::fromLocalFile(QStringLiteral("/nowhere/ä b.pdf"))),
                    DocumentFile(QString(40, QLatin1Char('b')), QUrl())});
    documents << full << Document::create();
    library->addDocuments(documents);

    // What only the file can hold: a blank title, an unknown privacy, a
    // text cut by a NUL, and people rows of a contribution nobody knows.
    const int fullId = store->idFromDocument(full);
    const int plainId = store->idFromDocument(documents.at(1));
    auto *rows = static_cast<LoadFixtureStore *>(store);
    rows->exec(QStringLiteral("UPDATE Documents SET title = '   ', privacy = 'NoSuchPrivacy', "
                              "publication = 'cut' || char(0) || 'off' WHERE id = %1")
                       .arg(plainId));
    rows->exec(QStringLiteral("INSERT INTO DocumentContributors (documentId, contribution, "
                              "firstNames, lastName) VALUES (%1, 'NoSuchRole', 'X', 'Y'), "
                              "(%1, 'DocumentAuthor', '  A   B ', '')")
                       .arg(fullId));

    // Detail rows of the two documents interleaved, with texts that are not
    // plain ASCII, cut by a NUL, numbers or empty: each is read as the plain
    // reading of the rows reads it.
    const QString people = QStringLiteral(
            "INSERT INTO DocumentContributors (documentId, contribution, firstNames, lastName) "
            "VALUES (%2, 'DocumentEditor', ' Zoë  Ann ', 'Ünal'), "
            "(%1, 'DocumentAuthor', 'Mid' || char(0) || 'Cut', 'Nul'), "
            "(%2, 'NoSuchRole', 'Q', 'R'), (%2, 'DocumentEditor', NULL, 'Solo'), "
            "(%1, 'DocumentAuthor', 12, 34), (%2, 'DocumentÉditor', 'Not', 'Known'), "
            "(%2, 'DocumentEditor', 'Tab' || char(9) || 'Sep  ', ''), "
            "(%1, 'DocumentAuthor' || char(0) || 'x', 'Cut', 'Role'), "
            "(%2, 'DocumentTranslator', '', 'Only')");
    rows->exec(people.arg(fullId).arg(plainId));
    rows->exec(QStringLiteral("INSERT INTO DocumentTags (documentId, tag) VALUES (%2, 'ñandú'), "
                              "(%1, ''), (%2, 7)")
                       .arg(fullId)
                       .arg(plainId));
    rows->exec(QStringLiteral("INSERT INTO DocumentUrls (documentId, position, url) VALUES "
                              "(%2, 0, 'https://example.org/ü?x=1 y'), (%2, 1, ''), "
                              "(%1, 2, 'not a url %zz')")
                       .arg(fullId)
                       .arg(plainId));
    const QString hashes[] = {QString(40, QLatin1Char('c')), QString(40, QLatin1Char('d')),
                              QString(40, QLatin1Char('e')), QString(40, QLatin1Char('f'))};
    rows->exec(QStringLiteral("INSERT INTO Files (hash, localUrl) VALUES ('%1', 'file:///tmp/ü "
                              "raw.pdf'), ('%2', 'https://example.org/remote.pdf'), ('%3', ''), "
                              "('%4', 'file:///tmp/a%20b.pdf')")
                       .arg(hashes[0], hashes[1], hashes[2], hashes[3]));
    rows->exec(QStringLiteral("INSERT INTO DocumentFiles (documentId, hash, unlinked, "
                              "downloadRestricted, remoteFileUuid) VALUES (%2, '%3', 'true', 1, "
                              "'r-ü'), (%1, '%4', 1, 'false', ''), (%2, '%5', 'false', 0, ''), "
                              "(%2, '%6', '0', 'true', 'u')")
                       .arg(fullId)
                       .arg(plainId)
                       .arg(hashes[0], hashes[1], hashes[2], hashes[3]));
}

} // namespace

class LibraryLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryLoadFixture::ensureApplication(); }

    void loadHoldsWhatTheRowsHold_data()
    {
        QTest::addColumn<int>("kind");
        // The sync rows in the order of their documents' ids, as a library
        // that only ever added documents has them, or in the reverse one,
        // as rows written again (a sync's changes) come after the others.
        QTest::addColumn<bool>("syncRowsReversed");
        QTest::newRow("local store") << int(LibraryLoadFixture::Local) << false;
        QTest::newRow("synced store") << int(LibraryLoadFixture::Synced) << false;
        QTest::newRow("synced store, sync rows against the ids")
                << int(LibraryLoadFixture::Synced) << true;
    }

    void loadHoldsWhatTheRowsHold()
    {
        QFETCH(int, kind);
        QFETCH(bool, syncRowsReversed);
        const auto fixtureKind = LibraryLoadFixture::Kind(kind);
        // More documents than one batch of the loader, fewer than the
        // benchmark's.
        LibraryLoadFixture fixture(fixtureKind, 1500);
        {
            std::unique_ptr<LocalDataStore> store(fixture.openStore());
            addUnusualDocuments(store.get());
            if (syncRowsReversed) {
                auto *rows = static_cast<LoadFixtureStore *>(store.get());
                rows->exec(QStringLiteral(
                        "CREATE TEMP TABLE SyncRows AS SELECT * FROM RemoteDocuments"));
                rows->exec(QStringLiteral("DELETE FROM RemoteDocuments"));
                rows->exec(QStringLiteral("INSERT INTO RemoteDocuments SELECT * FROM SyncRows "
                                          "ORDER BY documentId DESC"));
                rows->exec(QStringLiteral("DROP TABLE SyncRows"));
            }
        }
        if (syncRowsReversed) {
            const PlainRows plain(fixture);
            int last = std::numeric_limits<int>::max();
            bool descending = true;
            // The statement the load reads them with, and so its order.
            plain.forEachRow(QStringLiteral("SELECT documentId, status, groupId, remoteUuid, "
                                            "inTrash FROM RemoteDocuments"),
                             [&](sqlite3_stmt *row) {
                                 descending = descending && sqlite3_column_int(row, 0) < last;
                                 last = sqlite3_column_int(row, 0);
                             });
            QVERIFY2(descending, "the sync rows are read in the order of their ids");
        }
        const PlainRows plain(fixture);
        const QHash<int, Document::Pointer> expected = plain.documents();
        QCOMPARE(expected.size(), 1502);

        std::unique_ptr<LocalDataStore> store(fixture.openStore());
        QCOMPARE(store->documentsModifiedSince(QDateTime(), {}).size(), expected.size());
        const QList<Document::Pointer> loaded = store->documentsFromIdList(expected.keys());
        QCOMPARE(loaded.size(), expected.size());
        for (const Document::Pointer &document : loaded) {
            const Document::Pointer want = expected.value(int(document->id()));
            QVERIFY2(want, qPrintable(QString::number(document->id())));
            compareFields(document, want);
            QCOMPARE(store->idFromDocument(document), int(document->id()));
            QCOMPARE(store->documentFromUuid(want->fieldValue<QString>(DocumentEnums::UuidField)),
                     document);
        }

        // Folders: each document's folders and each folder's count.
        QHash<int, QSet<int>> foldersOf;
        plain.forEachRow(QStringLiteral("SELECT documentId, folderId FROM DocumentFolders"),
                         [&](sqlite3_stmt *row) {
                             foldersOf[sqlite3_column_int(row, 0)].insert(
                                     sqlite3_column_int(row, 1));
                         });
        for (const Document::Pointer &document : loaded) {
            QSet<int> folders;
            for (Folder *folder : document->folders())
                folders.insert(store->idFromFolder(folder));
            QCOMPARE(folders, foldersOf.value(int(document->id())));
        }
        Group *library = store->groupFromId(0);
        QVERIFY(library);
        const QList<Folder *> folders = store->allFolders();
        QCOMPARE(folders.size(), LibraryLoadFixture::folderCount);
        if (fixtureKind == LibraryLoadFixture::Synced) {
            // The synced store files the documents into their groups, which
            // counts them in every folder of the group.
            for (Folder *folder : folders) {
                QCOMPARE(folder->count(),
                         plain.count(QStringLiteral("SELECT COUNT(*) FROM DocumentFolders WHERE "
                                                    "folderId = %1")
                                             .arg(store->idFromFolder(folder))));
            }
        }

        // Every filter under every group counts the loaded documents it
        // accepts, and as unread those of them whose row is not read.
        compareFilterCounts(store.get(), loaded, [&](const Document::Pointer &document) {
            return expected.value(int(document->id()))->fieldValue<bool>(DocumentEnums::ReadField);
        });
        if (QTest::currentTestFailed())
            return;

        if (fixtureKind == LibraryLoadFixture::Synced) {
            auto *synced = static_cast<RemoteDataStore *>(store.get());
            int linked = 0;
            plain.forEachRow(QStringLiteral("SELECT documentId, remoteUuid FROM RemoteDocuments"),
                             [&](sqlite3_stmt *row) {
                                 const int id = sqlite3_column_int(row, 0);
                                 const QString uuid = plainColumn(row, 1).toString();
                                 QCOMPARE(synced->remoteUuidFromDocumentLocalId(id), uuid);
                                 if (!uuid.isEmpty())
                                     ++linked;
                             });
            QCOMPARE(linked, 1500);
            for (const Document::Pointer &document : loaded)
                QCOMPARE(document->group(), library);
            // The two added here wait for their upload; the rest are synced.
            QCOMPARE(synced->addedDocumentIds().size(), 2);
            QVERIFY(synced->modifiedDocumentIds().size() <= 2);
        }

        // Nodes that took their counts from another on the load count on
        // their own from the first change on.
        Document::Pointer unreadDocument;
        for (const Document::Pointer &document : loaded) {
            if (!document->fieldValue<bool>(DocumentEnums::ReadField)) {
                unreadDocument = document;
                break;
            }
        }
        QVERIFY(unreadDocument);
        unreadDocument->setFieldValue(DocumentEnums::ReadField, true);
        loaded.last()->setFieldValue(DocumentEnums::DeletionPendingField, true);
        compareFilterCounts(store.get(), loaded, [](const Document::Pointer &document) {
            return document->fieldValue<bool>(DocumentEnums::ReadField);
        });
    }

    // A synced document deleted here keeps its sync row until the server
    // hears of it; reading the rows in order, the load meets that row where
    // no document answers, and must find the next document all the same.
    void documentsAfterADeletedSyncedOneAreInTheLibrary()
    {
        const LibraryLoadFixture fixture(LibraryLoadFixture::Synced, 40);
        QList<int> ids = PlainRows(fixture).documents().keys();
        std::sort(ids.begin(), ids.end());
        QVERIFY(ids.size() > 20);
        const int deleted = ids.at(ids.size() / 2);
        {
            std::unique_ptr<LocalDataStore> store(fixture.openStore());
            auto *rows = static_cast<LoadFixtureStore *>(store.get());
            rows->exec(QStringLiteral("UPDATE RemoteDocuments SET status = 'ObjectRemoved' "
                                      "WHERE documentId = %1")
                               .arg(deleted));
            rows->exec(QStringLiteral("DELETE FROM Documents WHERE id = %1").arg(deleted));
        }
        ids.removeOne(deleted);

        std::unique_ptr<LocalDataStore> store(fixture.openStore());
        Group *library = store->groupFromId(0);
        QVERIFY(library);
        const QList<Document::Pointer> loaded = store->documentsFromIdList(ids);
        QCOMPARE(loaded.size(), ids.size());
        for (const Document::Pointer &document : loaded)
            QVERIFY2(document->group() == library, qPrintable(QString::number(document->id())));
    }

    // The load joins the files of the documents to their rows of Files in
    // memory: each document gets the files the database's join gives it, in
    // the same order, and no file whose hash only looks like one in Files.
    void filesAreJoinedAsTheDatabaseJoinsThem()
    {
        const LibraryLoadFixture fixture(LibraryLoadFixture::Local, 3);
        QList<int> ids = PlainRows(fixture).documents().keys();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids.size(), 3);
        {
            std::unique_ptr<LocalDataStore> store(fixture.openStore());
            auto *rows = static_cast<LoadFixtureStore *>(store.get());
            // Hashes that differ only after a NUL, in case, or in being a
            // blob; one shared by two documents; one with no row in Files.
            rows->exec(QStringLiteral(
                    "INSERT INTO Files (hash, localUrl) VALUES "
                    "('nul' || char(0) || 'one', 'file:///tmp/one.pdf'), "
                    "('nul' || char(0) || 'two', 'file:///tmp/two.pdf'), "
                    "('shared', 'file:///tmp/shared.pdf'), ('CASE', 'file:///tmp/upper.pdf'), "
                    "('blob', 'file:///tmp/text.pdf'), (12, 'file:///tmp/number.pdf')"));
            rows->exec(QStringLiteral(
                    "INSERT INTO DocumentFiles (documentId, hash, unlinked, downloadRestricted, "
                    "remoteFileUuid) VALUES (%1, 'nul' || char(0) || 'two', 0, 0, 'a'), "
                    "(%2, 'shared', 0, 0, 'b'), (%1, 'missing', 0, 0, 'c'), "
                    "(%1, 'shared', 1, 0, 'd'), (%2, 'case', 0, 0, 'e'), "
                    "(%3, CAST('blob' AS BLOB), 0, 0, 'f'), (%1, '12', 0, 1, 'g'), "
                    "(%2, 'nul' || char(0) || 'one', 0, 0, 'h')")
                               .arg(ids.at(0))
                               .arg(ids.at(1))
                               .arg(ids.at(2)));
        }
        const QHash<int, Document::Pointer> expected = PlainRows(fixture).documents();
        // What the database's join gives, spelled out: the fixture's own
        // file of each document first, then the rows above in their order.
        const auto remoteUuids = [](const Document::Pointer &document) {
            QStringList uuids;
            for (const DocumentFile &file : document->files())
                uuids.append(file.remoteFileUuid());
            return uuids;
        };
        QCOMPARE(remoteUuids(expected.value(ids.at(0))),
                 QStringList({QString(), QStringLiteral("a"), QStringLiteral("d"),
                              QStringLiteral("g")}));
        QCOMPARE(remoteUuids(expected.value(ids.at(1))),
                 QStringList({QString(), QStringLiteral("b"), QStringLiteral("h")}));
        QCOMPARE(remoteUuids(expected.value(ids.at(2))), QStringList({QString()}));

        std::unique_ptr<LocalDataStore> store(fixture.openStore());
        const QList<Document::Pointer> loaded = store->documentsFromIdList(ids);
        QCOMPARE(loaded.size(), ids.size());
        for (const Document::Pointer &document : loaded) {
            const Document::Pointer want = expected.value(int(document->id()));
            QVERIFY(want);
            QCOMPARE(remoteUuids(document), remoteUuids(want));
            compareFields(document, want);
            for (int at = 0; at < want->files().size(); ++at)
                QCOMPARE(document->files().at(at).localFile(), want->files().at(at).localFile());
        }
    }

    // The first window of a signed-in user loads the library before the
    // program's event loop runs. A quit asked for during the load's event
    // loop rounds stops the load, and must still end that loop once it
    // starts (which forgets quits asked for before it).
    void quitBeforeTheEventLoopRunsIsKept()
    {
        const LibraryLoadFixture library(LibraryLoadFixture::Local, 5000);
        QCOMPARE(QThread::currentThread()->loopLevel(), 0);
        // Due at the load's first round.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        std::unique_ptr<LocalDataStore> store(
                library.openStore(Notification::create(QString(), false)));
        QVERIFY(store->loadCancelled());
        QVERIFY(!store->isOpen());

        QTimer giveUp;
        giveUp.setSingleShot(true);
        bool gaveUp = false;
        connect(&giveUp, &QTimer::timeout, [&gaveUp] {
            gaveUp = true;
            QCoreApplication::exit(7);
        });
        giveUp.start(TestTime::scaled(5000));
        const int status = QCoreApplication::exec();
        QVERIFY2(!gaveUp, "the quit asked for during the load was lost");
        QCOMPARE(status, 0);
    }

private:
    // Every counting filter under every group counts the documents it
    // accepts, and as unread those of them isRead does not call read.
    static void compareFilterCounts(LocalDataStore *store, const QList<Document::Pointer> &loaded,
                                    const std::function<bool(const Document::Pointer &)> &isRead)
    {
        const QList<Group *> groups = store->groups();
        for (Group *group : groups) {
            QList<Filter *> filters {group};
            while (!filters.isEmpty()) {
                Filter *filter = filters.takeFirst();
                filters += filter->childFilters();
                if (!countsItsMatches(filter))
                    continue;
                int matching = 0;
                int unread = 0;
                for (const Document::Pointer &document : loaded) {
                    if (!filter->accepts(document))
                        continue;
                    ++matching;
                    if (!isRead(document))
                        ++unread;
                }
                const QByteArray where = QByteArray(filter->metaObject()->className()) + ' '
                        + filter->label().toUtf8() + ": " + QByteArray::number(filter->count())
                        + '/' + QByteArray::number(filter->unreadCount()) + " counted, "
                        + QByteArray::number(matching) + '/' + QByteArray::number(unread)
                        + " accepted";
                QVERIFY2(filter->count() == matching, where.constData());
                QVERIFY2(filter->unreadCount() == unread, where.constData());
            }
        }
    }

    // Whether the filter's counts are those of the documents it accepts
    // (some count what they hold in their own way).
    static bool countsItsMatches(Filter *filter)
    {
        static const char *const ownCounts[]
                = {"DeduplicationFilter", "DeletedFilter", "ExternalLibraryGroup",
                   "FilterCollection",    "LibraryGroup",  "RecentlyReadFilter",
                   "ServicesFilter",      "SimpleGroup",   "SpacerEntry",
                   "SyncedEventLog",      "TemplateFilter"};
        for (const char *name : ownCounts) {
            if (filter->inherits(name))
                return false;
        }
        return true;
    }

    // The same fields with the same values of the same types; times in the
    // same time spec.
    static void compareFields(const Document::Pointer &loaded, const Document::Pointer &want)
    {
        const QHash<DocumentEnums::Field, QVariant> got = loaded->fields();
        const QHash<DocumentEnums::Field, QVariant> expected = want->fields();
        const QString id = QString::number(loaded->id());
        QCOMPARE(QSet<DocumentEnums::Field>(got.keyBegin(), got.keyEnd()),
                 QSet<DocumentEnums::Field>(expected.keyBegin(), expected.keyEnd()));
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            const QVariant value = got.value(it.key());
            const QString where
                    = id + QLatin1Char(' ') + DocumentEnums::nameFromField(it.key());
            QVERIFY2(value.userType() == it.value().userType(), qPrintable(where));
            QVERIFY2(Corvanta::valueEquals(value, it.value()), qPrintable(where));
            if (value.userType() == QMetaType::QDateTime) {
                // The load converts times its own way: the same local time,
                // daylight state and text as Qt's conversion.
                const QDateTime time = value.toDateTime();
                const QDateTime wanted = it.value().toDateTime();
                QVERIFY2(time.timeSpec() == wanted.timeSpec(), qPrintable(where));
                QVERIFY2(time.isDaylightTime() == wanted.isDaylightTime(), qPrintable(where));
                QVERIFY2(time.toString(Qt::ISODateWithMs) == wanted.toString(Qt::ISODateWithMs),
                         qPrintable(where));
            }
            if (value.userType() == QMetaType::QString)
                QVERIFY2(value.toString() == it.value().toString(), qPrintable(where));
        }
    }
};

CORVANTA_TEST_CLASS(LibraryLoadTest)
#include "tst_LibraryLoad.moc"
