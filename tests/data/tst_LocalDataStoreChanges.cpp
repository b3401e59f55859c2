#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/Folder.h"
#include "data/Group.h"
#include "shared/log/ApplicationLog.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>
#include <sys/resource.h>

namespace {

// Only the title is set here. A test that needs an importer, files or tags sets them before it
// adds the document, so that they are part of the first write.
Document::Pointer changesDocument(const QString &title)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    return document;
}

// Forty copies of one letter, so hashes of different letters differ and sort by letter.
// changesHash('a') is "aaaa…", which setListValue() shortens to the path /papers/aaaa.pdf.
QString changesHash(char c)
{
    return QString(40, QLatin1Char(c));
}

// Rows of one column of a table, in row order, as text.
QStringList changesColumn(const TestLibraryStore &library, const QString &sql)
{
    // The results of prepare() and exec() are not looked at: a statement that fails gives an empty
    // list, and a comparison with expected rows then fails. A NULL in the column comes out as an
    // empty string.
    QStringList values;
    SqlQuery query(library.connection(), nullptr);
    query.prepare(sql);
    query.exec();
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

// Records, in order, every write of the title and abstract columns.
void recordFieldWrites(const TestLibraryStore &library)
{
    SqliteDatabase::Pointer db = library.connection();
    // A failing QVERIFY in a helper marks the test as failed but returns from the helper alone.
    // AUTOINCREMENT makes seq grow with each insert, so ordering by it gives the order of the
    // writes.
    QVERIFY(SqliteUtils::exec(db,
                              QStringLiteral("CREATE TABLE FieldWrites (seq INTEGER PRIMARY "
                                             "KEY AUTOINCREMENT, field TEXT, value TEXT)")));
    // The one argument fills all four places of %1, so "title" gives the trigger Record_title,
    // which stores ('title', new.title). The triggers see updates and not inserts, and they fire
    // even when an update sets the value the row already had. Callers add their documents first,
    // so that the log starts with the change under test.
    for (const QString &column : {QStringLiteral("title"), QStringLiteral("abstract")}) {
        QVERIFY(SqliteUtils::exec(
                db,
                QStringLiteral("CREATE TRIGGER Record_%1 AFTER UPDATE OF %1 ON Documents "
                               "BEGIN INSERT INTO FieldWrites (field, value) VALUES ('%1', "
                               "new.%1); END")
                        .arg(column)));
    }
}

// One text for each recorded write, oldest first: a title set to After gives "title=After".
// Joining with a NULL value gives NULL in SQL, which reads back as an empty string.
QStringList fieldWrites(const TestLibraryStore &library)
{
    return changesColumn(
            library, QStringLiteral("SELECT field || '=' || value FROM FieldWrites ORDER BY seq"));
}

// Notices every removal request of a folder.
void noteRemovalRequests(Folder *folder, QList<Folder *> *requested)
{
    // The folder is also the context of the connection, so the connection ends with the folder.
    // The list is held by pointer and has to outlive the last request. The slot just notes the
    // folder and removes nothing.
    QObject::connect(folder, &Filter::removalRequested, folder,
                     [folder, requested] { requested->append(folder); });
}

// A list field's value as texts: people as "first|last", links as text,
// files by their hashes.
QStringList listTexts(DocumentEnums::Field field, const QVariant &value)
{
    // Brings the differently typed list values to one comparable form: the person {"Ada",
    // "Lovelace"} becomes "Ada|Lovelace". Tags, keywords and file hashes are string lists already
    // and take the default branch.
    QStringList texts;
    switch (field) {
    case DocumentEnums::AuthorsField:
    case DocumentEnums::EditorsField:
        for (const QStringList &person : value.value<QList<QStringList>>())
            texts.append(person.join(QLatin1Char('|')));
        return texts;
    case DocumentEnums::UrlsField:
        for (const QUrl &url : value.value<QList<QUrl>>())
            texts.append(url.toString());
        return texts;
    default:
        return value.toStringList();
    }
}

// The counterpart of setListValue(): reads a field back in the form listTexts() gives for the
// value that was set. Files are read from document->files() and reduced to their hashes, so their
// paths play no part in a comparison.
QStringList listValue(const Document::Pointer &document, DocumentEnums::Field field)
{
    if (field != DocumentEnums::FilesField)
        return listTexts(field, document->fieldValue<QVariant>(field));
    QStringList hashes;
    for (const DocumentFile &file : document->files())
        hashes.append(file.hash());
    return hashes;
}

// Lets one test body drive all list fields. For files the value is a list of hashes, and each gets
// a path made of its first four characters, so two hashes that start alike would share a path.
void setListValue(const Document::Pointer &document, DocumentEnums::Field field,
                  const QVariant &value)
{
    if (field != DocumentEnums::FilesField) {
        document->setFieldValue(field, value);
        return;
    }
    QList<DocumentFile> files;
    for (const QString &hash : value.toStringList())
        files.append(DocumentFile(
                hash, QUrl::fromLocalFile(QStringLiteral("/papers/%1.pdf").arg(hash.left(4)))));
    document->setFiles(files);
}

// The names are shared by both sides: the parent test sets the variables before it starts the
// child, and the child reads them to find the same library, profile and document.
const char *const ListLimitDirVariable = "CORVANTA_LIST_LIMIT_DIR";
const char *const ListLimitProfileVariable = "CORVANTA_LIST_LIMIT_PROFILE";
const char *const ListLimitUuidVariable = "CORVANTA_LIST_LIMIT_UUID";

// In a child process: opens the library, limits the size of every file it
// writes to a little more than the library's files hold, and replaces the
// document's tags with more text than that. Exit code 0: the store told of
// the failure with the disk-full or disk-write text; 3: it told nothing.
int listWriteOverFileSizeLimit()
{
    // This has to be a process of its own, because the size limit and the ignored signal apply to
    // the whole process and would stay in force for the tests that follow. Besides 0 and 3 it
    // returns 2 when the library or the document cannot be opened, and 4 when the limit cannot be
    // set.
    Document::initClass();
    Account account;
    account.setProfileUuid(QString::fromLocal8Bit(qgetenv(ListLimitProfileVariable)));
    const QString dir = QString::fromLocal8Bit(qgetenv(ListLimitDirVariable));
    LocalDataStore store(dir, account, account.newDatabaseKey(), nullptr,
                         QSharedPointer<DatabaseLoader>(
                                 new DatabaseLoaderImpl(Notification::Pointer(), {})));
    const Document::Pointer document
            = store.documentFromUuid(QString::fromLocal8Bit(qgetenv(ListLimitUuidVariable)));
    if (!store.isOpen() || !document)
        return 2;
    // Ends the store's open transaction before the files are measured and the limit is set, so the
    // tags written below do not share a transaction with earlier work.
    store.commitAutoTransaction();
    // The limit applies to each file by itself, so the largest file counts and not the sum. A
    // limit below the size of an existing file could already refuse writes within the old
    // contents.
    qint64 largest = 0;
    for (QDirIterator it(dir, QDir::Files); it.hasNext();) {
        it.next();
        largest = qMax(largest, it.fileInfo().size());
    }
    // 4000 tags of more than 400 characters make over 1.6 million characters, about six times the
    // 256 KiB (262144 bytes) of room left below. The leading number keeps the tags distinct.
    QStringList tags;
    for (int i = 0; i < 4000; ++i)
        tags.append(QStringLiteral("%1 ").arg(i) + QString(400, QLatin1Char('t')));

    // Connected after the library was opened, so that just the errors of the write under test are
    // gathered.
    QStringList told;
    QObject::connect(&store, &LocalDataStore::databaseError,
                     [&told](const Notification::Pointer &notification) {
                         told.append(notification->text());
                     });
    // Writes past the limit fail as on a full disk; the signal that would
    // end the process is ignored.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit read here is passed back as it was. If the
    // largest file has 100 KiB, a write beyond 356 KiB fails. The signal is ignored before this
    // point, because from here on any write past the limit raises it.
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(largest + 256 * 1024);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    // The failure may show when the tags are set or at the commit, so the messages are looked at
    // after both.
    document->setTags(tags);
    store.commitAutoTransaction();
    // The texts are compared by their end, because a notification starts with a general sentence
    // and the reason follows it. One match among the messages is enough.
    for (const QString &text : qAsConst(told)) {
        if (text.endsWith(SqlQuery::errorString(SqlQuery::DiskFullError))
            || text.endsWith(SqlQuery::errorString(SqlQuery::DiskWriteError)))
            return 0;
    }
    // The parent captures the standard error and shows its last part when the exit code is not 0,
    // so the messages that did arrive are not lost.
    for (const QString &text : qAsConst(told))
        std::fprintf(stderr, "told: %s\n", qPrintable(text));
    return 3;
}

} // namespace

// The parent test asks TestRegistry::runChild() for this name as a string, so the two have to be
// changed together.
CORVANTA_TEST_CHILD(listWriteOverFileSizeLimit, listWriteOverFileSizeLimit)

class LocalDataStoreChangesTest : public QObject
{
    Q_OBJECT

private slots:
    // The child process makes the same call itself, as it does not run through this class.
    void initTestCase() { Document::initClass(); }

    // Without an open batch a single setFieldValue() gives one signal and one write, with no call
    // in between to bring the write about.
    void aChangeOutsideABatchIsWrittenAtOnce()
    {
        TestLibraryStore library;
        const Document::Pointer document = changesDocument(QStringLiteral("Before"));
        library->groupFromId(0)->addDocuments({document});
        recordFieldWrites(library);
        QSignalSpy changed(library.store.data(), &DataStore::documentsChanged);

        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("After"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QList<Document::Pointer>>(),
                 QList<Document::Pointer> {document});
        QCOMPARE(fieldWrites(library), QStringList {"title=After"});

        // A modification time is written without a signal.
        changed.clear();
        // Built from whole milliseconds, so the value can be compared exactly with the column,
        // which holds milliseconds since the epoch.
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1600000000000, Qt::UTC);
        document->setFieldValue(DocumentEnums::ModifiedField, modified);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(library.one(QStringLiteral("SELECT modified FROM Documents")).toLongLong(),
                 modified.toMSecsSinceEpoch());

        // A new uuid moves the document in the uuid index.
        const QString oldUuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        const QString newUuid = QUuid::createUuid().toString();
        // The index must take the new uuid and give up the old one; otherwise a lookup by the old
        // uuid would still find the document.
        document->setFieldValue(DocumentEnums::UuidField, newUuid);
        QCOMPARE(library->documentFromUuid(newUuid), document);
        QVERIFY(!library->documentFromUuid(oldUuid));
    }

    // Edits in a batch are announced at once but reach the database when the batch ends.
    void aBatchWritesEachFieldOnceInFieldOrderAtItsEnd()
    {
        TestLibraryStore library;
        const Document::Pointer first = changesDocument(QStringLiteral("First"));
        const Document::Pointer second = changesDocument(QStringLiteral("Second"));
        library->groupFromId(0)->addDocuments({first, second});
        recordFieldWrites(library);
        QSignalSpy changed(library.store.data(), &DataStore::documentsChanged);

        // Started twice on purpose: starts are not counted, so the single end further down closes
        // the batch.
        library->startModificationBatch();
        library->startModificationBatch();
        first->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T1"));
        first->setFieldValue(DocumentEnums::AbstractField, QStringLiteral("A1"));
        second->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T2 draft"));
        second->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T2"));
        const QString oldUuid = first->fieldValue<QString>(DocumentEnums::UuidField);
        const QString newUuid = QUuid::createUuid().toString();
        first->setFieldValue(DocumentEnums::UuidField, newUuid);
        // Five calls, five signals: two titles and the uuid, the abstract, and the draft among
        // them. The signals do not wait for the end of the batch, while the write log is still
        // empty.
        QCOMPARE(changed.count(), 5);
        QVERIFY(fieldWrites(library).isEmpty());
        // The index follows the uuid when the change is written.
        QCOMPARE(library->documentFromUuid(oldUuid), first);

        library->endModificationBatch();
        // The first document's abstract is written before its title although the title was set
        // first. The second document's title leaves two writes, draft first, in the order they
        // were set, so the table ends with T2.
        QCOMPARE(fieldWrites(library),
                 QStringList({"abstract=A1", "title=T1", "title=T2 draft", "title=T2"}));
        QCOMPARE(changesColumn(library,
                               QStringLiteral("SELECT title FROM Documents ORDER BY title")),
                 QStringList({"T1", "T2"}));
        QCOMPARE(library->documentFromUuid(newUuid), first);
        QVERIFY(!library->documentFromUuid(oldUuid));

        // One end closed the batch: the next change goes at once.
        first->setFieldValue(DocumentEnums::TitleField, QStringLiteral("T1 again"));
        QCOMPARE(fieldWrites(library).constLast(), QStringLiteral("title=T1 again"));
        // An end without an open batch writes nothing: the four writes of the batch and the one
        // after it make five.
        library->endModificationBatch();
        QCOMPARE(fieldWrites(library).size(), 5);
    }

    // The importer of a document decides the status its first folder link is stored with:
    // ObjectUnchanged for ZoteroApiImporter, ObjectCreated for ZoteroImporter.
    void newDocumentsAreLinkedToTheirFolders_data()
    {
        QTest::addColumn<DocumentEnums::Importer>("importer");
        QTest::addColumn<QString>("status");
        QTest::newRow("web library import")
                << DocumentEnums::ZoteroApiImporter << QStringLiteral("ObjectUnchanged");
        QTest::newRow("file import")
                << DocumentEnums::ZoteroImporter << QStringLiteral("ObjectCreated");
    }

    void newDocumentsAreLinkedToTheirFolders()
    {
        QFETCH(DocumentEnums::Importer, importer);
        QFETCH(QString, status);
        TestLibraryStore library;
        Group *group = library->groupFromId(0);
        // The document is never added to the group by hand. Dropping it into the folder has to
        // store the document as well as the link, which the check for an id above 0 shows.
        auto *folder = new Folder(QStringLiteral("F"), nullptr, group, nullptr, false);
        group->addFolder(folder);
        const Document::Pointer document = changesDocument(QStringLiteral("D"));
        document->setFieldValue(DocumentEnums::ImporterField, QVariant::fromValue(importer));
        QSignalSpy added(library.store.data(), &DataStore::documentsAddedToFolder);
        folder->addDocument(document);

        QVERIFY(library->idFromDocument(document) > 0);
        QCOMPARE(added.count(), 1);
        QCOMPARE(changesColumn(library, QStringLiteral("SELECT status FROM DocumentFolders")),
                 QStringList {status});

        // Taking a document out keeps the link row and marks it ObjectRemoved. Adding it again
        // still leaves one row, so for the web import the status goes from ObjectUnchanged to
        // ObjectRemoved to ObjectCreated.
        folder->removeDocument(document);
        QCOMPARE(changesColumn(library, QStringLiteral("SELECT status FROM DocumentFolders")),
                 QStringList {"ObjectRemoved"});
        // Back in: a new link whatever the importer said.
        document->setFieldValue(DocumentEnums::ImporterField,
                                QVariant::fromValue(DocumentEnums::ZoteroImporter));
        folder->addDocument(document);
        QCOMPARE(changesColumn(library, QStringLiteral("SELECT status FROM DocumentFolders")),
                 QStringList {"ObjectCreated"});
    }

    // The documents of a drop are handled one by one. The first is stored and linked before the
    // null one is met, the one after it is never reached, and no signal is sent, not even for the
    // first.
    void aDropWithANullDocumentStopsThere()
    {
        TestLibraryStore library;
        // Stored, but in no group: only the store hears the drop.
        auto *folder
                = new Folder(QStringLiteral("F"), nullptr, library.store.data(), nullptr, false);
        library->addFolder(folder);
        const Document::Pointer first = changesDocument(QStringLiteral("first"));
        const Document::Pointer last = changesDocument(QStringLiteral("last"));
        QSignalSpy added(library.store.data(), &DataStore::documentsAddedToFolder);
        LogCapture log;
        // The signal is emitted directly, because this is what the store listens to. The failed
        // assertion is written to the log and the process goes on.
        emit folder->documentsAdded({first, Document::Pointer(), last});

        QCOMPARE(added.count(), 0);
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (document)")));
        QCOMPARE(changesColumn(library,
                               QStringLiteral("SELECT title FROM Documents JOIN DocumentFolders "
                                              "ON Documents.id = DocumentFolders.documentId")),
                 QStringList {"first"});
        // An id of 0 stands for a document the store does not hold.
        QCOMPARE(library->idFromDocument(last), 0);
    }

    void foldersKeepTheirParentAndGoWithTheirLinksAndChildren()
    {
        TestLibraryStore library;
        // In no group: what reaches the store comes from the folders alone.
        auto *top
                = new Folder(QStringLiteral("Top"), nullptr, library.store.data(), nullptr, false);
        auto *child
                = new Folder(QStringLiteral("Child"), top, library.store.data(), nullptr, false);
        // The parent goes in before the child, so that it has an id when the child's row is
        // written with it.
        library->addFolder(top);
        library->addFolder(child);
        const int topId = library->idFromFolder(top);
        const int childId = library->idFromFolder(child);
        QVERIFY(topId > 0 && childId > 0);
        const auto parentOf = [&library](int id) {
            return library.one(QStringLiteral("SELECT parentId FROM Folders WHERE id = %1").arg(id))
                    .toInt();
        };
        // Two values mean that a folder has no parent: -1 for one added without a parent, and 0
        // for one whose parent was taken away later, as the next step shows. Code that reads
        // parentId has to accept both.
        QCOMPARE(parentOf(topId), -1);
        QCOMPARE(parentOf(childId), topId);

        child->setParentFolder(nullptr);
        QCOMPARE(parentOf(childId), 0);
        child->setParentFolder(top);
        QCOMPARE(parentOf(childId), topId);
        top->rename(QStringLiteral("Renamed"));
        QCOMPARE(library.one(QStringLiteral("SELECT name FROM Folders WHERE id = %1").arg(topId))
                         .toString(),
                 QStringLiteral("Renamed"));

        const Document::Pointer document = changesDocument(QStringLiteral("In top"));
        top->addDocument(document);
        // Has to be connected before the removal below, which sends the child's request while it
        // runs.
        QList<Folder *> requested;
        noteRemovalRequests(child, &requested);
        // The Folder object outlives its removal from the store, so the checks below may go on
        // using the pointer. The removal takes the folder's row, its links and its place in
        // document->folders(), and asks for the child's removal once.
        library->removeFolder(top);

        QCOMPARE(library->idFromFolder(top), 0);
        QVERIFY(!document->folders().contains(top));
        QCOMPARE(
                library.one(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE id = %1").arg(topId))
                        .toInt(),
                0);
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM DocumentFolders")).toInt(), 0);
        QCOMPARE(requested, QList<Folder *> {child});
        // The removed folder no longer reaches the store, which would refuse
        // a folder it does not hold.
        LogCapture log;
        emit top->documentsAdded({changesDocument(QStringLiteral("Late"))});
        QVERIFY(!log.text().contains(QStringLiteral("m_folderIdMap.contains(folder)")));
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM DocumentFolders")).toInt(), 0);
    }

    // Follows three files through four references: a is used by the first and second document, b
    // by the second, c by the third. A Files row belongs to a hash and not to a document, and it
    // is cleaned up some time after its last reference is gone.
    void filesShareOneRowAndUnreferencedRowsGoLater()
    {
        TestLibraryStore library;
        LocalDataStore *store = library.store.data();
        const Document::Pointer first = changesDocument(QStringLiteral("first"));
        const Document::Pointer second = changesDocument(QStringLiteral("second"));
        const Document::Pointer third = changesDocument(QStringLiteral("third"));
        // The first and second document give the same hash with different paths. The space and the
        // ü in the second path show whether the URL is stored encoded.
        first->setFiles({DocumentFile(
                changesHash('a'), QUrl::fromLocalFile(QStringLiteral("/papers/one copy.pdf")))});
        second->setFiles({DocumentFile(changesHash('a'),
                                       QUrl::fromLocalFile(QStringLiteral("/papers/zwei ü.pdf"))),
                          DocumentFile(changesHash('b'),
                                       QUrl::fromLocalFile(QStringLiteral("/papers/b.pdf")))});
        third->setFiles({DocumentFile(changesHash('c'))});
        QSignalSpy filesChanged(store, &DataStore::changedDocumentFiles);
        // One after the other: the last writer of a shared row is known.
        for (const Document::Pointer &document : {first, second, third})
            store->groupFromId(0)->addDocuments({document});
        // One signal for each addDocuments() call.
        QCOMPARE(filesChanged.count(), 3);

        const QString urlOfA = library.one(QStringLiteral("SELECT localUrl FROM Files WHERE hash "
                                                          "= '%1'")
                                                   .arg(changesHash('a')))
                                       .toString();
        // Four references but three rows, as both documents share the row of a.
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM Files")).toInt(), 3);
        // The path of the later document won. The column holds the encoded form, with the space as
        // %20, so it is plain ASCII and toLatin1() loses nothing.
        QCOMPARE(QUrl::fromEncoded(urlOfA.toLatin1()).toLocalFile(),
                 QStringLiteral("/papers/zwei ü.pdf"));
        QVERIFY(!urlOfA.contains(' '));
        // A file without a path is stored with an empty string and not with NULL. The two are
        // tested apart, because comparing NULL with '' gives NULL and not false.
        QCOMPARE(library.one(QStringLiteral("SELECT localUrl IS NOT NULL AND localUrl = '' FROM "
                                            "Files WHERE hash = '%1'")
                                     .arg(changesHash('c')))
                         .toBool(),
                 true);
        QCOMPARE(store->documentsFromContentHash(changesHash('a')).size(), 2);

        // An unknown remote file changes nothing.
        store->removeDocumentFile(QStringLiteral("{unknown}"));
        // One link of the first document, two of the second and one of the third.
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM DocumentFiles")).toInt(), 4);

        // A row that refuses its delete keeps its file on disk.
        QVERIFY(SqliteUtils::exec(
                library.connection(),
                QStringLiteral("CREATE TRIGGER KeepB BEFORE DELETE ON Files WHEN old.hash = '%1' "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END")
                        .arg(changesHash('b'))));

        QSignalSpy removed(store, &DataStore::documentsRemoved);
        QSignalSpy fileRemoved(store, &DataStore::fileRemoved);
        // Filled by both signals in the order they arrive: documentsRemoved once for the whole
        // call, then documentRemoved for each document.
        QList<QString> order;
        connect(store, &DataStore::documentsRemoved, this, [&order] { order.append("all"); });
        connect(store, &LocalDataStore::documentRemoved, this,
                [&order](const Document::Pointer &document) {
                    order.append(document->fieldValue<QString>(DocumentEnums::TitleField));
                });
        // Leaves a with its reference from the first document and b and c with none. Of these two
        // the trigger holds b back, so c is the one file that can go.
        store->groupFromId(0)->removeDocuments({second, third});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(order, QList<QString>({"all", "second", "third"}));
        // Nothing is cleaned up within the call itself. The wait below runs the event loop until
        // the later clean-up has reported the file, for up to five seconds.
        QCOMPARE(fileRemoved.count(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(fileRemoved.count(), 1, 5000);
        QCOMPARE(fileRemoved.at(0).at(0).toString(), changesHash('c'));
        // The file was stored without a path, so the signal carries an empty URL beside the hash.
        QVERIFY(fileRemoved.at(0).at(1).toUrl().isEmpty());
        QCOMPARE(changesColumn(library, QStringLiteral("SELECT hash FROM Files ORDER BY hash")),
                 QStringList({changesHash('a'), changesHash('b')}));
        // Gives a second signal the time to arrive: none may come for b, whose row was kept.
        QTest::qWait(200);
        QCOMPARE(fileRemoved.count(), 1);
        // The shared row keeps the path the second document wrote, although that document is gone.
        QCOMPARE(store->getUrlFromHash(changesHash('a')).toLocalFile(),
                 QStringLiteral("/papers/zwei ü.pdf"));
    }

    void aFileWithoutLocalUrlReadsBackEmpty()
    {
        TestLibraryStore library;
        const Document::Pointer document = changesDocument(QStringLiteral("no url"));
        document->setFiles({DocumentFile(changesHash('d'))});
        library->groupFromId(0)->addDocuments({document});
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        // Reopening makes the store read the row from the database, so what is checked is the
        // stored value and not the object in memory. The uuid is taken before, as the handle for
        // finding the document again.
        library.reopen();
        const Document::Pointer read = library->documentFromUuid(uuid);
        QVERIFY(read);
        QCOMPARE(read->files().size(), 1);
        QCOMPARE(read->files().at(0).hash(), changesHash('d'));
        QVERIFY(read->files().at(0).localFile().isEmpty());
        QVERIFY(library->getUrlFromHash(changesHash('d')).isEmpty());
    }

    void aReadOnlyDatabaseGivesOneNotificationPerFailedStatement()
    {
        TestLibraryStore library;
        LocalDataStore *store = library.store.data();
        store->commitAutoTransaction();
        QVERIFY(SqliteUtils::exec(TestLibraryStoreInternals::database(store),
                                  QStringLiteral("PRAGMA query_only = 1")));
        QSignalSpy errors(store, &LocalDataStore::databaseError);
        LogCapture log;
        store->groupFromId(0)->addDocuments({changesDocument(QStringLiteral("refused"))});

        // Each failed statement logs one "SQL Error:" line, and the number of notifications has to
        // match. How many statements fail is left open; the next check rules out that both counts
        // are 0.
        QCOMPARE(errors.count(), log.text().count(QStringLiteral("SQL Error:")));
        QVERIFY(errors.count() >= 1);
        for (const QList<QVariant> &arguments : qAsConst(errors)) {
            const Notification::Pointer notification
                    = arguments.at(0).value<Notification::Pointer>();
            QVERIFY(notification);
            QVERIFY2(notification->text().endsWith(
                             QStringLiteral("The database file is read-only.")),
                     qPrintable(notification->text()));
        }
    }

    // A field write the file refuses reaches the user through the store's
    // error path; the library keeps the edit for this run, and the next run
    // shows what the file holds.
    void aRefusedFieldWriteIsReportedAndTheFileKeepsWhatItHad_data()
    {
        // The refusal is the SQL that makes the store's writes fail, filesEdited picks the edit to
        // make, and the reason is the sentence the notification has to end with. A write aborted
        // by a trigger is told as "Unknown error."
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("filesEdited");
        QTest::addColumn<QString>("reason");
        const QString readOnly = QStringLiteral("PRAGMA query_only = 1");
        QTest::newRow("title, read-only file")
                << readOnly << false << QStringLiteral("The database file is read-only.");
        QTest::newRow("title, refused by a trigger")
                << QStringLiteral("CREATE TRIGGER RefuseTitle BEFORE UPDATE OF title ON "
                                  "Documents BEGIN SELECT RAISE(ABORT, 'refused'); END")
                << false << QStringLiteral("Unknown error.");
        QTest::newRow("files, read-only file")
                << readOnly << true << QStringLiteral("The database file is read-only.");
    }

    void aRefusedFieldWriteIsReportedAndTheFileKeepsWhatItHad()
    {
        QFETCH(QString, refusal);
        QFETCH(bool, filesEdited);
        QFETCH(QString, reason);
        TestLibraryStore library;
        LocalDataStore *store = library.store.data();
        const Document::Pointer document = changesDocument(QStringLiteral("Before"));
        const DocumentFile kept(changesHash('a'),
                                QUrl::fromLocalFile(QStringLiteral("/papers/kept.pdf")));
        document->setFiles({kept});
        store->groupFromId(0)->addDocuments({document});
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        store->commitAutoTransaction();
        // Runs on the store's own connection, since query_only would not reach it from another.
        // The commit after it keeps the trigger out of the edit's transaction, so rolling the edit
        // back does not take the trigger away.
        QVERIFY(SqliteUtils::exec(TestLibraryStoreInternals::database(store), refusal));
        store->commitAutoTransaction();

        QSignalSpy errors(store, &LocalDataStore::databaseError);
        LogCapture log;
        // Adds a second file beside the kept one. The document in memory then shows two files,
        // while the reopened library has to show one.
        const QList<DocumentFile> edited {
                kept,
                DocumentFile(changesHash('b'),
                             QUrl::fromLocalFile(QStringLiteral("/papers/new.pdf")))};
        if (filesEdited)
            document->setFiles(edited);
        else
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("After"));
        // Ends the transaction before the errors are counted, so a failure that shows only at the
        // commit is counted too.
        store->commitAutoTransaction();

        QVERIFY(errors.count() >= 1);
        QCOMPARE(errors.count(), log.text().count(QStringLiteral("SQL Error:")));
        for (const QList<QVariant> &arguments : qAsConst(errors)) {
            const Notification::Pointer notification
                    = arguments.at(0).value<Notification::Pointer>();
            QVERIFY(notification);
            QCOMPARE(notification->text(),
                     QStringLiteral("There was a problem saving changes to your local "
                                    "database. ")
                             + reason);
        }
        // The refusal is not carried back into the document: it keeps the new title or both files
        // until the library is opened again.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 filesEdited ? QStringLiteral("Before") : QStringLiteral("After"));
        QCOMPARE(document->files().size(), filesEdited ? 2 : 1);

        library.reopen();
        const Document::Pointer reopened = library->documentFromUuid(uuid);
        QVERIFY(reopened);
        QCOMPARE(reopened->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Before"));
        QCOMPARE(reopened->files().size(), 1);
        QCOMPARE(reopened->files().at(0).hash(), kept.hash());
    }

    // A list field is written by deleting its rows and inserting the new
    // ones: a refused insert must take the delete back too, so the file keeps
    // the whole old list, and the user is told.
    void aRefusedListRowKeepsTheOldList_data()
    {
        // The table is the one that holds the field's rows and gets the refusing trigger; authors
        // and editors share DocumentContributors. The type inside before and after depends on the
        // field: texts, name lists, URLs, or hashes for files.
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        const QVariant people = QVariant::fromValue(
                QList<QStringList> {{"Ada", "Lovelace"}, {"Alan", "Turing"}});
        const QVariant otherPeople
                = QVariant::fromValue(QList<QStringList> {{"Grace", "Hopper"}});
        QTest::newRow("tags") << DocumentEnums::TagsField << "DocumentTags"
                              << QVariant(QStringList {"kept", "old"})
                              << QVariant(QStringList {"new"});
        QTest::newRow("keywords") << DocumentEnums::KeywordsField << "DocumentKeywords"
                                  << QVariant(QStringList {"alpha", "beta"})
                                  << QVariant(QStringList {"gamma", "delta"});
        QTest::newRow("authors") << DocumentEnums::AuthorsField << "DocumentContributors"
                                 << people << otherPeople;
        QTest::newRow("editors") << DocumentEnums::EditorsField << "DocumentContributors"
                                 << people << otherPeople;
        QTest::newRow("urls") << DocumentEnums::UrlsField << "DocumentUrls"
                              << QVariant::fromValue(QList<QUrl> {QUrl("https://a.example/1"),
                                                                  QUrl("https://a.example/2")})
                              << QVariant::fromValue(QList<QUrl> {QUrl("https://b.example/")});
        // The hash a is in both lists, b goes and c comes. The trigger sits on the link table
        // DocumentFiles, so it is the link that is refused and not the row of the file itself.
        QTest::newRow("files") << DocumentEnums::FilesField << "DocumentFiles"
                               << QVariant(QStringList {changesHash('a'), changesHash('b')})
                               << QVariant(QStringList {changesHash('a'), changesHash('c')});
    }

    void aRefusedListRowKeepsTheOldList()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(QString, table);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        TestLibraryStore library;
        LocalDataStore *store = library.store.data();
        const Document::Pointer document = changesDocument(QStringLiteral("Listed"));
        // The old list is stored with the document, before the trigger exists; later its rows
        // could not be inserted.
        setListValue(document, field, before);
        store->groupFromId(0)->addDocuments({document});
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        store->commitAutoTransaction();
        // Refuses inserts and lets deletes pass. This is the case that could leave the list empty:
        // the old rows are gone and the new ones do not come.
        QVERIFY(SqliteUtils::exec(TestLibraryStoreInternals::database(store),
                                  QStringLiteral("CREATE TRIGGER RefuseRows BEFORE INSERT ON %1 "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                          .arg(table)));
        store->commitAutoTransaction();

        QSignalSpy errors(store, &LocalDataStore::databaseError);
        LogCapture log;
        // Inside a batch and outside one: both paths write the list.
        store->startModificationBatch();
        setListValue(document, field, after);
        store->endModificationBatch();
        // The document in memory still holds the new list, although the file refused it. Setting
        // the old one first makes the line after it a real change again, this time outside a
        // batch.
        setListValue(document, field, before);
        setListValue(document, field, after);
        store->commitAutoTransaction();

        // At least one failure for the batch and one for the direct path.
        QVERIFY(errors.count() >= 2);
        QCOMPARE(errors.count(), log.text().count(QStringLiteral("SQL Error:")));
        QCOMPARE(errors.last().at(0).value<Notification::Pointer>()->text(),
                 QStringLiteral("There was a problem saving changes to your local database. ")
                         + SqlQuery::errorString(SqlQuery::UnknownError));

        library.reopen();
        const Document::Pointer reopened = library->documentFromUuid(uuid);
        QVERIFY(reopened);
        // Both sides are brought to texts, since the value types differ by field. The order of the
        // list counts as well.
        QCOMPARE(listValue(reopened, field), listTexts(field, before));
    }

    // A list written past the size the process may give its files (a full
    // disk, to SQLite) is lost whole at its commit: the old list stays, and
    // the store tells of the failure.
    void aListWrittenOverAFullDiskKeepsTheOldList()
    {
        TestLibraryStore library;
        const Document::Pointer document = changesDocument(QStringLiteral("Tagged"));
        document->setTags({QStringLiteral("kept"), QStringLiteral("old")});
        library->groupFromId(0)->addDocuments({document});
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        // The child opens the same folder, so the library is closed here first and opened again
        // once the child has ended.
        library.close();

        qputenv(ListLimitDirVariable, library.folder().toLocal8Bit());
        qputenv(ListLimitProfileVariable, library.account().profileUuid().toLocal8Bit());
        qputenv(ListLimitUuidVariable, uuid.toLocal8Bit());
        QByteArray standardError;
        const int code = TestRegistry::runChild(QStringLiteral("listWriteOverFileSizeLimit"),
                                                &standardError);
        // On failure the message shows the exit code and the last 2000 bytes of what the child
        // wrote to its standard error.
        QVERIFY2(code == 0, qPrintable(QString::number(code) + QLatin1Char(' ')
                                       + QString::fromLocal8Bit(standardError.right(2000))));

        library.open();
        const Document::Pointer reopened = library->documentFromUuid(uuid);
        QVERIFY(reopened);
        // The old tags have to be there whole and in order: neither an empty list nor part of the
        // 4000 new tags may be left.
        QCOMPARE(reopened->tags(), QStringList({QStringLiteral("kept"), QStringLiteral("old")}));
    }

    // A removal waits for the write lock another connection of the file
    // holds for a moment, as a background checkpoint's connection does now
    // and then. It reads before its first write, and SQLite refuses a
    // transaction that has read at once, whatever the busy time-out, unless
    // it took the lock before reading: the removal was lost with a
    // notification.
    void aRemovalWaitsForAnotherConnectionsWriteLock()
    {
        TestLibraryStore library;
        Group *group = library->groupFromId(0);
        group->addFolders({new Folder(QStringLiteral("F"), nullptr, group, nullptr, false)});
        // value(0) gives a null pointer when the library has no folder, and the check below ends
        // the test in that case.
        Folder *folder = library->allFolders().value(0);
        QVERIFY(folder);
        const Document::Pointer removed = changesDocument(QStringLiteral("Removed"));
        const Document::Pointer kept = changesDocument(QStringLiteral("Kept"));
        group->addDocuments({removed, kept});
        folder->addDocument(removed);
        folder->addDocument(kept);
        // Frees the write lock the store may hold from the setup; while the store held it, the
        // other connection could not take it.
        library->commitAutoTransaction();
        const QString keptUuid = kept->fieldValue<QString>(DocumentEnums::UuidField);

        // The other connection takes the lock and lets go about 300 ms later
        // on its own thread, well within the busy time-out.
        const SqliteDatabase::Pointer other = library.connection();
        // The promise makes the main thread wait until the lock is really held. Without it the
        // removal could run first and the test would pass without any waiting.
        std::promise<bool> locked;
        std::future<bool> lockedResult = locked.get_future();
        std::atomic<bool> released {false};
        // BEGIN IMMEDIATE takes the write lock at once and not at the first write. The result is
        // handed over whether or not it worked, so the main thread cannot be left waiting.
        // released becomes true only if the lock was held and the commit succeeded.
        std::thread holder([&other, &locked, &released] {
            const bool held = SqliteUtils::exec(other, QStringLiteral("BEGIN IMMEDIATE"));
            locked.set_value(held);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            released = held && SqliteUtils::commitTransaction(other);
        });
        // A failing check returns from the test early, and destroying a thread that is still
        // joinable ends the program. The guard is declared after the thread and so runs before the
        // thread's destructor. On the normal path the thread is already joined, hence the
        // question.
        const auto joinHolder = qScopeGuard([&holder] {
            if (holder.joinable())
                holder.join();
        });
        QVERIFY(lockedResult.get());

        QSignalSpy errors(library.store.data(), &LocalDataStore::databaseError);
        LogCapture log;
        // Runs while the other connection holds the lock, so the removal has to wait and must
        // report nothing.
        group->removeDocuments({removed});
        library->commitAutoTransaction();
        holder.join();
        QVERIFY(released);
        QVERIFY2(errors.isEmpty(), qPrintable(log.text()));

        // Read from the file again to show that the removal was committed. An invalid date gives
        // no lower bound here, so the one document left is listed, and the one link left is its
        // own.
        LocalDataStore *reopened = library.reopen();
        QCOMPARE(reopened->documentsModifiedSince(QDateTime(), {}), QStringList {keptUuid});
        QCOMPARE(library.one(QStringLiteral("SELECT count(*) FROM DocumentFolders")).toInt(), 1);
    }

    // Goes through the sync records step by step; each step builds on the state the one before it
    // left.
    void zoteroBookkeeping()
    {
        TestLibraryStore library;
        LocalDataStore *store = library.store.data();
        // With no sync recorded the answer is midnight of 1 January 1970 in local time and not the
        // UTC epoch. In a zone one hour ahead of UTC that is -3600000 ms.
        QCOMPARE(store->getZoteroLastSync(), QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
        QCOMPARE(store->getZoteroLastSync().timeSpec(), Qt::LocalTime);

        const DebugLog::LogLevel level = applicationDebugLog()->logLevel();
        // The message about the invalid date needs the verbose level to reach the log. The old
        // level is set back before the check, as a failing check would return and leave the level
        // changed for later tests.
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        LogCapture log;
        store->setZoteroLastSync(QDateTime());
        applicationDebugLog()->setLogLevel(level);
        QVERIFY(log.text().contains(
                QStringLiteral("Trying to convert invalid date/time to ms timestamp")));
        // group_concat joins the times of all rows, so "0" proves a single row as well as its
        // value; two rows would give "0,0". An invalid date is stored as 0.
        QCOMPARE(library.one(QStringLiteral("SELECT group_concat(time) FROM ZoteroLastSync"))
                         .toString(),
                 QStringLiteral("0"));
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(1650000000000);
        store->setZoteroLastSync(when);
        QCOMPARE(store->getZoteroLastSync(), when);

        const Document::Pointer imported = changesDocument(QStringLiteral("from Zotero"));
        imported->setFieldValue(DocumentEnums::ImporterField,
                                QVariant::fromValue(DocumentEnums::ZoteroImporter));
        // A minute after the sync time used below, so the document counts as changed once that
        // time is recorded for it.
        imported->setFieldValue(DocumentEnums::ModifiedField, when.addSecs(60));
        store->groupFromId(0)->addDocuments({imported});
        const QString uuid = imported->fieldValue<QString>(DocumentEnums::UuidField);
        QCOMPARE(store->getZoteroAll().size(), 1);
        // A zoteroId of 0 marks a document without sync information. Such a document does not
        // count as changed, whatever its modification time.
        QCOMPARE(store->getZoteroAll().at(0).zoteroId, 0);
        QVERIFY(!store->hasChangedSinceZoteroSync(uuid));

        // No document has this uuid, and the documentId read back for it is 0.
        store->insertZoteroDocumentInformation(QStringLiteral("{not-a-document}"), 7, when);
        QCOMPARE(library.one(QStringLiteral("SELECT documentId FROM DocumentZotero WHERE "
                                            "zoteroId = 7"))
                         .toInt(),
                 0);
        // Records id 12 with the sync time when. The document was modified 60 seconds later and so
        // counts as changed.
        store->insertZoteroDocumentInformation(uuid, 12, when);
        QCOMPARE(store->getAllCorvantaZoteroIds().value(12), uuid);
        QCOMPARE(store->getZoteroSyncedTime(store->idFromDocument(imported)), when);
        QVERIFY(store->hasChangedSinceZoteroSync(uuid));
        // Moves the sync time up to the modification time. Equal times count as not changed, so
        // the document now appears in the list of unmodified ones.
        store->setLastZoteroSync(uuid,
                                 imported->fieldValue<QDateTime>(DocumentEnums::ModifiedField));
        QVERIFY(!store->hasChangedSinceZoteroSync(uuid));
        QCOMPARE(store->getZoteroNotModified().size(), 1);
        QCOMPARE(store->getZoteroNotModified().at(0).zoteroId, 12);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
CORVANTA_TEST_CLASS(LocalDataStoreChangesTest)
#include "tst_LocalDataStoreChanges.moc"
