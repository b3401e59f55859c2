/*
 * Runs whole sync passes of a Zotero web library into a local library and checks the documents,
 * folders, files, notes and report they leave. A typical test fills a ZoteroWebLibrary, keeps a
 * ZoteroApiHost for it, scripts odd answers and calls pass() on a ZoteroSyncLibrary, which returns
 * text starting with success or error. The version held by the item mapper links the passes: later
 * listings ask for changes since it, and 0 means that the whole library is read again. A scripted
 * answer is used up once sent, so an address can misbehave in one pass and work in the next.
 */
#include "common/ShortDownloadLimits.h"
#include "common/TestRegistry.h"
#include "importExport/ZoteroSyncLibrary.h"

#include "common/ZoteroExportedItem.h"
#include "shared/text/NoteFormatter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

// The web library sync against the stand-in Zotero library: what one pass
// builds, how the next one reconciles, and what failures leave behind.
class ZoteroApiSyncTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

    // Items made here share type, date and author and differ in title and collections, so a test
    // can tell them apart by title. With no collections given the item is in no Zotero folder, but
    // its document still belongs to the sync's own filter folder, which is why that name appears
    // in each folder list compared below.
    static QVariantMap article(const QString &title, const QStringList &collections = {})
    {
        return {{"itemType", "journalArticle"},
                {"title", title},
                {"collections", collections},
                {"date", "2012-03-04"},
                {"creators",
                 QVariantList {QVariantMap {{"creatorType", "author"},
                                            {"firstName", "Jane"},
                                            {"lastName", "Smith"}}}}};
    }

    // This is the version that a pass without open failures is expected to store. A library
    // without items gives 0, the same value the mapper has when no version was stored, so the
    // comparison means something once an item exists. A deletion can raise the library's version
    // above that of the items left; tests that delete compare with web.libraryVersion() instead.
    static int highestItemVersion(const ZoteroWebLibrary &web)
    {
        int highest = 0;
        for (const QVariantMap &item : web.items())
            highest = qMax(highest, item.value("version").toInt());
        return highest;
    }

    static int countOf(const QString &text, const QString &part) { return text.count(part); }

    // Cancels the running pass, as the user does, when the server receives
    // the first request to the path; the clock starts then. The caller
    // disconnects the library's sync and the server when done.
    static void cancelAtRequest(ZoteroSyncLibrary &library, TestHttpServer &server,
                                const QByteArray &path, QElapsedTimer &sinceCancel)
    {
        cancelAtRequests(library, server, {path}, sinceCancel);
    }

    // The same once each of the paths has been asked for.
    static void cancelAtRequests(ZoteroSyncLibrary &library, TestHttpServer &server,
                                 const QList<QByteArray> &paths, QElapsedTimer &sinceCancel)
    {
        // The job is known from the synchronising signal alone, so the first lambda puts it where
        // the second can find it. The holder is shared by both lambdas and so outlives this call.
        // sinceCancel, in contrast, is held by reference: the caller's timer has to exist for as
        // long as the connections do.
        auto job = std::make_shared<ZoteroApiSyncJob::Pointer>();
        QObject::connect(library.sync.get(), &ZoteroApiSync::synchronising, library.sync.get(),
                         [job](bool running, ZoteroApiSyncJob::Pointer pass) {
                             if (running)
                                 *job = pass;
                         });
        QObject::connect(&server, &TestHttpServer::requestReceived, library.sync.get(),
                         [job, &server, paths, &sinceCancel] {
                             const bool allAsked = std::all_of(
                                     paths.cbegin(), paths.cend(), [&server](const QByteArray &path) {
                                         return !server.requestsTo(path).isEmpty();
                                     });
                             // The cancel needs a known job, a request to each of the paths so
                             // far, and a latest request that is for one of them. The timer
                             // doubles as the mark that it has happened: it is invalid until
                             // start() is called, so later requests, in this pass or another, do
                             // not cancel again.
                             if (*job && !sinceCancel.isValid() && allAsked
                                 && paths.contains(server.requests().last().path())) {
                                 sinceCancel.start();
                                 (*job)->cancel();
                             }
                         });
    }

    // The "since" of each listing request to the path from the given one on.
    static QStringList sinceOf(const ZoteroWebLibrary &web, const QByteArray &path, int from = 0)
    {
        // A test counts the requests to a path before a pass and hands that count over as from,
        // which leaves the requests of that pass alone. Two entries of "0" then mean a full
        // listing read in two pages, and one entry with the stored version means a listing of
        // changes that fitted on one page.
        QStringList since;
        const QList<TestHttpServer::Request> requests = web.api.requestsTo(path);
        for (int i = from; i < requests.size(); ++i) {
            const QByteArray &target = requests.at(i).target;
            const QUrlQuery query(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
            since.append(query.queryItemValue("since"));
        }
        return since;
    }

    // The UUID stays with a document for as long as it exists. Comparing two of these maps
    // therefore tells a document that was updated in place from one that was removed and made
    // again under the same Zotero key, which a look at the keys alone would not show.
    static QHash<QString, QString> uuidsByKey(const ZoteroSyncLibrary &library)
    {
        QHash<QString, QString> uuids;
        const QHash<QString, Document::Pointer> documents = library.documentsByKey();
        for (auto it = documents.constBegin(); it != documents.constEnd(); ++it)
            uuids.insert(it.key(), it.value()->fieldValue<QString>(DocumentEnums::UuidField));
        return uuids;
    }

private slots:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    // One pass over a small library covers what a pass makes of each kind of
    // object.
    void onePassBuildsTheGroup()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        LogCapture log;
        // B is listed before its parent A: it is made first and moved under A.
        const QString b = web.addCollection("B");
        const QString a = web.addCollection("A");
        web.updateCollection(b, {{"parentCollection", a}});
        const QString c = web.addCollection("C");
        web.addCollection("Orphan one", "NOPARENT");
        web.addCollection("Orphan two", "NOPARENT");

        const QString both = web.addItem(article("In two", {a, c}));
        const QString trashed = web.addItem(article("Trashed"));
        web.updateItem(trashed, {{"deleted", 1}});
        web.addItem({{"itemType", "note"}, {"parentItem", both}, {"note", "first"}});
        web.addItem({{"itemType", "note"}, {"parentItem", both}, {"note", "second"}});
        // With an empty parentItem there is no document whose note field could take the text. The
        // pass logs that and makes no document for it, so the two articles remain the only
        // documents.
        web.addItem({{"itemType", "note"}, {"parentItem", ""}, {"note", "standalone"}});
        web.addItem({{"itemType", "attachment"},
                     {"parentItem", both},
                     {"linkMode", "linked_url"},
                     {"url", "http://example.org"}});
        const QByteArray pdf = "%PDF-1.4 stored file";
        web.addStoredFile(both, pdf);
        // Linked files are taken from the home folder only.
        QTemporaryDir home(QDir::homePath() + QStringLiteral("/linked-XXXXXX"));
        const QString linkedPath = home.filePath("linked.pdf");
        QFile linked(linkedPath);
        QVERIFY(linked.open(QIODevice::WriteOnly));
        linked.write("%PDF-1.4 linked file");
        linked.close();
        // Both linked files hang on the trashed item, one that exists and one that does not. The
        // trash mark does not keep the first from being attached, and the second is what turns the
        // plain success into a success with a warning.
        web.addLinkedFile(trashed, linkedPath);
        web.addLinkedFile(trashed, home.filePath("missing.pdf"));

        ZoteroSyncLibrary library(web);
        // A second request while the pass runs is ignored.
        QSignalSpy started(library.sync.get(), &ZoteroApiSync::synchronising);
        // The missing linked file is named; the pass succeeds all the same.
        const QString result = library.pass();
        QVERIFY2(result.startsWith("success; warning: 1 linked Zotero file(s) were not attached, "
                                   "as they are not on this computer: ")
                         && result.endsWith(home.filePath("missing.pdf")),
                 qPrintable(result));
        // Two collections name a parent that is not in the library, yet the message is expected
        // once for the pass. Neither becomes a folder: the three folders counted below are A, B
        // and C.
        QCOMPARE(countOf(log.text(), "Some Zotero folder from the API can't be processed"), 1);
        // The first call starts a pass and the second meets it while it runs. Together with the
        // pass above that makes two requests for the collections; a second call that was queued or
        // run beside the first would make three.
        library.sync->sync();
        library.sync->sync();
        QTRY_VERIFY(!library.sync->isSyncing());
        QCOMPARE(web.api.requestsTo("/users/77/collections").size(), 2);

        Folder *root = library.libraryFolder();
        QVERIFY(root);
        const QHash<QString, Folder *> folders = library.foldersByKey();
        QCOMPARE(folders.size(), 3);
        QCOMPARE(folders.value(a)->parentFolder(), root);
        QCOMPARE(folders.value(b)->parentFolder(), folders.value(a));
        QCOMPARE(folders.value(b)->name(), QStringLiteral("B"));

        const QHash<QString, Document::Pointer> documents = library.documentsByKey();
        QCOMPARE(documents.size(), 2);
        const Document::Pointer inTwo = documents.value(both);
        QCOMPARE(ZoteroSyncLibrary::folderNames(inTwo),
                 (QStringList {"A", "C", ZoteroApiSync::zoteroFilterName}));
        QCOMPARE(inTwo->group(), library.group());
        QVERIFY(inTwo->isReadOnly());
        QVERIFY(documents.value(trashed)->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(!inTwo->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // A new document came in now, whatever Zotero's date added.
        QVERIFY(inTwo->fieldValue<QDateTime>(DocumentEnums::AddedField)
                        .secsTo(QDateTime::currentDateTimeUtc())
                < 120);

        // The expected text is built in the same steps as the document's: the first note is
        // formatted, the separator and the second note are appended, and the result is formatted
        // again. The first note thus goes through the formatter twice.
        const QString expectedNote = NoteFormatter::format(NoteFormatter::format("first")
                                                           + "\n-----------------\n" + "second");
        QCOMPARE(inTwo->fieldValue<QString>(DocumentEnums::NoteField), expectedNote);
        QVERIFY(log.text().contains("Zotero note for a document that is not in the library"));
        // QDebug puts quotation marks around a QString unless told not to, so the message is
        // accepted in either form.
        QVERIFY(log.text().contains("ignores Zotero file because unknown linkMode: \"linked_url\"")
                || log.text().contains("ignores Zotero file because unknown linkMode: linked_url"));

        QCOMPARE(ZoteroSyncLibrary::fileMd5s(inTwo), QStringList {ZoteroSyncLibrary::md5(pdf)});
        const QList<DocumentFile> linkedFiles = documents.value(trashed)->files();
        QCOMPARE(linkedFiles.size(), 1);
        QCOMPARE(linkedFiles.first().localFilePath(), linkedPath);
        QVERIFY(log.text().contains("a local file referenced by the API can't be read"));

        ZoteroApiMapper *mapper = library.store->zoteroItemApiMapper();
        QCOMPARE(mapper->currentVersion(), highestItemVersion(web));
        // The stored file is the one entry of this type: the linked file that was attached and the
        // linked URL add none. The two notes of the article likewise leave one note entry, as they
        // end up in one text, and the standalone note leaves none.
        QCOMPARE(mapper->zoteroItemsToCorvanta(ZoteroApiMapper::FileType).size(), 1);
        QCOMPARE(mapper->zoteroItemsToCorvanta(ZoteroApiMapper::NoteType).size(), 1);
    }

    // The second pass leaves every document the library did not change as
    // it was and applies each change once.
    void nextPassReconcilesByKey()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString top = web.addCollection("Top");
        const QString gone = web.addCollection("Gone");
        const QString under = web.addCollection("Under gone", gone);
        QStringList keys;
        QHash<QString, QByteArray> files;
        for (int i = 0; i < 6; ++i) {
            const QString key = web.addItem(article(QStringLiteral("Item %1").arg(i), {top}));
            keys.append(key);
            files.insert(key, "%PDF-1.4 file " + QByteArray::number(i));
            web.addStoredFile(key, files.value(key));
        }
        web.addItem({{"itemType", "note"}, {"parentItem", keys.at(0)}, {"note", "kept note"}});
        const QString outOfGone = web.addItem(article("In gone", {gone, under}));

        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        // Three things are remembered for each key: UUID, database id and file hashes. A document
        // that was deleted and built anew could have the same title, folders and files, but not
        // the same UUID and id, so the second pass has to update the documents in place to get
        // through the loop further down.
        QHash<QString, QString> uuids;
        QHash<QString, int> ids;
        QHash<QString, QStringList> fileHashes;
        const QHash<QString, Document::Pointer> before = library.documentsByKey();
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            const QString key = it.key();
            const Document::Pointer document = it.value();
            uuids.insert(key, document->fieldValue<QString>(DocumentEnums::UuidField));
            ids.insert(key, library.store->idFromDocument(document));
            QStringList hashes;
            for (const DocumentFile &file : document->files())
                hashes.append(file.hash());
            fileHashes.insert(key, hashes);
        }
        // The pointer itself is kept, not the name. After the collection is renamed, the folder
        // found under the same key has to be this very object, which shows that it was renamed
        // rather than replaced.
        const Folder *topFolder = library.foldersByKey().value(top);
        const QString note = library.documentsByKey()
                                     .value(keys.at(0))
                                     ->fieldValue<QString>(DocumentEnums::NoteField);
        // The user reads a document: that stays.
        library.documentsByKey().value(keys.at(3))->setFieldValue(DocumentEnums::ReadField, true);

        // The changes are spread so that each case has an item of its own: item 1 gets a new
        // title, item 2 leaves its collection, item 4 is deleted. The article in the two deleted
        // collections is not changed itself; it has to stay as a document and lose its folders.
        // Items 0, 3 and 5 are untouched apart from the renamed folder.
        web.updateCollection(top, {{"name", "Top renamed"}});
        web.updateItem(keys.at(1), {{"title", "Retitled"}});
        web.updateItem(keys.at(2), {{"collections", QStringList()}});
        web.deleteObject(keys.at(4));
        web.deleteObject(gone);
        web.deleteObject(under);
        const QString added1 = web.addItem(article("Added one", {top}));
        const QString added2 = web.addItem(article("Added two"));

        QCOMPARE(library.pass(), QStringLiteral("success"));
        const QHash<QString, Document::Pointer> after = library.documentsByKey();
        // Seven articles came with the first pass; one was deleted and two were added, which makes
        // eight.
        QCOMPARE(QSet<QString>(after.keyBegin(), after.keyEnd()),
                 (QSet<QString> {keys.at(0), keys.at(1), keys.at(2), keys.at(3), keys.at(5),
                                 outOfGone, added1, added2}));
        for (const QString &key : {keys.at(0), keys.at(1), keys.at(2), keys.at(3), keys.at(5)}) {
            const Document::Pointer document = after.value(key);
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::UuidField), uuids.value(key));
            QCOMPARE(library.store->idFromDocument(document), ids.value(key));
            QStringList hashes;
            for (const DocumentFile &file : document->files())
                hashes.append(file.hash());
            QCOMPARE(hashes, fileHashes.value(key));
        }
        // No file was fetched a second time.
        for (auto it = web.items().constBegin(); it != web.items().constEnd(); ++it) {
            if (it.value().value("linkMode") == QLatin1String("imported_file"))
                QCOMPARE(web.downloadsOf(it.key()), 1);
        }
        // Looking up the old database id shows that the document itself left the store. A document
        // that had lost its Zotero key and nothing else would also be absent from
        // documentsByKey().
        QCOMPARE(library.store->documentFromId(ids.value(keys.at(4))), Document::Pointer());
        QCOMPARE(after.value(keys.at(1))->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Retitled"));
        QCOMPARE(ZoteroSyncLibrary::folderNames(after.value(keys.at(2))),
                 QStringList {ZoteroApiSync::zoteroFilterName});
        QCOMPARE(ZoteroSyncLibrary::folderNames(after.value(keys.at(0))),
                 (QStringList {ZoteroApiSync::zoteroFilterName, "Top renamed"}));
        QCOMPARE(library.foldersByKey().value(top), topFolder);
        QCOMPARE(library.foldersByKey().size(), 1);
        QCOMPARE(ZoteroSyncLibrary::folderNames(after.value(outOfGone)),
                 QStringList {ZoteroApiSync::zoteroFilterName});
        QCOMPARE(ZoteroSyncLibrary::folderNames(after.value(added1)),
                 (QStringList {ZoteroApiSync::zoteroFilterName, "Top renamed"}));
        QCOMPARE(after.value(keys.at(0))->fieldValue<QString>(DocumentEnums::NoteField), note);
        QVERIFY(after.value(keys.at(3))->fieldValue<bool>(DocumentEnums::ReadField));
        QCOMPARE(library.libraryFolder()->childFolders().size(), 1);

        // The same again: nothing left to change.
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(library.documentsByKey().size(), 8);
        // The note is put together from child notes, so a pass that appended to the text instead
        // of rebuilding it would show here, where nothing changed on the server.
        QCOMPARE(after.value(keys.at(0))->fieldValue<QString>(DocumentEnums::NoteField), note);
    }

    // Paging by offset over a library that changes meanwhile skips an item;
    // the pass must not take the skipped item for deleted, nor store a
    // version past it.
    void libraryChangedWhilePagingRemovesNothing()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        for (int i = 0; i < 130; ++i)
            web.addItem(article(QStringLiteral("Item %1").arg(i)));
        // Another client deletes the item listed first while the second page
        // is asked for: the item listed 101st moves onto the first page.
        const TestHttpServer::Handler serve = web.api.handler();
        QString victim;
        bool armed = true;
        web.api.setHandler([&](const TestHttpServer::Request &request) {
            // The item is deleted before the request is served, so the second page is cut from the
            // shorter list. Of 130 items 129 are left; offset 100 now points at what was the
            // 102nd, and the former 101st is on neither page. armed makes this happen once and
            // lets the test check that it did.
            if (armed && request.path() == "/users/77/items"
                && request.target.contains("start=100")) {
                victim = web.items().firstKey();
                web.deleteObject(victim);
                armed = false;
            }
            return serve(request);
        });
        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QVERIFY(!armed);
        // The first page brought 100 items, the deleted one among them, and the second brought 29.
        // The skipped item is the one without a document. The victim still has one, since the
        // listing was not a sound basis for removals.
        QCOMPARE(library.documentsByKey().size(), 129);
        QVERIFY(library.documentsByKey().contains(victim));
        // With no version stored the next pass starts from 0 again. Had this pass stored the
        // library's version, the skipped item would lie below it and would not be listed until its
        // next change.
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);

        // Over a quiet library the next pass reads the whole listing again
        // and removes what is gone, only that.
        const int before = web.api.requestsTo("/users/77/items").size();
        QCOMPARE(library.pass(), QStringLiteral("success"));
        // Two requests from 0: the 129 items left still need two pages of 100. The number of
        // documents stays at 129 because the victim goes and the skipped item comes in, so the
        // check for the victim's key is what tells the two states apart.
        QCOMPARE(sinceOf(web, "/users/77/items", before), (QStringList {"0", "0"}));
        QCOMPARE(library.documentsByKey().size(), 129);
        QVERIFY(!library.documentsByKey().contains(victim));
        const QHash<QString, QString> uuids = uuidsByKey(library);
        const int stored = library.store->zoteroItemApiMapper()->currentVersion();
        QCOMPARE(stored, web.libraryVersion());

        // The same during a pass of changes: 129 changed items, two pages.
        QHash<QString, QString> titles;
        for (const QString &key : web.items().keys()) {
            titles.insert(key, QStringLiteral("Changed ") + key);
            web.updateItem(key, {{"title", titles.value(key)}});
        }
        // Arms the handler again, so another item disappears between the pages. This time the
        // version stored by the quiet pass exists already, and the disturbed pass has to leave it
        // as it is: neither raised to the new state nor reset to 0.
        armed = true;
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QVERIFY(!armed);
        QCOMPARE(library.documentsByKey().size(), 129);
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), stored);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const QHash<QString, Document::Pointer> after = library.documentsByKey();
        QCOMPARE(after.size(), 128);
        QVERIFY(!after.contains(victim));
        // The item skipped by the disturbed pass must have its changed title as well. It gets it
        // from the last pass, which could list it because the stored version had stayed below that
        // change. The UUIDs show that the 128 documents were updated in place.
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            QCOMPARE(it.value()->fieldValue<QString>(DocumentEnums::TitleField),
                     titles.value(it.key()));
            QCOMPARE(it.value()->fieldValue<QString>(DocumentEnums::UuidField),
                     uuids.value(it.key()));
        }
    }

    // After a full pass, a pass asks only for what changed since the version
    // it stored: a moved item follows its collections, an item named only by
    // the deleted listing goes, and every other document is left alone.
    void laterPassAsksForChangesOnly()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString a = web.addCollection("A");
        const QString b = web.addCollection("B");
        QStringList keys;
        for (int i = 0; i < 4; ++i)
            keys.append(web.addItem(article(QStringLiteral("Item %1").arg(i), {a})));
        web.addStoredFile(keys.at(2), "%PDF-1.4 kept");
        web.addItem({{"itemType", "note"}, {"parentItem", keys.at(2)}, {"note", "kept note"}});
        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const int stored = library.store->zoteroItemApiMapper()->currentVersion();
        QCOMPARE(stored, web.libraryVersion());
        const QHash<QString, QString> uuids = uuidsByKey(library);
        const QString note = library.documentsByKey()
                                     .value(keys.at(2))
                                     ->fieldValue<QString>(DocumentEnums::NoteField);
        QVERIFY(note.contains("kept note"));
        // A field the sync fills, edited here: a document the pass touched
        // would take the item's title back.
        library.documentsByKey()
                .value(keys.at(3))
                ->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited here"));

        // Each item has a part: 0 moves to another collection, 1 is deleted and so is named by the
        // deleted listing alone, 2 carries a file and a note that must survive, and 3 holds the
        // local edit that a needless update would overwrite.
        web.updateItem(keys.at(0), {{"collections", QStringList {b}}});
        web.deleteObject(keys.at(1));
        // The counts are taken right before the pass, so sinceOf returns the requests of this pass
        // alone. The comparisons with a list of one entry then check two things: the version asked
        // from, and that each of the three listings was requested once.
        const int items = web.api.requestsTo("/users/77/items").size();
        const int collections = web.api.requestsTo("/users/77/collections").size();
        const int deleted = web.api.requestsTo("/users/77/deleted").size();
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const QString since = QString::number(stored);
        QCOMPARE(sinceOf(web, "/users/77/items", items), QStringList {since});
        QCOMPARE(sinceOf(web, "/users/77/collections", collections), QStringList {since});
        QCOMPARE(sinceOf(web, "/users/77/deleted", deleted), QStringList {since});

        const QHash<QString, Document::Pointer> after = library.documentsByKey();
        QCOMPARE(QSet<QString>(after.keyBegin(), after.keyEnd()),
                 (QSet<QString> {keys.at(0), keys.at(2), keys.at(3)}));
        for (const QString &key : {keys.at(0), keys.at(2), keys.at(3)})
            QCOMPARE(after.value(key)->fieldValue<QString>(DocumentEnums::UuidField),
                     uuids.value(key));
        QCOMPARE(ZoteroSyncLibrary::folderNames(after.value(keys.at(0))),
                 (QStringList {"B", ZoteroApiSync::zoteroFilterName}));
        QCOMPARE(ZoteroSyncLibrary::folderNames(after.value(keys.at(3))),
                 (QStringList {"A", ZoteroApiSync::zoteroFilterName}));
        QCOMPARE(after.value(keys.at(3))->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Edited here"));
        QCOMPARE(after.value(keys.at(2))->fieldValue<QString>(DocumentEnums::NoteField), note);
        QCOMPARE(after.value(keys.at(2))->files().size(), 1);
        // The removal was the library's last change: the stored version
        // covers it, so the next pass does not see it again.
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), web.libraryVersion());
        const int deletedBefore = web.api.requestsTo("/users/77/deleted").size();
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(sinceOf(web, "/users/77/deleted", deletedBefore),
                 QStringList {QString::number(web.libraryVersion())});
        QCOMPARE(library.documentsByKey().size(), 3);
        for (auto it = web.items().constBegin(); it != web.items().constEnd(); ++it) {
            if (it.value().value("linkMode") == QLatin1String("imported_file"))
                QCOMPARE(web.downloadsOf(it.key()), 1);
        }
    }

    // A document's note is made of all its item's notes: a change to one of
    // them, or its removal, gives the whole text again and nothing else.
    void changedNoteOfAParentWithSeveralNotes()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString parent = web.addItem(article("Several notes"));
        const QString other = web.addItem(article("One note"));
        QStringList notes;
        for (const char *text : {"alpha", "beta", "gamma"})
            notes.append(
                    web.addItem({{"itemType", "note"}, {"parentItem", parent}, {"note", text}}));
        web.addItem({{"itemType", "note"}, {"parentItem", other}, {"note", "other note"}});
        web.addStoredFile(parent, "%PDF-1.4 with notes");
        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const QHash<QString, QString> uuids = uuidsByKey(library);
        const QString otherNote = library.documentsByKey().value(other)->fieldValue<QString>(
                DocumentEnums::NoteField);
        // The separator is trimmed because the line breaks around it may look different once the
        // note has been formatted. Counting what is left gives the number of joints: two for three
        // notes, one for two.
        const QString separator = QString::fromLatin1(ZoteroApiSync::noteSeparator).trimmed();

        // The listing of changes names this one note and not its two siblings. A text built from
        // that listing alone would lose alpha and gamma, so the check for them shows that a
        // changed note brings in the whole set of its parent.
        web.updateItem(notes.at(1), {{"note", "delta"}});
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QString text = library.documentsByKey().value(parent)->fieldValue<QString>(
                DocumentEnums::NoteField);
        for (const char *kept : {"alpha", "delta", "gamma"})
            QVERIFY2(text.contains(kept), qPrintable(text));
        QVERIFY2(!text.contains("beta"), qPrintable(text));
        QCOMPARE(countOf(text, separator), 2);

        // A deleted note appears in the deleted listing by its own key and without its parent. The
        // pass has to find the document it belonged to and build that text again from the two
        // notes left.
        web.deleteObject(notes.at(2));
        QCOMPARE(library.pass(), QStringLiteral("success"));
        text = library.documentsByKey().value(parent)->fieldValue<QString>(
                DocumentEnums::NoteField);
        QVERIFY2(text.contains("alpha") && text.contains("delta") && !text.contains("gamma"),
                 qPrintable(text));
        QCOMPARE(countOf(text, separator), 1);
        QCOMPARE(library.documentsByKey().value(other)->fieldValue<QString>(
                         DocumentEnums::NoteField),
                 otherNote);
        // Neither the changed note nor the removed one may replace a document. The file count and
        // the download counts below check the same for the stored file: it is still attached and
        // was fetched once over three passes.
        QCOMPARE(uuidsByKey(library), uuids);
        QCOMPARE(library.documentsByKey().value(parent)->files().size(), 1);
        for (auto it = web.items().constBegin(); it != web.items().constEnd(); ++it) {
            if (it.value().value("linkMode") == QLatin1String("imported_file"))
                QCOMPARE(web.downloadsOf(it.key()), 1);
        }
    }

    void itemFieldsArriveWhole_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        const auto creators = [](const QVariantList &list) { return QVariant(list); };
        QTest::newRow("organisation as one name")
                << QVariantMap {{"itemType", "report"},
                                {"creators",
                                 creators({QVariantMap {{"creatorType", "author"},
                                                        {"name", "World Health Organization"}},
                                           QVariantMap {{"creatorType", "author"},
                                                        {"firstName", "Jane"},
                                                        {"lastName", "Smith"}}})}}
                << int(DocumentEnums::AuthorsField) << "World Health Organization|Jane Smith";
        QTest::newRow("issue") << QVariantMap {{"itemType", "journalArticle"}, {"issue", "7"}}
                               << int(DocumentEnums::IssueField) << "7";
        QTest::newRow("bookTitle")
                << QVariantMap {{"itemType", "bookSection"}, {"bookTitle", "Handbook"}}
                << int(DocumentEnums::PublicationField) << "Handbook";
        QTest::newRow("proceedingsTitle")
                << QVariantMap {{"itemType", "conferencePaper"}, {"proceedingsTitle", "Proc."}}
                << int(DocumentEnums::PublicationField) << "Proc.";
        QTest::newRow("websiteTitle")
                << QVariantMap {{"itemType", "webpage"}, {"websiteTitle", "Site"}}
                << int(DocumentEnums::PublicationField) << "Site";
        // A thesis's university is its institution, as the export sends it.
        QTest::newRow("university") << QVariantMap {{"itemType", "thesis"}, {"university", "Uni"}}
                                    << int(DocumentEnums::InstitutionField) << "Uni";
        QTest::newRow("caseName") << QVariantMap {{"itemType", "case"}, {"caseName", "A v B"}}
                                  << int(DocumentEnums::TitleField) << "A v B";
        // The month is checked rather than the year, which shows that the date was taken apart and
        // not just searched for a year. 2001-02-03 gives 2, without the leading zero.
        QTest::newRow("dateDecided")
                << QVariantMap {{"itemType", "case"}, {"dateDecided", "2001-02-03"}}
                << int(DocumentEnums::MonthField) << "2";
        QTest::newRow("reporterVolume")
                << QVariantMap {{"itemType", "case"}, {"reporterVolume", "12"}}
                << int(DocumentEnums::VolumeField) << "12";
        QTest::newRow("firstPage") << QVariantMap {{"itemType", "case"}, {"firstPage", "101"}}
                                   << int(DocumentEnums::PagesField) << "101";
        QTest::newRow("nameOfAct")
                << QVariantMap {{"itemType", "statute"}, {"nameOfAct", "Clean Air Act"}}
                << int(DocumentEnums::TitleField) << "Clean Air Act";
        QTest::newRow("issueDate")
                << QVariantMap {{"itemType", "patent"}, {"issueDate", "1999-05-06"}}
                << int(DocumentEnums::YearField) << "1999";
    }

    // Every field of the item reaches the document: organisations, the
    // issue and the fields of single types, where their base field goes.
    void itemFieldsArriveWhole()
    {
        QFETCH(QVariantMap, data);
        QFETCH(int, field);
        QFETCH(QString, expected);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString key = web.addItem(data);
        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const Document::Pointer document = library.documentsByKey().value(key);
        QVERIFY(document);
        const auto name = DocumentEnums::Field(field);
        QString value;
        // People are held as a list of name parts for each person, so the field needs a text form
        // of its own here. Parts are joined with a space and people with a bar: an organisation is
        // a single part, an author has a first and a last name, and the bar shows where one ends
        // and the next begins.
        if (name == DocumentEnums::AuthorsField) {
            QStringList people;
            for (const QStringList &person : document->fieldValue<QList<QStringList>>(name))
                people.append(person.join(' '));
            value = people.join('|');
        } else {
            value = document->fieldValue<QVariant>(name).toString();
        }
        QCOMPARE(value, expected);
    }

    // A PDF annotation (a child of an attachment in Zotero 6 and later) is
    // no document: the pass leaves each out and says how many it left.
    void annotationsAreLeftOutAndCounted()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString paper = web.addItem({{"itemType", "journalArticle"}, {"title", "Paper"}});
        const QString pdf = web.addStoredFile(paper, "%PDF-1.4\n% annotated\n%%EOF\n");
        for (const char *kind : {"highlight", "note", "image"})
            web.addItem({{"itemType", "annotation"},
                         {"parentItem", pdf},
                         {"annotationType", kind},
                         {"annotationText", "marked"}});
        ZoteroSyncLibrary library(web);
        // The pointer taken from the signal keeps the job available after the pass, when its
        // summary is read. Checking that it is set also shows that the signal came with running
        // set to true.
        ZoteroApiSyncJob::Pointer job;
        QObject::connect(library.sync.get(), &ZoteroApiSync::synchronising,
                         [&job](bool running, ZoteroApiSyncJob::Pointer current) {
                             if (running)
                                 job = current;
                         });
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(QStringList(library.documentsByKey().keys()), QStringList {paper});
        QVERIFY(job);
        // The summary is the untranslated source text, with Qt's placeholder %n for the number
        // still in it, and the number is kept beside it in summaryCount(). That lets a translation
        // choose its plural form later. Three annotations were added, so the count is 3, while the
        // paper stays the only document.
        QCOMPARE(QString::fromLatin1(job->summary()),
                 QStringLiteral("%n PDF annotation(s) left out"));
        QCOMPARE(job->summaryCount(), 3);
    }

    // An item in the Zotero trash stays in the trash here, whatever
    // collections it is in, also once the library is opened again.
    void trashMarkHoldsInFolders()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString a = web.addCollection("A");
        const QString b = web.addCollection("B");
        const QString inTwo = web.addItem(article("Trashed in two", {a, b}));
        const QString inNone = web.addItem(article("Trashed in none"));
        const QString kept = web.addItem(article("Kept", {a}));
        web.updateItem(inTwo, {{"deleted", 1}});
        web.updateItem(inNone, {{"deleted", 1}});

        ZoteroSyncLibrary library(web);
        // Looks the document up by key at each call instead of holding a pointer, so the same
        // check reads the state after a later pass or after the library was opened again.
        const auto trashed = [&library](const QString &key) {
            return library.documentsByKey().value(key)->fieldValue<bool>(
                    DocumentEnums::DeletionPendingField);
        };
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QVERIFY(trashed(inTwo));
        QVERIFY(trashed(inNone));
        QVERIFY(!trashed(kept));
        QCOMPARE(ZoteroSyncLibrary::folderNames(library.documentsByKey().value(inTwo)),
                 (QStringList {"A", "B", ZoteroApiSync::zoteroFilterName}));

        // Opening the library again shows that the mark was saved and not just set on the
        // documents in memory. The article in two folders is the telling case, since being filed
        // in a folder must not take a document out of the trash.
        library.open();
        QVERIFY(trashed(inTwo));
        QVERIFY(trashed(inNone));
        QVERIFY(!trashed(kept));

        // A later pass that moves it keeps the mark, and one that restores it
        // in Zotero takes it out of the trash.
        web.updateItem(inTwo, {{"collections", QStringList {a}}});
        web.updateItem(kept, {{"deleted", 1}, {"collections", QStringList {b}}});
        // The property is still there, with the value 0. The mark therefore has to follow the
        // value and not the mere presence of the property.
        web.updateItem(inNone, {{"deleted", 0}});
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QVERIFY(trashed(inTwo));
        QVERIFY(trashed(kept));
        QVERIFY(!trashed(inNone));
        library.open();
        QVERIFY(trashed(inTwo));
        QVERIFY(trashed(kept));
        QVERIFY(!trashed(inNone));
    }

    // A PDF the browser saved is stored in the web library like any other
    // file and is fetched and checked the same way.
    void browserSavedFileIsDownloaded()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Saved from the browser"));
        const QByteArray pdf = "%PDF-1.4 saved from a page";
        // The link mode imported_url is what sets this attachment apart from the stored files of
        // the other tests. It must give the same result: the listed bytes attached, one download
        // and one file entry in the mapper.
        const QString attachment = web.addStoredFile(item, pdf, "page.pdf", "imported_url");
        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5(pdf)});
        QCOMPARE(web.downloadsOf(attachment), 1);
        QCOMPARE(library.store->zoteroItemApiMapper()
                         ->zoteroItemsToCorvanta(ZoteroApiMapper::FileType)
                         .size(),
                 1);
    }

    // A document of every type both mappings know, as the export maps it
    // against the published schema, comes back through the import with
    // what it had.
    void exportedItemsImportAsTheyWere()
    {
        using D = DocumentEnums;
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QList<D::Type> types {D::Bill,
                                    D::Book,
                                    D::BookSection,
                                    D::Case,
                                    D::ComputerProgram,
                                    D::ConferenceProceedings,
                                    D::EncyclopediaArticle,
                                    D::Film,
                                    D::Hearing,
                                    D::JournalArticle,
                                    D::MagazineArticle,
                                    D::NewspaperArticle,
                                    D::Patent,
                                    D::Report,
                                    D::Statute,
                                    D::Thesis,
                                    D::WebPage};
        QHash<QString, Document::Pointer> originals;
        QHash<QString, QVariantMap> sent;
        for (D::Type type : types) {
            const Document::Pointer document = Document::create(QString());
            document->setType(type);
            document->setFieldValue(D::TitleField, QStringLiteral("Title %1").arg(int(type)));
            document->setFieldValue(D::YearField, 2004);
            document->setFieldValue(D::MonthField, 5);
            document->setFieldValue(D::DayField, 17);
            document->setFieldValue(D::PublicationField, QStringLiteral("Journal"));
            document->setFieldValue(D::VolumeField, QStringLiteral("12"));
            document->setFieldValue(D::IssueField, QStringLiteral("3"));
            document->setFieldValue(D::PagesField, QStringLiteral("101-110"));
            document->setFieldValue(D::DoiField, QStringLiteral("10.1000/%1").arg(int(type)));
            // The authors are one person with two name parts and one organisation with a single
            // part. Both forms have to come back unchanged, so the organisation must not be split
            // at its space.
            document->setFieldValue(D::AuthorsField,
                                    QList<QStringList> {{"Ada", "Byron"}, {"World Bank"}});
            document->setFieldValue(D::EditorsField, QList<QStringList> {{"Eve", "Ng"}});
            document->setFieldValue(D::TranslatorsField, QList<QStringList> {{"Li", "Wei"}});
            document->setTags({"grass", "soil"});
            // The helper reports through found whether it could map the document. Checking it for
            // each type lets a type that drops out of the mapping fail here, by itself, and not
            // later as a puzzling difference between documents.
            bool found = false;
            const QVariantMap properties = zoteroExportedItem(document, &found);
            QVERIFY(found);
            const QString key = web.addItem(properties);
            originals.insert(key, document);
            sent.insert(key, properties);
        }

        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const QHash<QString, Document::Pointer> imported = library.documentsByKey();
        QCOMPARE(imported.size(), types.size());
        for (auto it = originals.constBegin(); it != originals.constEnd(); ++it) {
            const Document::Pointer before = it.value();
            const Document::Pointer after = imported.value(it.key());
            QVERIFY(after);
            const QVariantMap properties = sent.value(it.key());
            const QString label = properties.value("itemType").toString();
            // Both sides are compared as text, so a number that comes back as a string, or the
            // other way round, counts as equal.
            const auto same = [&](D::Field field) {
                return before->fieldValue<QVariant>(field).toString()
                        == after->fieldValue<QVariant>(field).toString();
            };
            QVERIFY2(after->type() == before->type(), qPrintable(label));
            for (D::Field field : {D::TitleField, D::YearField, D::MonthField, D::DayField})
                QVERIFY2(same(field), qPrintable(label + " " + QString::number(int(field))));
            QCOMPARE(after->tags(), before->tags());
            // A value the type holds in a field of its own comes back; one
            // the schema has no field for went into the extra text.
            for (D::Field field : {D::PublicationField, D::VolumeField, D::IssueField,
                                   D::PagesField, D::DoiField}) {
                // The property that holds a value differs from type to type, so the search goes by
                // value over the whole exported item. It matches complete values: the volume 12 is
                // found in a property that is exactly "12", not inside a longer one. If the value
                // is in no property but extra, the field is not compared in this test.
                const QString value = before->fieldValue<QVariant>(field).toString();
                bool asField = false;
                for (auto property = properties.constBegin(); property != properties.constEnd();
                     ++property)
                    asField = asField
                            || (property.key() != QLatin1String("extra")
                                && property.value().toString() == value);
                if (asField)
                    QVERIFY2(same(field), qPrintable(label + " " + QString::number(int(field))));
            }
            // The people the type has a role for come back in that role.
            QVERIFY2(after->fieldValue<QList<QStringList>>(D::AuthorsField)
                             == before->fieldValue<QList<QStringList>>(D::AuthorsField),
                     qPrintable(label));
            // An item type may have no role for editors or translators. The roles that were really
            // sent decide which of the two lists must come back, while the authors are compared
            // for each type without such a condition.
            QStringList roles;
            for (const QVariant &creator : properties.value("creators").toList())
                roles.append(creator.toMap().value("creatorType").toString());
            if (roles.contains("editor"))
                QCOMPARE(after->fieldValue<QList<QStringList>>(D::EditorsField),
                         before->fieldValue<QList<QStringList>>(D::EditorsField));
            if (roles.contains("translator"))
                QCOMPARE(after->fieldValue<QList<QStringList>>(D::TranslatorsField),
                         before->fieldValue<QList<QStringList>>(D::TranslatorsField));
        }
    }

    void everyValueGoesToZoteroAndBack_data()
    {
        using D = DocumentEnums;
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        // Where the item carries it: the type's own field, or "extra".
        QTest::addColumn<QString>("property");
        // The rows are plain C strings and enumerators, which keeps the table compact; the loop
        // after it turns them into the column types that QFETCH expects. The last member is the
        // name of the exported property to look at, with "extra" for values that the item type has
        // no field for.
        const struct
        {
            D::Type type;
            D::Field field;
            const char *value;
            const char *property;
        } rows[] = {
                {D::Film, D::MediumField, "DVD", "videoRecordingFormat"},
                {D::TelevisionBroadcast, D::MediumField, "VHS", "videoRecordingFormat"},
                {D::Book, D::MediumField, "Paperback", "format"},
                {D::Generic, D::MediumField, "Cassette", "extra"},
                {D::Book, D::SeriesNumberField, "7", "seriesNumber"},
                {D::Report, D::SeriesNumberField, "12", "seriesNumber"},
                {D::JournalArticle, D::SeriesNumberField, "4", "extra"},
                {D::Film, D::LengthField, "90 min", "runningTime"},
                {D::TelevisionBroadcast, D::LengthField, "30 min", "runningTime"},
                {D::Generic, D::LengthField, "45 min", "extra"},
                {D::Bill, D::SectionsField, "2", "section"},
                {D::NewspaperArticle, D::SectionsField, "Sport", "section"},
                {D::Hearing, D::SectionsField, "4", "extra"},
                {D::Bill, D::SessionField, "103rd", "session"},
                {D::Hearing, D::SessionField, "2nd", "session"},
                {D::Generic, D::SessionField, "Spring", "extra"},
                {D::Hearing, D::CommitteeField, "Finance", "committee"},
                {D::Bill, D::CommitteeField, "Rules", "extra"},
                {D::Patent, D::LegalStatusField, "Granted", "legalStatus"},
                {D::Generic, D::LegalStatusField, "Withdrawn", "extra"},
                {D::ComputerProgram, D::RevisionNumberField, "2.1", "versionNumber"},
                {D::Generic, D::RevisionNumberField, "3.0", "extra"},
                {D::Report, D::RevisionNumberField, "5", "reportNumber"},
                {D::Report, D::InstitutionField, "NERC", "institution"},
                {D::Thesis, D::InstitutionField, "Leeds", "university"},
                {D::Generic, D::InstitutionField, "Ålborg", "extra"},
                {D::Patent, D::InstitutionField, "EPO", "extra"},
                {D::Patent, D::ApplicationNumberField, "EP123", "applicationNumber"},
                {D::Generic, D::ApplicationNumberField, "US456", "extra"},
                // A hearing keeps its publisher and its legislative body.
                {D::Hearing, D::PublisherField, "Wiley-VCH", "publisher"},
                {D::Hearing, D::InstitutionField, "House", "legislativeBody"},
                {D::Bill, D::PublisherField, "Senate", "legislativeBody"},
                // A type Zotero lacks comes back as itself.
                {D::WorkingPaper, D::CityField, "Oslo", "place"},
                {D::WorkingPaper, D::SourceTypeField, "Discussion paper", "type"},
                // The kind of work in the field the item type keeps it in.
                {D::Generic, D::SourceTypeField, "Pamphlet", "type"},
                {D::Report, D::SourceTypeField, "Technical report", "reportType"},
                {D::Film, D::SourceTypeField, "Documentary", "genre"},
                {D::WebPage, D::SourceTypeField, "Blog", "websiteType"},
                {D::Thesis, D::UserTypeField, "PhD", "thesisType"},
                {D::Thesis, D::SourceTypeField, "Dissertation", "extra"},
                {D::JournalArticle, D::SourceTypeField, "Review", "extra"},
                {D::WorkingPaper, D::RevisionNumberField, "17", "extra"},
        };
        const QMetaEnum types = QMetaEnum::fromType<D::Type>();
        const QMetaEnum fields = QMetaEnum::fromType<D::Field>();
        // The row names come from the enumerators, as in "Film MediumField", so a failing row says
        // which pair broke and a new row needs no label. The values are read as UTF-8 because one
        // of them has a letter outside ASCII; with another decoding it could not match after the
        // round trip.
        for (const auto &row : rows)
            QTest::addRow("%s %s", types.valueToKey(row.type), fields.valueToKey(row.field))
                    << int(row.type) << int(row.field) << QString::fromUtf8(row.value)
                    << row.property;
    }

    // A value of the library goes out to the Zotero field of the item's type
    // where the published schema has one, else to a labelled line of its
    // "extra", and comes back from the web library into the field it left
    // and with its type.
    void everyValueGoesToZoteroAndBack()
    {
        using D = DocumentEnums;
        QFETCH(int, type);
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, property);
        const Document::Pointer document = Document::create(QString());
        document->setType(D::Type(type));
        document->setFieldValue(D::TitleField, QStringLiteral("Round trip"));
        document->setFieldValue(D::Field(field), value);
        bool found = false;
        const QVariantMap properties = zoteroExportedItem(document, &found);
        QVERIFY(found);
        if (property == QLatin1String("extra")) {
            // The extra text holds one value to a line, with a label in front. The check asks for
            // a line with a colon and a space that ends in the value and leaves the label open.
            // The import further down is what shows that the label can be read back, since the
            // value has to reach the field it came from.
            const QStringList lines = properties.value("extra").toString().split('\n');
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString &line) {
                                     return line.contains(QLatin1String(": "))
                                             && line.endsWith(value);
                                 }),
                     qPrintable(properties.value("extra").toString()));
        } else {
            QCOMPARE(properties.value(property).toString(), value);
        }

        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString key = web.addItem(properties);
        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const Document::Pointer imported = library.documentsByKey().value(key);
        QVERIFY(imported);
        // The type is compared as well as the field. That matters most for types without a Zotero
        // counterpart, such as WorkingPaper: the item goes out under another item type and still
        // has to return as what it was.
        QCOMPARE(int(imported->type()), type);
        QCOMPARE(imported->fieldValue<QString>(D::Field(field)), value);
        QCOMPARE(imported->fieldValue<QString>(D::TitleField), QStringLiteral("Round trip"));
    }

    // A file that cannot be had is reported and leaves the pass without a
    // success, while the other files of the pass come in; the next pass
    // fetches what is missing.
    void failedDownloadIsFetchedNextPass()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("With files"));
        const QString bad = web.addStoredFile(item, "%PDF-1.4 bad");
        const QString good = web.addStoredFile(item, "%PDF-1.4 good");
        web.failDownloads(bad);

        ZoteroSyncLibrary library(web);
        QSignalSpy succeeded(library.sync.get(), &ZoteroApiSync::success);
        const QString result = library.pass();
        QVERIFY2(result.startsWith("error: ") && result.contains("could not be downloaded"),
                 qPrintable(result));
        // The error has been reported by now. The extra wait gives a success signal that came
        // late, for instance once the good file was in, the time to arrive and fail the check
        // after it.
        QTest::qWait(300);
        QVERIFY(succeeded.isEmpty());
        QVERIFY(!library.sync->isSyncing());
        // The good file is attached and the version still is 0. Storing the version would hide the
        // failed file: the item has not changed since, so a listing of changes would not name it
        // and nothing would ask for the file again.
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5("%PDF-1.4 good")});

        // Once the file can be had, the next pass fetches only what is
        // missing; with no version stored it reads the whole listing.
        web.failDownloads(bad, false);
        const int items = web.api.requestsTo("/users/77/items").size();
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(sinceOf(web, "/users/77/items", items), QStringList {"0"});
        QCOMPARE(web.downloadsOf(good), 1);
        // The file was asked for in both passes, and the count is 1: the try that failed is not in
        // it. The good file also stands at 1, which here means that the second pass left it alone.
        QCOMPARE(web.downloadsOf(bad), 1);
        QCOMPARE(library.documentsByKey().value(item)->files().size(), 2);
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));
    }

    void brokenDownloadsAreFetchedAgain_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("a body longer than listed, without a length") << "endless";
        QTest::newRow("a length of a terabyte") << "terabyte";
        QTest::newRow("a length longer than listed") << "longer";
    }

    // The storage host's answer disagrees with what the listing names of
    // the file: a broken answer, not a file too large. The pass fails
    // without storing its version, and the next one fetches the file; the
    // other files come in all the same.
    void brokenDownloadsAreFetchedAgain()
    {
        QFETCH(QString, answer);
        const ShortDownloadLimits limits(4096, 2000, 64);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Broken answer"));
        const QByteArray contents = "%PDF-1.4 listed small";
        const QString broken = web.addStoredFile(item, contents);
        web.addStoredFile(item, "%PDF-1.4 good");
        TestHttpServer::Response response = TestHttpServer::text(200, QByteArray(), "application/pdf");
        if (answer == QLatin1String("endless")) {
            // 8192 bytes are more than the listing names and also more than the 4096 the limits
            // were set up with. The report must still call it a download that failed, not a file
            // above the limit, because the file as listed is small.
            response.body = QByteArray(8192, 'x');
            response.announceLength = false;
        } else if (answer == QLatin1String("terabyte")) {
            response.body = contents;
            // The server's own length is switched off so that the header added below is the one
            // the client sees. The bytes are the right ones; the announced length alone is absurd,
            // and it must not be taken for a file of that size.
            response.announceLength = false;
            response.header("Content-Length", "1000000000000");
        } else {
            // The listed contents have 21 bytes and this body has 121, with its length announced
            // correctly. It stays far below the limit, so a comparison with the listed size is
            // what can give it away.
            response.body = contents + QByteArray(100, 'x');
        }
        web.storage.script("/files/" + broken.toUtf8(), {response});

        ZoteroSyncLibrary library(web);
        const QString first = library.pass(15000);
        QVERIFY2(first.startsWith("error: ") && first.contains("could not be downloaded")
                         && !first.contains("larger than the limit"),
                 qPrintable(first));
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5("%PDF-1.4 good")});

        QCOMPARE(library.pass(15000), QStringLiteral("success"));
        QStringList both {ZoteroSyncLibrary::md5("%PDF-1.4 good"), ZoteroSyncLibrary::md5(contents)};
        QStringList had = ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item));
        // The repaired file joined the document one pass after the other one, so the order of the
        // files says nothing here. Both lists are sorted before they are compared.
        std::sort(both.begin(), both.end());
        std::sort(had.begin(), had.end());
        QCOMPARE(had, both);
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));
    }

    // A file the listing names above the limit is not asked for: it would
    // be the same at every pass, which stores its version and says so.
    void fileListedAboveTheLimitIsNotAskedFor()
    {
        const ShortDownloadLimits limits(4096, 2000, 64);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Large"));
        const QString large = web.addStoredFile(item, "%PDF-1.4 " + QByteArray(8192, 'x'));
        ZoteroSyncLibrary library(web);
        const QString result = library.pass(15000);
        QVERIFY2(result.startsWith("success; warning: ") && result.contains("larger than the limit")
                         && result.contains(large),
                 qPrintable(result));
        // The listing names the size, so the decision is made without touching the storage host.
        // The count of 0 tells this apart from a download that was started and then cut off, and
        // the stored version shows that the file does not hold up later passes.
        QCOMPARE(web.storage.requestsTo("/files/" + large.toUtf8()).size(), 0);
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));
    }

    // A pass cancelled while a page of the listing is on its way asks for
    // no page after it.
    void cancelledListingAsksForNoFurtherPage()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        // 150 items need two pages of 100, so there is a second page that a pass which overlooked
        // the cancel would ask for.
        for (int i = 0; i < 150; ++i)
            web.addItem(article(QStringLiteral("Paged %1").arg(i)));
        ZoteroSyncLibrary library(web);
        QElapsedTimer sinceCancel;
        cancelAtRequest(library, web.api, "/users/77/items", sinceCancel);
        QCOMPARE(library.pass(10000), QStringLiteral("error: User Cancelled"));
        // The pass has reported its end already. A request for the second page that was still to
        // come would be sent during this wait and raise the count above 1.
        QTest::qWait(TestTime::scaled(1000));
        QCOMPARE(web.api.requestsTo("/users/77/items").size(), 1);
        // The helper's lambdas refer to sinceCancel, a local that is destroyed before library and
        // web are. Cutting both connections ends their use of it before the function returns.
        QObject::disconnect(library.sync.get(), &ZoteroApiSync::synchronising, nullptr, nullptr);
        QObject::disconnect(&web.api, &TestHttpServer::requestReceived, nullptr, nullptr);
    }

    // A linked file refused for where it lies is attached by the pass after
    // the user chose a folder that holds it, though nothing changed in the
    // web library; the pass after that asks for changes only again.
    void refusedLinkedFileIsAttachedOnceItsFolderIsChosen()
    {
        // QTemporaryDir uses the system's temporary folder here, which the test takes to lie
        // outside the home folder. The first pass runs with no folder chosen, so the home folder
        // applies and the file is refused for its place.
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        QFile paper(outside.filePath("paper.pdf"));
        QVERIFY(paper.open(QIODevice::WriteOnly));
        paper.write("%PDF-1.4 outside the home folder");
        paper.close();
        Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, QString(),
                                     Settings::RunOnlyStorage);
        // A failing QCOMPARE or QVERIFY returns from the test at once. The guard puts the setting
        // back on that way out too; otherwise the chosen folder would apply to the tests that run
        // afterwards.
        const auto resetFolder = qScopeGuard([] {
            Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, QString(),
                                         Settings::RunOnlyStorage);
        });
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Linked elsewhere"));
        web.addLinkedFile(item, paper.fileName());

        ZoteroSyncLibrary library(web);
        const QString first = library.pass(15000);
        QVERIFY2(first.startsWith("success; warning: 1 linked Zotero file(s) were not attached"),
                 qPrintable(first));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), 0);
        // The refusal does not keep the version from being stored. A second pass that asked for
        // changes since then would not hear of this unchanged item, so the new folder setting
        // itself has to make the pass look at the linked file again.
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));

        // As the Zotero page of the preferences saves the chosen folder.
        Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, outside.path(),
                                     Settings::RunOnlyStorage);
        QCOMPARE(library.pass(15000), QStringLiteral("success"));
        const QList<DocumentFile> files = library.documentsByKey().value(item)->files();
        QCOMPARE(files.size(), 1);
        // The path kept with the document is the canonical one. The comparison resolves the test's
        // own path in the same way, since the temporary folder may itself be reached through a
        // symbolic link.
        QCOMPARE(files.first().localFilePath(), QFileInfo(paper.fileName()).canonicalFilePath());

        const int stored = library.store->zoteroItemApiMapper()->currentVersion();
        const int itemsBefore = web.api.requestsTo("/users/77/items").size();
        QCOMPARE(library.pass(15000), QStringLiteral("success"));
        for (const QString &since : sinceOf(web, "/users/77/items", itemsBefore))
            QCOMPARE(since, QString::number(stored));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), 1);
    }

    void busyStorageIsAskedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("busyAnswers");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("429 with Retry-After, then the file")
                << 429 << QByteArray("Retry-After") << 1 << true;
        QTest::newRow("503 with Backoff, then the file")
                << 503 << QByteArray("Backoff") << 2 << true;
        QTest::newRow("429 at all three tries") << 429 << QByteArray("Retry-After") << 3 << false;
    }

    // A busy storage host is asked again after the wait it names, three
    // times at most; the other files do not wait for a file that fails.
    void busyStorageIsAskedAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, header);
        QFETCH(int, busyAnswers);
        QFETCH(bool, fetched);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Busy"));
        const QString busy = web.addStoredFile(item, "%PDF-1.4 busy");
        const QString other = web.addStoredFile(item, "%PDF-1.4 other");
        TestHttpServer::Response answer = TestHttpServer::text(status, "Busy");
        // Both headers carry the same wait of one second, so the rows can share the time check
        // below. Which header comes with which status is up to the row.
        answer.header(header, "1");
        const QByteArray path = "/files/" + busy.toUtf8();
        web.storage.script(path, QVector<TestHttpServer::Response>(busyAnswers, answer).toList());

        ZoteroSyncLibrary library(web);
        QElapsedTimer clock;
        clock.start();
        const QString result = library.pass();
        // One busy answer gives two requests and two give three; three also give three, since no
        // fourth try follows. The waits lie between the tries, so the pass takes at least 1000 ms
        // in the first case and 2000 ms in the others, less 100 ms of tolerance.
        QCOMPARE(web.storage.requestsTo(path).size(), qMin(busyAnswers + 1, 3));
        // Each try after a busy answer waited the second it asked for.
        QVERIFY2(clock.elapsed() >= 1000 * (qMin(busyAnswers, 2)) - 100,
                 qPrintable(QString::number(clock.elapsed())));
        const Document::Pointer document = library.documentsByKey().value(item);
        QStringList expected {ZoteroSyncLibrary::md5("%PDF-1.4 other")};
        if (fetched) {
            QCOMPARE(result, QStringLiteral("success"));
            // The busy file was added first and is expected first, although it was the one that
            // had to wait.
            expected.prepend(ZoteroSyncLibrary::md5("%PDF-1.4 busy"));
        } else {
            QVERIFY2(result.startsWith("error: ") && result.contains("could not be downloaded"),
                     qPrintable(result));
            QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        }
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(document), expected);
        QCOMPARE(web.downloadsOf(other), 1);

        // The three busy answers are used up by now. No version was stored, so this pass reads the
        // item again and fetches the one file the document lacks.
        if (!fetched) {
            QCOMPARE(library.pass(), QStringLiteral("success"));
            QCOMPARE(library.documentsByKey().value(item)->files().size(), 2);
        }
    }

    void serviceWaitsHoldEveryLaterCall_data()
    {
        QTest::addColumn<QString>("backoffOn");
        QTest::addColumn<QString>("nextCall");
        QTest::newRow("the items listing, then a file call") << "listing" << "file";
        QTest::newRow("a file call, then the next file call") << "file" << "file";
        QTest::newRow("the storage's answer, then the next file call") << "storage" << "file";
        QTest::newRow("the last file call, then the deleted listing") << "last file" << "deleted";
    }

    // A Backoff from any answer holds back the next call with the key, file
    // calls and listings alike, and every call to the API host says which
    // version of the API it speaks.
    void serviceWaitsHoldEveryLaterCall()
    {
        QFETCH(QString, backoffOn);
        QFETCH(QString, nextCall);
        // A key of its own: the service's waits are kept per key.
        const uint tag = qHash(QByteArray(QTest::currentDataTag()));
        ZoteroWebLibrary web(QStringLiteral("waitKey%1").arg(tag), QStringLiteral("77"));
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Two files"));
        const QString first = web.addStoredFile(item, "%PDF-1.4 first");
        const QString second = web.addStoredFile(item, "%PDF-1.4 second");
        // The rows choose which of the two files carries the Backoff. For the first file the next
        // call to hold back is that of the second; for the second file no file call is left, so
        // the row looks at the deleted listing instead.
        const QString withBackoff = backoffOn == QLatin1String("last file") ? second : first;

        // When each call arrived and when the answer carrying the Backoff
        // went out, on one clock.
        QElapsedTimer clock;
        clock.start();
        qint64 backoffSent = -1;
        // The calls to the API host up to the answer carrying it.
        int callsBefore = 0;
        QList<QPair<QByteArray, qint64>> calls;
        const TestHttpServer::Handler api = web.api.handler();
        web.api.setHandler([&](const TestHttpServer::Request &request) {
            calls.append({request.path(), clock.elapsed()});
            TestHttpServer::Response response = api(request);
            // The negative start value of backoffSent limits the header to the first answer of the
            // items listing. A second one would move the time stamp and the call count and spoil
            // the measurement.
            const bool listing = backoffOn == QLatin1String("listing")
                    && request.path() == "/users/77/items" && backoffSent < 0;
            const bool fileCall = (backoffOn == QLatin1String("file")
                                   || backoffOn == QLatin1String("last file"))
                    && request.path() == "/users/77/items/" + withBackoff.toUtf8() + "/file";
            if (listing || fileCall) {
                response.header("Backoff", "1");
                backoffSent = clock.elapsed();
                // The call being answered is in the list already, so this count includes it.
                // calls.mid(callsBefore) then begins with the first API call after the one that
                // carried the Backoff.
                callsBefore = calls.size();
            }
            return response;
        });
        const TestHttpServer::Handler storage = web.storage.handler();
        web.storage.setHandler([&](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = storage(request);
            if (backoffOn == QLatin1String("storage")
                && request.path() == "/files/" + withBackoff.toUtf8()) {
                response.header("Backoff", "1");
                backoffSent = clock.elapsed();
                // Storage requests are not recorded in calls, which holds the API side alone. The
                // count therefore covers the API calls made before the storage answered, and the
                // next file call is looked for behind them.
                callsBefore = calls.size();
            }
            return response;
        });

        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), 2);
        QVERIFY(backoffSent >= 0);
        qint64 next = -1;
        // Takes the first later call of the kind the row names. Once next is set the remaining
        // calls are passed over, as they come later still and would make the gap look longer than
        // it was.
        for (const auto &call : calls.mid(callsBefore)) {
            if (next >= 0)
                continue;
            const bool isFile = call.first.endsWith("/file");
            if ((nextCall == QLatin1String("file") && isFile)
                || (nextCall == QLatin1String("deleted") && call.first == "/users/77/deleted"))
                next = call.second;
        }
        QVERIFY(next >= 0);
        // The header asked for one second; 50 ms are allowed for the timer's coarseness.
        QVERIFY2(next - backoffSent >= 950, qPrintable(QString::number(next - backoffSent)));

        int fileCalls = 0;
        for (const TestHttpServer::Request &request : web.api.requests()) {
            QCOMPARE(request.header("Zotero-API-Version"), QByteArray("3"));
            fileCalls += request.path().endsWith("/file") ? 1 : 0;
        }
        // Two files and two file calls: holding a call back must delay it and not cause it to be
        // sent twice.
        QCOMPARE(fileCalls, 2);
    }

    void hostileDownloadLinksAreRefused_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reported");
        QTest::newRow("local file") << "file" << "1 Zotero file(s) were refused";
        QTest::newRow("plain http") << "http" << "1 Zotero file(s) were refused";
        QTest::newRow("https redirected to plain http") << "redirect" << "could not be downloaded";
        QTest::newRow("other bytes than the listed MD5") << "other" << "could not be downloaded";
    }

    // File bytes come from an https server only, redirects included, and
    // only the bytes the listing names are attached; the pass says what it
    // refused. An address that is no https one stays so: that pass stores
    // its version all the same; other bytes may be right at the next pass.
    void hostileDownloadLinksAreRefused()
    {
        QFETCH(QString, link);
        QFETCH(QString, reported);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QByteArray listed = "%PDF-1.4 listed";
        const QString local = m_files.filePath("listed.pdf");
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(listed);
        file.close();
        TestHttpServer plain(false);
        // This server, like the local file, holds exactly the bytes the listing names. Their MD5
        // would match, so a refusal in those rows can come from the address alone and not from the
        // contents.
        plain.setHandler([listed](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, listed, "application/pdf");
        });
        TestHttpServer secure(true);
        // One https server covers two rows. It either sends the client on to plain http, or
        // answers directly with bytes whose MD5 differs from the listed one.
        secure.setHandler([&](const TestHttpServer::Request &) {
            if (link == QLatin1String("redirect"))
                return TestHttpServer::redirect(302, plain.url("/listed.pdf").toEncoded());
            return TestHttpServer::text(200, "%PDF-1.4 other bytes", "application/pdf");
        });
        const QString item = web.addItem(article("Hostile"));
        const QString attachment = web.addStoredFile(item, listed);
        const QString kept = web.addStoredFile(item, "%PDF-1.4 kept");
        if (link == QLatin1String("file"))
            web.setEnclosure(attachment, QUrl::fromLocalFile(local));
        else if (link == QLatin1String("http"))
            web.setEnclosure(attachment, plain.url("/listed.pdf"));
        else
            web.setEnclosure(attachment, secure.url("/listed.pdf"));

        ZoteroSyncLibrary library(web);
        const QString result = library.pass();
        // A local or plain http address would be refused again in each pass, so it counts as
        // lasting: a warning, and the version is stored. After a bad redirect or wrong bytes
        // another try may help, so the pass reports an error and the version stays at 0.
        const bool lasting = link == QLatin1String("file") || link == QLatin1String("http");
        QVERIFY2(result.startsWith(lasting ? "success; warning: " : "error: ")
                         && result.contains(reported),
                 qPrintable(result));
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(),
                 lasting ? highestItemVersion(web) : 0);
        // No row may reach the plain server, not even the one where the https server redirects to
        // it. The redirect thus has to be judged before it is followed.
        QCOMPARE(plain.requestCount(), 0);
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5("%PDF-1.4 kept")});
    }

    void linkedFilesOnlyFromTheirFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("attached");
        // Without a chosen folder: the home folder, outside hidden folders.
        QTest::newRow("file in the home folder") << ""
                                                 << "plain" << true;
        QTest::newRow("link in the home folder to a file there") << ""
                                                                 << "link to plain" << true;
        QTest::newRow("file in a hidden folder") << ""
                                                 << "hidden folder" << false;
        QTest::newRow("hidden file") << ""
                                     << "hidden file" << false;
        QTest::newRow("link to a file in a hidden folder") << ""
                                                           << "link to hidden" << false;
        QTest::newRow("path through .. into a hidden folder") << ""
                                                              << "dot dot" << false;
        QTest::newRow("file outside the home folder") << ""
                                                      << "outside" << false;
        QTest::newRow("link to a file outside the home folder") << ""
                                                                << "link to outside" << false;
        QTest::newRow("FIFO") << ""
                              << "fifo" << false;
        QTest::newRow("folder") << ""
                                << "folder" << false;
        // With one: only what lies inside it, hidden folders included.
        QTest::newRow("file in the chosen folder") << "outside"
                                                   << "outside" << true;
        QTest::newRow("hidden folder in the chosen folder") << "outside"
                                                            << "outside hidden" << true;
        QTest::newRow("home file beside the chosen folder") << "outside"
                                                            << "plain" << false;
        QTest::newRow("chosen folder named through a link") << "link to outside folder"
                                                            << "outside" << true;
    }

    // A web library names any local path as a linked file: only a regular
    // file inside the folder for linked attachments is attached, judged by
    // its canonical path; the pass names the others.
    void linkedFilesOnlyFromTheirFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, kind);
        QFETCH(bool, attached);
        QTemporaryDir home(QDir::homePath() + QStringLiteral("/papers-XXXXXX"));
        QTemporaryDir hidden(QDir::homePath() + QStringLiteral("/.ssh-XXXXXX"));
        QTemporaryDir outside;
        QVERIFY(home.isValid() && hidden.isValid() && outside.isValid());
        // Creates the folders on the way as well, which the file in .cache needs. Each file
        // contains its own path, so no two of them have the same contents.
        const auto write = [](const QString &path) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 " + path.toUtf8());
        };
        write(home.filePath("paper.pdf"));
        write(home.filePath(".key"));
        write(hidden.filePath("id_test"));
        write(outside.filePath("paper.pdf"));
        write(outside.filePath(".cache/paper.pdf"));
        // The links all lie in the visible folder under home, while their targets lie there, in
        // the hidden folder or outside. A check of the path as written would let the three through
        // alike.
        QVERIFY(QFile::link(home.filePath("paper.pdf"), home.filePath("to-plain.pdf")));
        QVERIFY(QFile::link(hidden.filePath("id_test"), home.filePath("to-hidden.pdf")));
        QVERIFY(QFile::link(outside.filePath("paper.pdf"), home.filePath("to-outside.pdf")));
        QVERIFY(QFile::link(outside.path(), home.filePath("outside-folder")));
        QVERIFY(QDir().mkpath(home.filePath("folder")));
        // Opening a FIFO for reading blocks until something opens it for writing. A pass that
        // tried to read it would hang instead of reporting it, so it has to be sorted out by its
        // file type. mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(home.filePath("fifo")).constData(), 0600), 0);
        const QString hiddenName = QFileInfo(hidden.path()).fileName();
        // The path under "dot dot" starts inside the visible folder, goes up to home and down into
        // the hidden one. Written out it looks like a file of the visible folder; resolved, it is
        // the same file as the one under "hidden folder".
        const QHash<QString, QString> paths {
                {"plain", home.filePath("paper.pdf")},
                {"link to plain", home.filePath("to-plain.pdf")},
                {"hidden folder", hidden.filePath("id_test")},
                {"hidden file", home.filePath(".key")},
                {"link to hidden", home.filePath("to-hidden.pdf")},
                {"dot dot", home.filePath("../" + hiddenName + "/id_test")},
                {"outside", outside.filePath("paper.pdf")},
                {"outside hidden", outside.filePath(".cache/paper.pdf")},
                {"link to outside", home.filePath("to-outside.pdf")},
                {"fifo", home.filePath("fifo")},
                {"folder", home.filePath("folder")}};
        // Three cases: the outside folder by its own path, no folder at all, or the outside folder
        // named through the link that lies in the home folder. The last shows that the chosen
        // folder is resolved too; otherwise a canonical file path would not lie inside it.
        const QString folder = chosen == QLatin1String("outside") ? outside.path()
                : chosen.isEmpty()                                ? QString()
                                                                  : home.filePath("outside-folder");
        Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, folder,
                                     Settings::RunOnlyStorage);
        const auto resetFolder = qScopeGuard([] {
            Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, QString(),
                                         Settings::RunOnlyStorage);
        });
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Linked"));
        const QString path = paths.value(kind);
        web.addLinkedFile(item, path);

        ZoteroSyncLibrary library(web);
        const QString result = library.pass(20000);
        const QList<DocumentFile> files = library.documentsByKey().value(item)->files();
        if (attached) {
            QCOMPARE(result, QStringLiteral("success"));
            QCOMPARE(files.size(), 1);
            // For the row with a link to a plain file the document gets the path of the target,
            // paper.pdf, and not that of to-plain.pdf. The file that was judged is thus also the
            // one that is attached.
            QCOMPARE(files.first().localFilePath(), QFileInfo(path).canonicalFilePath());
        } else {
            // Named once; the pass stores its version all the same.
            QVERIFY2(result.startsWith("success; warning: ") && result.contains("not attached")
                             && result.contains(path),
                     qPrintable(result));
            QCOMPARE(files.size(), 0);
            QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(),
                     highestItemVersion(web));
        }
    }

    void overlongWaitsEndThePass_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("Retry-After on a listing") << "listing";
        QTest::newRow("Backoff on a listing") << "backoff";
        QTest::newRow("Retry-After on a download") << "download";
    }

    // A wait of more than an hour ends the pass with a message instead of
    // stalling it, and the next pass does not wait at all.
    void overlongWaitsEndThePass()
    {
        QFETCH(QString, where);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Waiting"));
        const QString attachment = web.addStoredFile(item, "%PDF-1.4 waiting");
        // This is almost 35 days. In milliseconds it would be 3,000,000,000, more than a 32-bit
        // signed integer can hold (2,147,483,647), so a conversion made before the check against
        // an hour could turn it into a negative wait.
        const int seconds = 3000000;
        // Each of the three places gets its answer once: a 429 on the listing, a Backoff from the
        // API, or a 429 from the storage host. The second pass therefore meets a server that asks
        // for no wait.
        if (where == QLatin1String("listing"))
            web.api.script("/users/77/items", {ZoteroWebLibrary::retryAfter(429, seconds)});
        else if (where == QLatin1String("backoff"))
            web.sendBackoffOnce(seconds);
        else
            web.storage.script("/files/" + attachment.toUtf8(),
                               {ZoteroWebLibrary::retryAfter(429, seconds)});

        ZoteroSyncLibrary library(web);
        const QString result = library.pass(15000);
        QVERIFY2(result.startsWith("error: ") && result.contains("more than an hour")
                         && result.contains(QString::number(seconds)),
                 qPrintable(result));
        // The clock starts with the second pass. If the refused wait were still remembered for
        // this key, the pass would stall or fail; it has to finish with the file in less than ten
        // seconds.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(library.pass(15000), QStringLiteral("success"));
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(library.documentsByKey().value(item)->files().size(), 1);
    }

    // A cancel ends the pass at once, also while a download is under way
    // that would not end by itself soon; the file attached before stays.
    void cancelDuringDownloadsKeepsTheFinishedFile()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Three files"));
        QStringList attachments;
        for (int i = 0; i < 3; ++i)
            attachments.append(web.addStoredFile(item, "%PDF-1.4 slow " + QByteArray::number(i)));
        // The second and third files' answers never come: the downloads run
        // side by side, and a third file in before the cancel would rightly
        // be kept.
        const QList<QByteArray> silent = {"/files/" + attachments.at(1).toUtf8(),
                                          "/files/" + attachments.at(2).toUtf8()};
        TestHttpServer::Response hang;
        hang.hang = true;
        for (const QByteArray &path : silent)
            web.storage.script(path, {hang});

        ZoteroSyncLibrary library(web);
        // The user cancels while the silent downloads are under way.
        QElapsedTimer sinceCancel;
        // The cancel comes once both silent files have been asked for, and not at the first of
        // them. From then on no answer is due that could end the pass, so its end can only come
        // from the cancel.
        cancelAtRequests(library, web.storage, silent, sinceCancel);
        QCOMPARE(library.pass(10000), QStringLiteral("error: User Cancelled"));
        QVERIFY(sinceCancel.isValid());
        QVERIFY2(sinceCancel.elapsed() < TestTime::scaled(3000),
                 qPrintable(QString::number(sinceCancel.elapsed())));
        // The cancelled pass stores no version although one file was attached. The next pass thus
        // reads the item again and finds that two of its files are still to be fetched.
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5("%PDF-1.4 slow 0")});

        // A later pass is not cancelled by the earlier cancellation.
        QObject::disconnect(library.sync.get(), &ZoteroApiSync::synchronising, nullptr, nullptr);
        QObject::disconnect(&web.storage, &TestHttpServer::requestReceived, nullptr, nullptr);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), 3);
        // The file attached before the cancellation was not fetched again;
        // the ones abandoned under way were fetched at this pass.
        QCOMPARE(web.downloadsOf(attachments.at(0)), 1);
        QCOMPARE(web.downloadsOf(attachments.at(1)), 1);
        QCOMPARE(web.downloadsOf(attachments.at(2)), 1);
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));
    }

    // A storage answer that trickles a few bytes a second, and its limits:
    // the stall watch lets it go on, its deadline ends it.
    static NetworkReply::RequestLimits trickleLimits()
    {
        NetworkReply::RequestLimits limits;
        limits.firstByteMs = TestTime::scaled(5000);
        // The trickling answer sends something each 100 ms, which makes about 20 sends in 2000 ms.
        // Even at one byte each that is well above the 4 bytes asked for, so the stall watch does
        // not fire and overallMs is what stops the download. Raising stallMinBytes or the pause
        // between sends could turn the trickle into a stall.
        limits.stallMs = 2000;
        limits.stallMinBytes = 4;
        limits.overallMs = TestTime::scaled(6000);
        return limits;
    }

    // announced decides whether the answer names its length. Without one the client cannot tell
    // from the headers how much is still to come.
    static TestHttpServer::Response trickling(const QByteArray &contents, bool announced)
    {
        TestHttpServer::Response response
                = TestHttpServer::text(200, contents, "application/octet-stream");
        response.trickleMs = 100;
        response.announceLength = announced;
        return response;
    }

    void slowFileDoesNotHoldTheOthers_data()
    {
        QTest::addColumn<int>("slowAt");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("listed");
        QTest::newRow("first, its length announced") << 0 << true << true;
        QTest::newRow("first, without a length") << 0 << false << true;
        QTest::newRow("among the others, its size neither listed nor announced")
                << 4 << false << false;
    }

    // One file's storage answer trickles: the pass's other files are
    // attached while it is still on its way; it ends at its deadline as a
    // download to try again (no version stored), and the next pass fetches
    // it.
    void slowFileDoesNotHoldTheOthers()
    {
        QFETCH(int, slowAt);
        QFETCH(bool, announced);
        QFETCH(bool, listed);
        const NetworkReply::RequestLimits limits = trickleLimits();
        const ShortDownloadLimits shortLimits(limits);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Many files"));
        const int others = 10;
        QStringList md5s;
        QString slow;
        QByteArray slowContents;
        // The loop runs to others inclusive, so eleven files are made: ten quick ones and the slow
        // one at the position the row names. The 600 extra bytes make the slow answer last beyond
        // its deadline at the trickling pace.
        for (int i = 0; i <= others; ++i) {
            const QByteArray contents = "%PDF-1.4 file " + QByteArray::number(i)
                    + (i == slowAt ? " " + QByteArray(600, 's') : QByteArray());
            const QString key = web.addStoredFile(item, contents);
            if (i == slowAt) {
                slow = key;
                slowContents = contents;
            } else {
                md5s.append(ZoteroSyncLibrary::md5(contents));
            }
        }
        if (!listed)
            web.leaveSizeUnlisted(slow);
        const QByteArray slowPath = "/files/" + slow.toUtf8();
        web.storage.script(slowPath, {trickling(slowContents, announced)});

        ZoteroSyncLibrary library(web);
        QElapsedTimer clock;
        clock.start();
        qint64 slowAskedMs = -1;
        qint64 othersAttachedMs = -1;
        // Notes when the slow file was first asked for. The time check below counts from here and
        // not from the start of the pass, because in the last row four files come before it and
        // the listings come before them all.
        QObject::connect(&web.storage, &TestHttpServer::requestReceived, library.sync.get(), [&] {
            if (slowAskedMs < 0 && web.storage.requests().last().path() == slowPath)
                slowAskedMs = clock.elapsed();
        });
        // The timer calls this each 20 ms while the pass runs, and the first time the document has
        // ten files is kept. It is called once more after the pass, for files that were attached
        // after the last tick. The document may not exist at first, hence the check for null.
        const auto look = [&] {
            const Document::Pointer document = library.documentsByKey().value(item);
            if (othersAttachedMs < 0 && document && document->files().size() == others)
                othersAttachedMs = clock.elapsed();
        };
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, look);
        watch.start(20);
        const QString first = library.pass(TestTime::scaled(60000));
        watch.stop();
        look();
        // The lambda refers to locals of this test, and the second pass sends requests as well.
        // The connection is cut before that.
        QObject::disconnect(&web.storage, &TestHttpServer::requestReceived, library.sync.get(),
                            nullptr);
        QVERIFY2(first.startsWith("error: ")
                         && first.contains("1 Zotero file(s) were stopped at a download limit"),
                 qPrintable(first));
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        QStringList had = ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item));
        std::sort(had.begin(), had.end());
        std::sort(md5s.begin(), md5s.end());
        QCOMPARE(had, md5s);
        // The slow answer cannot end before its deadline: the others were
        // all in the library while it was still on its way.
        QVERIFY(slowAskedMs >= 0);
        QVERIFY(othersAttachedMs >= 0);
        // If the files were fetched one after another, the quick ones behind the slow file would
        // have to wait for its deadline, and the difference would be at least overallMs. Staying
        // below it shows that they were fetched beside it.
        QVERIFY2(othersAttachedMs - slowAskedMs < limits.overallMs,
                 qPrintable(QStringLiteral("others attached %1 ms after the slow file was asked "
                                           "for, its deadline %2 ms")
                                    .arg(othersAttachedMs - slowAskedMs)
                                    .arg(limits.overallMs)));

        // Answered at once now, it comes with the next pass.
        QCOMPARE(library.pass(TestTime::scaled(30000)), QStringLiteral("success"));
        // One request in each pass. The file stopped at its deadline was not tried again within
        // the first pass, which would have cost a second deadline.
        QCOMPARE(web.storage.requestsTo(slowPath).size(), 2);
        md5s.append(ZoteroSyncLibrary::md5(slowContents));
        had = ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item));
        std::sort(had.begin(), had.end());
        std::sort(md5s.begin(), md5s.end());
        QCOMPARE(had, md5s);
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));
    }

    void stalledFileComesFirstAtTheNextPass_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("trickling") << false;
        QTest::newRow("silent after its first bytes") << true;
    }

    // A file whose answer stalled is asked for first at the next pass,
    // before one that failed ahead of it in the list: its deadline runs
    // beside the other files, not after them.
    void stalledFileComesFirstAtTheNextPass()
    {
        QFETCH(bool, silent);
        const ShortDownloadLimits shortLimits(trickleLimits());
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Files in turn"));
        QStringList keys;
        // Of six files, number 1 fails outright and number 4 stalls. In the order of the list the
        // failed one is ahead, so a next pass that simply went through the list would ask for 1
        // before 4.
        for (int i = 0; i < 6; ++i)
            keys.append(web.addStoredFile(item,
                                          "%PDF-1.4 in turn " + QByteArray::number(i) + ' '
                                                  + QByteArray(600, 's')));
        const QByteArray failingPath = "/files/" + keys.at(1).toUtf8();
        const QByteArray stalledPath = "/files/" + keys.at(4).toUtf8();
        web.failDownloads(keys.at(1));
        const QByteArray stalledContents = web.file(keys.at(4));
        TestHttpServer::Response stalled = trickling(stalledContents, true);
        if (silent) {
            // Sends the first ten bytes under the full announced length and then keeps the
            // connection open. The client has had a first byte and knows that more is due, so this
            // is a stall in the middle and not an answer that fails to start or ends too early.
            stalled = TestHttpServer::text(200, stalledContents.left(10),
                                           "application/octet-stream");
            stalled.contentLength = stalledContents.size();
            stalled.keepOpen = true;
        }
        web.storage.script(stalledPath, {stalled});

        ZoteroSyncLibrary library(web);
        const QString first = library.pass(TestTime::scaled(60000));
        // Both failures must be reported, each under its own heading and counted once. The stalled
        // file is the one stopped at a limit, the other one could not be downloaded.
        QVERIFY2(first.startsWith("error: ")
                         && first.contains("1 Zotero file(s) were stopped at a download limit")
                         && first.contains("1 file(s) could not be downloaded"),
                 qPrintable(first));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), keys.size() - 2);

        web.failDownloads(keys.at(1), false);
        const int asked = web.storage.requestCount();
        QCOMPARE(library.pass(TestTime::scaled(30000)), QStringLiteral("success"));
        QStringList askedNext;
        for (const TestHttpServer::Request &request : web.storage.requests().mid(asked))
            askedNext.append(QString::fromUtf8(request.path()));
        // The two files left are asked for in the reverse of their order in the list: number 4,
        // then number 1. The comparison with the complete request log also shows that none of the
        // four files already attached is fetched again.
        QCOMPARE(askedNext,
                 (QStringList {QString::fromUtf8(stalledPath), QString::fromUtf8(failingPath)}));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), keys.size());
    }

    // A cancel while one file trickles and others are on their way or still
    // to come ends the pass at once, asks for nothing more, and the next
    // pass fetches every file.
    void cancelWhileAFileTricklesAsksForNothingMore()
    {
        const ShortDownloadLimits shortLimits(trickleLimits());
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Cancelled files"));
        QStringList keys;
        // Only the first file is long and trickles. The other eleven are short, so that the delay
        // set below decides how long they are on their way.
        for (int i = 0; i < 12; ++i)
            keys.append(
                    web.addStoredFile(item,
                                      "%PDF-1.4 cancelled " + QByteArray::number(i)
                                              + (i == 0 ? QByteArray(600, 's') : QByteArray())));
        const QByteArray slowPath = "/files/" + keys.first().toUtf8();
        web.storage.script(slowPath, {trickling(web.file(keys.first()), false)});
        // Without a delay the short files might all be in before the cancel. 300 ms each keeps
        // some of them under way and others still unasked when the request for the fourth file
        // triggers it.
        web.setDownloadDelay(300);

        ZoteroSyncLibrary library(web);
        QElapsedTimer sinceCancel;
        // Cancelled once the slow file and a few after it are under way.
        cancelAtRequest(library, web.storage, "/files/" + keys.at(3).toUtf8(), sinceCancel);
        QCOMPARE(library.pass(TestTime::scaled(30000)), QStringLiteral("error: User Cancelled"));
        QVERIFY(sinceCancel.isValid());
        QVERIFY2(sinceCancel.elapsed() < TestTime::scaled(1000),
                 qPrintable(QString::number(sinceCancel.elapsed())));
        QObject::disconnect(library.sync.get(), &ZoteroApiSync::synchronising, nullptr, nullptr);
        QObject::disconnect(&web.storage, &TestHttpServer::requestReceived, nullptr, nullptr);
        // What was on its way when the pass ended has arrived by now.
        QTest::qWait(200);
        // Requests to both hosts are counted, since a file takes a call to the API and then one to
        // the storage. If anything of the cancelled pass were still queued, the sum would grow
        // during the wait that follows.
        const int asked = web.api.requestCount() + web.storage.requestCount();
        QTest::qWait(TestTime::scaled(1500));
        QCOMPARE(web.api.requestCount() + web.storage.requestCount(), asked);
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        // Fewer than the eleven short files are attached, which shows that the cancel really cut
        // the pass short and did not come after the work was done.
        QVERIFY(library.documentsByKey().value(item)->files().size() < keys.size() - 1);

        web.setDownloadDelay(0);
        QCOMPARE(library.pass(TestTime::scaled(30000)), QStringLiteral("success"));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), keys.size());
        // Once in the cancelled pass and once in this one. The bytes received before the cancel
        // were not taken for the file.
        QCOMPARE(web.storage.requestsTo(slowPath).size(), 2);
    }

    void cancelEndsThePassAtEveryStep_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("collections") << QByteArray("/users/77/collections");
        QTest::newRow("items") << QByteArray("/users/77/items");
        QTest::newRow("deleted") << QByteArray("/users/77/deleted");
    }

    // Whatever request of the pass a server holds without an answer, the
    // user's cancel ends the pass at once, and the next pass runs.
    void cancelEndsThePassAtEveryStep()
    {
        QFETCH(QByteArray, path);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Held"));
        ZoteroSyncLibrary library(web);
        if (path.endsWith("/deleted")) {
            // The deleted listing opens a pass once a version is stored.
            QCOMPARE(library.pass(), QStringLiteral("success"));
            web.addItem(article("Changed"));
        }
        // The server takes this request and does not answer it. The pass cannot get past that step
        // by itself, so an end within the short time checked below has to come from the cancel.
        // The script holds one such answer, which leaves the next pass a server that responds.
        TestHttpServer::Response hang;
        hang.hang = true;
        web.api.script(path, {hang});
        QElapsedTimer sinceCancel;
        cancelAtRequest(library, web.api, path, sinceCancel);
        QCOMPARE(library.pass(10000), QStringLiteral("error: User Cancelled"));
        QVERIFY(sinceCancel.isValid());
        QVERIFY2(sinceCancel.elapsed() < TestTime::scaled(1000),
                 qPrintable(QString::number(sinceCancel.elapsed())));

        QObject::disconnect(library.sync.get(), &ZoteroApiSync::synchronising, nullptr, nullptr);
        QObject::disconnect(&web.api, &TestHttpServer::requestReceived, nullptr, nullptr);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QVERIFY(library.documentsByKey().contains(item));
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));
    }

    void filesThatHitALimitAreReported_data()
    {
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("too large") << true;
        QTest::newRow("the server goes silent") << false;
    }

    // A file that hits a download limit is named as such in the pass's
    // report; one that stalled leaves the pass without success (the next
    // one tries again), one too large would be too large again: the pass
    // succeeds and says so. The other files come in.
    void filesThatHitALimitAreReported()
    {
        QFETCH(bool, tooLarge);
        const ShortDownloadLimits limits(4096, 400, 64);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Limited"));
        const QString limited = web.addStoredFile(item,
                                                  tooLarge ? "%PDF-1.4 " + QByteArray(8192, 'x')
                                                           : QByteArray("%PDF-1.4 silent"));
        web.addStoredFile(item, "%PDF-1.4 good");
        // A file that is too large needs no script: its listed size of more than 8192 bytes is
        // enough. The other row lets the storage host fall silent before the first byte.
        if (!tooLarge) {
            TestHttpServer::Response hang;
            hang.hang = true;
            web.storage.script("/files/" + limited.toUtf8(), {hang});
        }

        ZoteroSyncLibrary library(web);
        const QString result = library.pass(15000);
        if (tooLarge) {
            QVERIFY2(result.startsWith("success; warning: ")
                             && result.contains("1 Zotero file(s) were not downloaded, as they are "
                                                "larger than the limit")
                             && result.contains(limited),
                     qPrintable(result));
            QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(),
                     highestItemVersion(web));
        } else {
            // The stalled file must appear under the download limit and not also among the files
            // that could not be downloaded, or one file would be reported twice.
            QVERIFY2(result.startsWith("error: ")
                             && result.contains("1 Zotero file(s) were stopped at a download limit")
                             && !result.contains("could not be downloaded"),
                     qPrintable(result));
            QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        }
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5("%PDF-1.4 good")});
    }

    void lastingFileFailuresDoNotRepeatTheWholeListing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("linked file outside the folder") << "refused";
        QTest::newRow("stored file over the limit") << "too large";
        QTest::newRow("linked file missing") << "missing";
    }

    // A file the library names that can never be had as named is reported
    // by the pass that met it, which stores its version all the same: the
    // next pass asks only for what changed since, and says nothing of it.
    void lastingFileFailuresDoNotRepeatTheWholeListing()
    {
        QFETCH(QString, kind);
        const ShortDownloadLimits limits(4096, 2000, 64);
        QTemporaryDir chosen;
        QTemporaryDir outside;
        QVERIFY(chosen.isValid() && outside.isValid());
        // A folder is chosen here, so the linked files are judged against it and not against the
        // home folder. The scope guard below resets the setting on each way out of the test, early
        // returns of failed checks included.
        Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, chosen.path(),
                                     Settings::RunOnlyStorage);
        const auto resetFolder = qScopeGuard([] {
            Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, QString(),
                                         Settings::RunOnlyStorage);
        });
        QFile stranger(outside.filePath("stranger.pdf"));
        QVERIFY(stranger.open(QIODevice::WriteOnly));
        stranger.write("%PDF-1.4 not yours");
        stranger.close();

        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Lasting"));
        // The missing file is named inside the chosen folder, so its place is fine and its absence
        // is the reason it fails. The refused one exists, and its place is the reason. Each row
        // thus has one cause.
        if (kind == QLatin1String("refused"))
            web.addLinkedFile(item, stranger.fileName());
        else if (kind == QLatin1String("missing"))
            web.addLinkedFile(item, chosen.filePath("gone.pdf"));
        else
            web.addStoredFile(item, "%PDF-1.4 " + QByteArray(8192, 'x'));
        web.addStoredFile(item, "%PDF-1.4 fine");

        ZoteroSyncLibrary library(web);
        const QString first = library.pass(15000);
        // The count of 1 in the report covers the file with the lasting failure. The fine file
        // beside it is not part of it and is attached, as the MD5 below shows.
        QVERIFY2(first.startsWith("success; warning: 1 "), qPrintable(first));
        const int stored = library.store->zoteroItemApiMapper()->currentVersion();
        QCOMPARE(stored, highestItemVersion(web));
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5("%PDF-1.4 fine")});

        // One change: the next pass lists what changed since the stored
        // version, not the whole library, and has nothing to report.
        const QString added = web.addItem(article("Added later"));
        const int itemsBefore = web.api.requestsTo("/users/77/items").size();
        const int downloadsBefore = web.storage.requestCount();
        QCOMPARE(library.pass(15000), QStringLiteral("success"));
        const QStringList since = sinceOf(web, "/users/77/items", itemsBefore);
        // The loop below would pass over an empty list without checking anything, so the test
        // first makes sure that the items were listed at all.
        QVERIFY(!since.isEmpty());
        for (const QString &value : since)
            QCOMPARE(value, QString::number(stored));
        // The storage host gets no request in this pass: the fine file is not fetched again, and
        // the one above the limit is not tried again.
        QCOMPARE(web.storage.requestCount(), downloadsBefore);
        QVERIFY(library.documentsByKey().contains(added));
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), highestItemVersion(web));
    }

    // The API key goes to the API host only.
    void apiKeyStaysWithTheApiHost()
    {
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        // A second https server plays a storage host with another address. The attachment sent
        // there has the same contents as its answer, so the MD5 matches and the file is attached;
        // what is left to check is which headers the request carried.
        TestHttpServer elsewhere(true);
        elsewhere.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "%PDF-1.4 elsewhere", "application/pdf");
        });
        const QString item = web.addItem(article("Files"));
        web.addStoredFile(item, "%PDF-1.4 at home");
        const QString away = web.addStoredFile(item, "%PDF-1.4 elsewhere");
        web.setEnclosure(away, elsewhere.url("/away.pdf"));

        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(library.documentsByKey().value(item)->files().size(), 2);
        QCOMPARE(elsewhere.requestCount(), 1);
        QVERIFY(elsewhere.requests().first().header("Zotero-API-Key").isEmpty());
        QCOMPARE(web.storage.requestCount(), 1);
        QVERIFY(web.storage.requests().first().header("Zotero-API-Key").isEmpty());
        // Stays false if there was no file call, so a pass that fetched the files without asking
        // the API would fail here. The two checks above cover the other side: neither storage host
        // was sent the key.
        bool keyToApi = false;
        for (const TestHttpServer::Request &request : web.api.requests()) {
            if (request.path().endsWith("/file"))
                keyToApi = request.header("Zotero-API-Key") == web.apiKey().toUtf8();
        }
        QVERIFY(keyToApi);
    }

    void failedListingsStopWithTheirMessage_data()
    {
        // A pass makes three kinds of listing, and each has a message of its own in the log. The
        // rows break one of them at a time.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("logged");
        QTest::newRow("collections") << QByteArray("/users/77/collections")
                                     << "Error downloading collections from Zotero";
        QTest::newRow("items") << QByteArray("/users/77/items")
                               << "Error downloading items from Zotero";
        QTest::newRow("deleted") << QByteArray("/users/77/deleted")
                                 << "Error downloading deleted items and collections from Zotero";
    }

    void failedListingsStopWithTheirMessage()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, logged);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        web.addItem(article("One"));
        // The error is scripted for one request. The pass has to stop at it rather than ask again,
        // since a second try would be answered normally and the pass would succeed.
        web.api.script(path, {ZoteroWebLibrary::withVersion(500, "3")});
        LogCapture log;
        ZoteroSyncLibrary library(web);
        QVERIFY(library.pass().startsWith("error: "));
        QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
        // No version may be stored, also when the listing that failed came after others that were
        // read well. The next pass then starts from 0 and brings in the one article.
        QCOMPARE(library.store->zoteroItemApiMapper()->currentVersion(), 0);
        // The next pass runs to its end.
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(library.documentsByKey().size(), 1);
    }
};

CORVANTA_TEST_CLASS(ZoteroApiSyncTest)
#include "tst_ZoteroApiSync.moc"
