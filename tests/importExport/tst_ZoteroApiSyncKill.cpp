/*
 * Checks that a Zotero sync survives having its process killed, by running one program as both
 * parent and child. The parent owns the web library and hands the child a data folder, a profile
 * and a server address through the environment; the child answers with text lines on its standard
 * output. Parent and child open the same store in turn: the child is started, left to work while
 * the parent changes the web library, killed and waited for, and only then does the parent open
 * the store. Download counts noted after each kill are carried to the end, where one undisturbed
 * pass is compared with the web library.
 */
#include "common/TestRegistry.h"
#include "common/TestSeed.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"
#include "importExport/ZoteroSyncLibrary.h"

#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

// A child process copies the stand-in Zotero library, which lives in this
// process, pass after pass; between its passes the library changes. The
// test kills the child at random moments, mid-download too, and opens the
// library after each kill. After a last clean pass every item must be one
// document, nothing the library lists missing, nothing outside the external
// group changed, and no file attached before a kill fetched again.

namespace {

// Set by the parent before the first child starts, read by the worker and unset after the last
// round. Folder and profile must both match the parent's, or the two would not work on the same
// library.
const char *const ZoteroKillDirVariable = "CORVANTA_ZOTERO_KILL_DIR";
const char *const ZoteroKillProfileVariable = "CORVANTA_ZOTERO_KILL_PROFILE";
const char *const ZoteroKillServerVariable = "CORVANTA_ZOTERO_KILL_SERVER";

// Flushes after every line, because a killed process loses whatever is still in the stdio buffer.
// The parent would then miss "ready" or finished passes.
void zoteroKillWrite(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Runs in the child process. Once it has printed "ready" it never returns, so the parent may take
// any later exit as a failure.
int zoteroSyncKillWorker()
{
    Document::initClass();
    TestHttpServer::trustTestCertificate();
    // Points the sync at the server of the parent process. This comes before the library is built,
    // so that no pass can start with another address.
    Settings::global()->setValue(Settings::Zotero_ApiServer,
                                 QString::fromLocal8Bit(qgetenv(ZoteroKillServerVariable)),
                                 Settings::RunOnlyStorage);
    ZoteroSyncLibrary library(QStringLiteral("77"), QStringLiteral("zK3yS3cretF0rT3sts99"),
                              QString::fromLocal8Bit(qgetenv(ZoteroKillDirVariable)),
                              QString::fromLocal8Bit(qgetenv(ZoteroKillProfileVariable)));
    // Leaving before "ready" is printed ends the parent's wait early, and its check on the output
    // then fails.
    if (!library.store->isOpen())
        return 2;
    zoteroKillWrite("ready");
    // Passes until killed.
    for (;;) {
        const QString result = library.pass(120000);
        // The parent searches for these lines by their text: "P success" counts as a finished
        // pass, and "P timeout" fails the test.
        zoteroKillWrite("P " + result.toUtf8());
        QTest::qWait(20);
    }
}

CORVANTA_TEST_CHILD(zoteroSyncKillWorker, zoteroSyncKillWorker)

} // namespace

class ZoteroApiSyncKillTest : public QObject
{
    Q_OBJECT

    // Another client's changes between two passes.
    static void changeLibrary(ZoteroWebLibrary &web, QRandomGenerator &random, int round,
                              const QString &linkFolder)
    {
        // Keys of the items that are neither notes nor attachments. The list is kept up by hand
        // below, so that a later change in the same call does not pick an item already deleted.
        QStringList regular;
        QStringList collections = web.collections().keys();
        for (auto it = web.items().constBegin(); it != web.items().constEnd(); ++it) {
            const QString type = it.value().value("itemType").toString();
            if (type != QLatin1String("note") && type != QLatin1String("attachment"))
                regular.append(it.key());
        }
        // Gives 3 to 8 changes, as bounded(6) yields 0 to 5.
        const int changes = 3 + int(random.bounded(6));
        for (int i = 0; i < changes; ++i) {
            const int kind = int(random.bounded(8));
            // With an empty list the bound is still 1, the index is 0 and value() returns an empty
            // key. That key is never used, because fewer than five items always lead to an
            // addition.
            const QString any = regular.value(int(random.bounded(qMax(1, regular.size()))));
            // Kinds 0 and 1 add an item. Having fewer than five items forces the same, so a
            // deletion, which needs at least five, leaves four or more.
            if (kind <= 1 || regular.size() < 5) {
                QStringList in;
                if (!collections.isEmpty())
                    in.append(collections.at(int(random.bounded(collections.size()))));
                const QString key
                        = web.addItem({{"itemType", "journalArticle"},
                                       {"title", QStringLiteral("Added %1-%2").arg(round).arg(i)},
                                       {"collections", in}});
                regular.append(key);
                if (random.bounded(2))
                    web.addStoredFile(key, "%PDF-1.4 added " + key.toLatin1());
                if (random.bounded(3) == 0) {
                    // The file is written and closed before the web library lists it, so a pass
                    // running at that moment cannot find a link to a half-written file.
                    const QString path = linkFolder + QStringLiteral("/linked-%1.pdf").arg(key);
                    QFile file(path);
                    if (file.open(QIODevice::WriteOnly))
                        file.write("%PDF-1.4 linked " + key.toLatin1());
                    file.close();
                    web.addLinkedFile(key, path);
                }
            } else if (kind <= 3) {
                web.updateItem(any,
                               {{"title", QStringLiteral("Retitled %1-%2").arg(round).arg(i)}});
            } else if (kind == 4 && !collections.isEmpty()) {
                // Replaces the item's whole collection list by a single collection. If there are
                // no collections, kind 4 falls through to the last branch and creates one.
                web.updateItem(
                        any,
                        {{"collections",
                          QStringList {collections.at(int(random.bounded(collections.size())))}}});
            } else if (kind == 5) {
                web.deleteObject(any);
                regular.removeAll(any);
            } else if (kind == 6) {
                web.addItem({{"itemType", "note"},
                             {"parentItem", any},
                             {"note", QStringLiteral("note %1-%2").arg(round).arg(i)}});
            } else if (random.bounded(3) == 0 && collections.size() > 3) {
                // Reached by kind 7 in one case of three, and only while more than three
                // collections exist.
                const QString gone = collections.at(int(random.bounded(collections.size())));
                web.deleteObject(gone);
                // Read again instead of dropping one key, so the list matches whatever the
                // deletion really removed.
                collections = web.collections().keys();
            } else {
                // An empty parent makes a top-level collection. If collections is empty the
                // condition stops before drawing a random number, so the sequence of draws depends
                // on the state of the library as well as on the seed.
                const QString parent = collections.isEmpty() || random.bounded(2)
                        ? QString()
                        : collections.at(int(random.bounded(collections.size())));
                collections.append(
                        web.addCollection(QStringLiteral("Made %1-%2").arg(round).arg(i), parent));
            }
        }
    }

    // SQLite answers with the single value "ok" for a sound database and with descriptions of the
    // problems otherwise, so callers compare the text with "ok".
    static QString integrity(RemoteDataStore *store)
    {
        return SqliteUtils::queryResultOneData(TestLibraryStoreInternals::database(store),
                                               QStringLiteral("PRAGMA integrity_check"))
                .toString();
    }

    // Stored attachments whose file the library holds, with the times the
    // stand-in has sent it so far.
    static void noteAttachedFiles(ZoteroSyncLibrary &library, const ZoteroWebLibrary &web,
                                  QHash<QString, int> *attachedDownloads)
    {
        const QHash<QString, Document::Pointer> documents = library.documentsByKey();
        for (auto it = web.items().constBegin(); it != web.items().constEnd(); ++it) {
            // A file already noted keeps its first count. Taking the count again after a later
            // kill would hide a repeated download, which is just what the final check looks for.
            if (it.value().value("linkMode") != QLatin1String("imported_file")
                || attachedDownloads->contains(it.key()))
                continue;
            const Document::Pointer parent
                    = documents.value(it.value().value("parentItem").toString());
            // A file counts as attached only if its parent document holds contents with the listed
            // MD5. A download cut off by a kill may thus be repeated: if a file is sent twice
            // before it is attached, 2 is noted and 2 must remain.
            if (parent
                && ZoteroSyncLibrary::fileMd5s(parent).contains(it.value().value("md5").toString()))
                attachedDownloads->insert(it.key(), web.downloadsOf(it.key()));
        }
    }

private slots:
    void killedPassesLoseNothing()
    {
        QTemporaryDir dir;
        // Linked files are taken from the home folder only.
        QTemporaryDir linked(QDir::homePath() + QStringLiteral("/linked-XXXXXX"));
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        // The stand-in's changes and the kill moments.
        TestSeed seed;
        QRandomGenerator &random = *seed.random();
        for (int i = 0; i < 12; ++i)
            web.addCollection(QStringLiteral("Start %1").arg(i));
        // No regular items exist yet, so the first five changes of this call are all additions.
        changeLibrary(web, random, 0, linked.path());
        for (int i = 0; i < 150; ++i) {
            const QStringList collections = web.collections().keys();
            const QString key = web.addItem(
                    {{"itemType", "book"},
                     {"title", QStringLiteral("Book %1").arg(i)},
                     {"collections", QStringList {collections.at(i % collections.size())}}});
            // Of the 150 books 50 get a stored file and 30 a note; books 0, 15, 30 and so on get
            // both.
            if (i % 3 == 0)
                web.addStoredFile(key, "%PDF-1.4 book " + QByteArray::number(i));
            if (i % 5 == 0)
                web.addItem({{"itemType", "note"}, {"parentItem", key}, {"note", "a note"}});
        }
        // Slow enough downloads that kills fall among them.
        web.setDownloadDelay(15);

        // One profile for the whole test, so that every child and every reopening in the parent
        // meets the same library.
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        QStringList personal;
        {
            // The inner block closes this library before the first child opens the same folder.
            ZoteroSyncLibrary library(web, dir.path(), profile);
            Group *mine = library.store->groupFromId(0);
            for (int i = 0; i < 5; ++i) {
                const Document::Pointer document = Document::create();
                document->setFieldValue(DocumentEnums::TitleField,
                                        QStringLiteral("Mine %1").arg(i));
                mine->addDocuments({document});
                // Only the UUIDs are kept, as the documents themselves belong to a library that is
                // about to close.
                personal.append(document->fieldValue<QString>(DocumentEnums::UuidField));
            }
        }

        qputenv(ZoteroKillDirVariable, dir.path().toLocal8Bit());
        qputenv(ZoteroKillProfileVariable, profile.toLatin1());
        qputenv(ZoteroKillServerVariable, web.apiServer().toLatin1());
        QHash<QString, int> attachedDownloads;
        int passesDone = 0;
        int killsMidDownload = 0;
        const int rounds = 30;
        for (int round = 1; round <= rounds; ++round) {
            // Taken before the child starts, so every storage request above this number was made
            // during the present round.
            const int before = web.storage.requestCount();
            QProcess child;
            TestRegistry::startChild(QStringLiteral("zoteroSyncKillWorker"), &child);
            QByteArray output;
            // The wait also ends when the child exits, so a child that fails at the start is
            // reported at once and not after 30 seconds. The check that follows tells the two
            // cases apart.
            QVERIFY2(TestTime::waitFor(
                             [&] {
                                 output += child.readAllStandardOutput();
                                 return output.startsWith("ready\n")
                                         || child.state() == QProcess::NotRunning;
                             },
                             30000),
                     "the child did not start");
            QVERIFY2(output.startsWith("ready\n"), child.readAllStandardError().constData());
            // The stand-in changes while the child runs its passes.
            const int wait = 200 + int(random.bounded(2500));
            QTest::qWait(wait / 2);
            changeLibrary(web, random, round, linked.path());
            QTest::qWait(wait / 2);
            const bool downloading = web.storage.requestCount() > before;
            // The worker's loop has no exit, so a child that has ended by now crashed on its own,
            // and the kill would prove nothing.
            QVERIFY(child.state() != QProcess::NotRunning);
            child.kill();
            // The process must be gone before the library is opened below, and its last lines can
            // only be collected completely once it has ended.
            QVERIFY(child.waitForFinished(30000));
            output += child.readAllStandardOutput();
            passesDone += output.count("P success");
            QVERIFY2(!output.contains("P timeout"), output.constData());
            // A cautious count: a round in which one pass finished and the next was cut off during
            // a download is left out. The number is only reported, not checked.
            if (downloading && !output.contains("P success"))
                ++killsMidDownload;

            // Opens what the kill left behind, without running a pass. It closes at the end of the
            // round, before the next child starts.
            ZoteroSyncLibrary library(web, dir.path(), profile);
            QVERIFY(library.store->isOpen());
            QCOMPARE(integrity(library.store.get()), QStringLiteral("ok"));
            noteAttachedFiles(library, web, &attachedDownloads);
        }
        qInfo("%d passes finished among %d kills, %d kills during downloads", passesDone, rounds,
              killsMidDownload);
        qunsetenv(ZoteroKillDirVariable);
        qunsetenv(ZoteroKillProfileVariable);
        qunsetenv(ZoteroKillServerVariable);

        ZoteroSyncLibrary library(web, dir.path(), profile);
        web.setDownloadDelay(0);
        // Nothing changes the web library from here on, so its contents can be compared exactly
        // with the result of this pass.
        QCOMPARE(library.pass(), QStringLiteral("success"));
        QCOMPARE(integrity(library.store.get()), QStringLiteral("ok"));

        // Each regular item is exactly one document of the group, and the
        // group holds nothing else.
        QHash<QString, QVariantMap> regular;
        for (auto it = web.items().constBegin(); it != web.items().constEnd(); ++it) {
            const QString type = it.value().value("itemType").toString();
            if (type != QLatin1String("note") && type != QLatin1String("attachment"))
                regular.insert(it.key(), it.value());
        }
        const QHash<QString, Document::Pointer> documents = library.documentsByKey();
        QCOMPARE(QSet<QString>(documents.keyBegin(), documents.keyEnd()),
                 QSet<QString>(regular.keyBegin(), regular.keyEnd()));
        // The key sets alone would miss a duplicate, since a hash holds one document per key. Two
        // documents for one item would leave the sets equal but make the group one larger.
        QCOMPARE(library.group()->documents().size(), regular.size());
        for (auto it = regular.constBegin(); it != regular.constEnd(); ++it) {
            const Document::Pointer document = documents.value(it.key());
            QVERIFY(document);
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                     it.value().value("title").toString());
            QCOMPARE(document->group(), library.group());
        }
        // Every collection is one folder, under the library folder.
        const QHash<QString, Folder *> folders = library.foldersByKey();
        QCOMPARE(QSet<QString>(folders.keyBegin(), folders.keyEnd()),
                 QSet<QString>(web.collections().keyBegin(), web.collections().keyEnd()));
        int groupFolders = 0;
        for (Folder *folder : library.group()->allFolders()) {
            // Null entries are passed over; only real folders are counted.
            if (folder)
                ++groupFolders;
        }
        // The extra one is the library folder itself: 12 collections make 13 folders.
        QCOMPARE(groupFolders, folders.size() + 1);

        // Every file once; none attached before a kill fetched again.
        for (auto it = web.items().constBegin(); it != web.items().constEnd(); ++it) {
            if (it.value().value("itemType") != QLatin1String("attachment"))
                continue;
            const Document::Pointer parent
                    = documents.value(it.value().value("parentItem").toString());
            // Every regular item has its document by now, so an attachment without one names a
            // parent that is not among the listed regular items.
            if (!parent)
                continue;
            const QStringList md5s = ZoteroSyncLibrary::fileMd5s(parent);
            // A file attached twice would give the same sum twice, making the list longer than the
            // set.
            QCOMPARE(QSet<QString>(md5s.begin(), md5s.end()).size(), md5s.size());
            if (it.value().value("linkMode") == QLatin1String("imported_file")) {
                QVERIFY(md5s.contains(it.value().value("md5").toString()));
                if (attachedDownloads.contains(it.key())) {
                    QStringList paths;
                    for (const DocumentFile &file : parent->files())
                        paths.append(file.localFilePath());
                    // The count must equal the one noted when the file was first found attached.
                    // The message gathers the parent's paths and sums, because the random course
                    // of a failure is hard to reconstruct afterwards.
                    QVERIFY2(web.downloadsOf(it.key()) == attachedDownloads.value(it.key()),
                             qPrintable(it.key() + " parent "
                                        + it.value().value("parentItem").toString() + " files "
                                        + paths.join(',') + " md5s " + md5s.join(',') + " wanted "
                                        + it.value().value("md5").toString()));
                }
            }
        }
        qInfo("%d stored files were attached at some kill", int(attachedDownloads.size()));

        // Nothing outside the external group changed.
        Group *mine = library.store->groupFromId(0);
        // The count shows that nothing was added to this group; the loop then finds each document
        // by its UUID, in its old group and with its old title.
        QCOMPARE(mine->documents().size(), personal.size());
        for (int i = 0; i < personal.size(); ++i) {
            const Document::Pointer document = library.store->documentFromUuid(personal.at(i));
            QVERIFY(document);
            QCOMPARE(document->group(), mine);
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                     QStringLiteral("Mine %1").arg(i));
        }
    }
};

CORVANTA_TEST_CLASS_OF_LONG_FUNCTIONS(ZoteroApiSyncKillTest)
#include "tst_ZoteroApiSyncKill.moc"
