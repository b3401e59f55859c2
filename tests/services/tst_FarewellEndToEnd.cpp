#include "FarewellLibrary.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"

#include "network/NetworkFileLogger.h"
#include "services/farewell/FarewellNotifier.h"
#include "services/farewell/FarewellService.h"
#include "services/farewell/Fareweller.h"
#include "shared/settings/Settings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

const int endToEndDocuments = 300;
const int endToEndFiles = 100; // the first documents have one PDF each

// The nested folders: "F<i>", "F<i>.<j>" and "F<i>.<j>.<k>".
const int endToEndTop = 4;
const int endToEndChildren = 3;
// Together 4 + 4 * 3 + 12 * 2 = 40 folders, the count by which endToEndFoldersOf() takes its
// remainders.
const int endToEndGrandChildren = 2;

QString endToEndTitle(int index)
{
    // endToEndIndexOf() reads the index back out of this text, so the two must change together.
    return QStringLiteral("Document %1").arg(index);
}

// Where document `index` is filed: one folder, two, or none.
QStringList endToEndFoldersOf(int index, const QStringList &allFolders)
{
    // Index 0 and each multiple of seven after it stay unfiled; the export has to put those in its
    // root collection alone.
    if (index % 7 == 0)
        return {};
    // The names come depth first, ten to a top folder. Document 5 gets entry 5, "F0.1.0", and as a
    // multiple of five also entry (5 * 3 + 1) % 40 = 16, "F1.1.1".
    QStringList names {allFolders.at(index % allFolders.size())};
    if (index % 5 == 0)
        names.append(allFolders.at((index * 3 + 1) % allFolders.size()));
    // Both picks meet when 2 * index + 1 is a multiple of the folder count. That odd number is no
    // multiple of 40, but with 41 folders document 20 would get entry 20 twice, and the expected
    // collections would then list one key twice.
    names.removeDuplicates();
    return names;
}

bool endToEndHasNote(int index)
{
    return index % 3 == 0;
}

bool endToEndHasStickyNote(int index)
{
    // A sticky note sits on a file, so the index must be below endToEndFiles; that leaves the 50
    // even indexes from 0 to 98.
    return index < endToEndFiles && index % 2 == 0;
}

QByteArray endToEndPdf(int index)
{
    // Both the number in the header and the length differ from file to file, so a PDF uploaded
    // under the wrong document fails the byte comparison. File 27, for example, has 200 + 27 * 13
    // = 551 letters "b".
    return "%PDF-1.4\n% paper " + QByteArray::number(index) + "\n"
           + QByteArray(200 + index * 13, char('a' + index % 26)) + "\n%%EOF\n";
}

// The document a title names, or -1.
int endToEndIndexOf(const QString &title)
{
    // Anchored at both ends, so a title with anything added before or after the number gives -1
    // and fails the test.
    static const QRegularExpression pattern(QStringLiteral("^Document (\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(title);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

// A whole export of a library with nested folders, notes, sticky notes and
// PDFs through the real scheduler and export thread to the stand-in Zotero
// library on 127.0.0.1, with pacing answers in the middle of the run.
class FarewellEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this even when a check has made the test function return early, so verbose
    // logging doesn't leak into later tests.
    void cleanup() { Settings::global()->remove(Settings::General_VerboseLogging); }

    void wholeLibraryArrivesOnce()
    {
        LogCapture log;
        Settings::global()->setValue(Settings::General_VerboseLogging, true);
        const QString tracePath = NetworkFileLogger::defaultLogPath();
        // A trace left by an earlier run could satisfy or spoil the checks at the end.
        QFile::remove(tracePath);

        ZoteroWebLibrary zotero;
        zotero.servePublishedSchema();
        ZoteroApiHost host(zotero);

        // Pacing answers in the middle: the third items write is told to
        // wait (429), the sixth that the service is busy (503), and one
        // file call in the middle too; none of them is applied.
        int itemWrites = 0;
        // A repeated request counts as well, so refused write 3 comes back as write 4, and refused
        // write 6 as write 7.
        int fileCalls = 0;
        // File calls are entered as negative numbers to tell them from item writes: -41 is the
        // 41st file call.
        QList<int> pacedAt;
        // Fetched before setHandler() replaces it; the new handler passes on to it each request it
        // doesn't refuse itself.
        const TestHttpServer::Handler library = zotero.api.handler();
        zotero.api.setHandler([&](const TestHttpServer::Request &request) {
            const QByteArray path = request.path();
            if (request.method == "POST" && path == "/users/77/items") {
                ++itemWrites;
                if (itemWrites == 3 || itemWrites == 6) {
                    pacedAt.append(itemWrites);
                    return ZoteroWebLibrary::retryAfter(itemWrites == 3 ? 429 : 503, 1);
                }
            } else if (request.method == "POST" && path.endsWith("/file")) {
                if (++fileCalls == 41) {
                    pacedAt.append(-fileCalls);
                    return ZoteroWebLibrary::retryAfter(503, 1);
                }
            }
            return library(request);
        });

        FarewellLibrary store;
        const FarewellZoteroCredentials credentials(store.store.data(), zotero);

        QStringList folderNames;
        QHash<QString, Folder *> folders;
        // Parents are added before their children, because addFolder() is given the parent's
        // Folder pointer from the hash.
        for (int i = 0; i < endToEndTop; ++i) {
            const QString top = QStringLiteral("F%1").arg(i);
            folders.insert(top, store.addFolder(top));
            folderNames.append(top);
            for (int j = 0; j < endToEndChildren; ++j) {
                const QString child = top + QStringLiteral(".%1").arg(j);
                folders.insert(child, store.addFolder(child, folders.value(top)));
                folderNames.append(child);
                for (int k = 0; k < endToEndGrandChildren; ++k) {
                    const QString grandChild = child + QStringLiteral(".%1").arg(k);
                    folders.insert(grandChild,
                                   store.addFolder(grandChild, folders.value(child)));
                    folderNames.append(grandChild);
                }
            }
        }
        // Lives to the end of the test, since the directory and its PDFs are deleted with this
        // object and the export still has to read them.
        QTemporaryDir files;
        QHash<int, QString> hashes;
        for (int i = 0; i < endToEndDocuments; ++i) {
            const Document::Pointer document = store.addDocument(endToEndTitle(i));
            if (endToEndHasNote(i))
                document->setFieldValue(DocumentEnums::NoteField,
                                        QStringLiteral("Note of document %1").arg(i));
            if (i < endToEndFiles) {
                const QString path = files.filePath(QStringLiteral("paper-%1.pdf").arg(i));
                QFile pdf(path);
                QVERIFY(pdf.open(QIODevice::WriteOnly));
                QVERIFY(pdf.write(endToEndPdf(i)) > 0);
                // Closing flushes the buffered bytes, so the export finds the complete file on
                // disk.
                pdf.close();
                // The index padded with zeros to 40 digits: a distinct file hash for each
                // document, not computed from the content.
                const QString hash = QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0'));
                hashes.insert(i, hash);
                document->setFiles({FarewellLibrary::file(hash, path)});
                if (endToEndHasStickyNote(i))
                    store.addStickyNote(document, hash, QStringLiteral("Sticky on file %1").arg(i));
            }
            for (const QString &name : endToEndFoldersOf(i, folderNames))
                folders.value(name)->addDocument(document);
        }

        QElapsedTimer clock;
        clock.start();
        const QStringList said = farewellRunExport();
        qInfo("export of %d documents took %lld ms, %d requests", endToEndDocuments,
              clock.elapsed(), zotero.api.requestCount() + zotero.storage.requestCount());
        QCOMPARE(said, (QStringList {"success: Zotero export completed successfully.", "done"}));
        // Each paced write went again with its own token; no token twice else.
        std::sort(pacedAt.begin(), pacedAt.end());
        QCOMPARE(pacedAt, (QList<int> {-41, 3, 6}));
        QList<QByteArray> tokens;
        for (const TestHttpServer::Request &request : zotero.api.requestsTo("/users/77/items")) {
            if (request.method == "POST")
                tokens.append(request.header("Zotero-Write-Token"));
        }
        // Makes sure that positions up to 6 exist, and that writes went on after the second
        // repeat.
        QVERIFY(tokens.size() > 7);
        QCOMPARE(tokens.at(3), tokens.at(2));
        QCOMPARE(tokens.at(6), tokens.at(5));
        // Two repeats share a token with the write before them, so exactly two values drop out of
        // the set; any other reuse would make it smaller.
        QCOMPARE(QSet<QByteArray>(tokens.cbegin(), tokens.cend()).size(), tokens.size() - 2);
        QVERIFY(!tokens.contains(QByteArray()));

        // Collections: one new root, every folder once under its parent.
        const QMap<QString, QVariantMap> collections = zotero.collections();
        QCOMPARE(collections.size(), folderNames.size() + 1);
        QHash<QString, QString> collectionKeys; // folder name -> key
        QString rootKey;
        for (auto it = collections.cbegin(); it != collections.cend(); ++it) {
            const QString name = it.value().value("name").toString();
            if (name.startsWith(QStringLiteral("Corvanta Library Export - "))) {
                QVERIFY2(rootKey.isEmpty(), "two export roots");
                rootKey = it.key();
                // Zotero gives false as the parent of a top-level collection, and a key string
                // otherwise.
                QVERIFY(!it.value().value("parentCollection").toBool());
                continue;
            }
            QVERIFY2(folderNames.contains(name), qPrintable(name));
            QVERIFY2(!collectionKeys.contains(name), qPrintable("twice: " + name));
            collectionKeys.insert(name, it.key());
        }
        QVERIFY(!rootKey.isEmpty());
        for (const QString &name : folderNames) {
            // The name holds its own parentage: "F1.2.0" belongs under "F1.2", while "F1" has no
            // dot and belongs under the root.
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            const QString parentKey
                    = dot < 0 ? rootKey : collectionKeys.value(name.left(dot));
            QCOMPARE(collections.value(collectionKeys.value(name)).value("parentCollection")
                             .toString(),
                     parentKey);
        }

        // Items: every document once in the root and its folders' collections,
        // every note, sticky note and file once under its document.
        const QMap<QString, QVariantMap> items = zotero.items();
        // Filled in a pass of its own, because items come sorted by key and a note may come before
        // the document it hangs under.
        QHash<int, QString> documentKeys;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (it.value().value("itemType") == QLatin1String("note")
                || it.value().value("itemType") == QLatin1String("attachment"))
                continue;
            const int index = endToEndIndexOf(it.value().value("title").toString());
            QVERIFY2(index >= 0, qPrintable(it.value().value("title").toString()));
            QVERIFY2(!documentKeys.contains(index), qPrintable(endToEndTitle(index) + " twice"));
            documentKeys.insert(index, it.key());
            QVERIFY(!it.value().contains("parentItem"));
            QStringList in = it.value().value("collections").toStringList();
            in.sort();
            QStringList expected {rootKey};
            for (const QString &name : endToEndFoldersOf(index, folderNames))
                expected.append(collectionKeys.value(name));
            // Compared as sorted lists rather than sets, so a collection named twice in one item
            // fails as well. Document 5 must have three keys, document 7 just the root's.
            expected.sort();
            QCOMPARE(in, expected);
        }
        QCOMPARE(documentKeys.size(), endToEndDocuments);

        QHash<QString, QStringList> childrenOf; // document key -> what hangs under it
        int notes = 0;
        int attachments = 0;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const QVariantMap &data = it.value();
            const QString type = data.value("itemType").toString();
            if (type != QLatin1String("note") && type != QLatin1String("attachment"))
                continue;
            QVERIFY(!data.contains("collections")
                    || data.value("collections").toList().isEmpty());
            const QString parent = data.value("parentItem").toString();
            QVERIFY2(documentKeys.values().contains(parent), qPrintable(it.key()));
            if (type == QLatin1String("note")) {
                ++notes;
                childrenOf[parent].append(data.value("note").toString());
            } else {
                ++attachments;
                // A lookup from key back to index; it is unambiguous because each item key was
                // entered once above.
                const int index = documentKeys.key(parent);
                const QString name = QStringLiteral("paper-%1.pdf").arg(index);
                QCOMPARE(data.value("filename").toString(), name);
                QCOMPARE(data.value("contentType").toString(), QStringLiteral("application/pdf"));
                QCOMPARE(zotero.file(it.key()), endToEndPdf(index));
                childrenOf[parent].append(name);
            }
        }
        int expectedNotes = 0;
        for (int i = 0; i < endToEndDocuments; ++i) {
            QStringList expected;
            if (endToEndHasNote(i))
                expected.append(QStringLiteral("<p>Note of document %1</p>").arg(i));
            if (i < endToEndFiles)
                expected.append(QStringLiteral("paper-%1.pdf").arg(i));
            if (endToEndHasStickyNote(i))
                expected.append(QStringLiteral("<p>Sticky on file %1</p>").arg(i));
            // Document 0 adds two, its note and its sticky note; document 3 adds one.
            expectedNotes += int(endToEndHasNote(i)) + int(endToEndHasStickyNote(i));
            QStringList got = childrenOf.value(documentKeys.value(i));
            got.sort();
            // Children were collected in key order, which says nothing about the order they were
            // written in, so both lists are sorted.
            expected.sort();
            QCOMPARE(got, expected);
        }
        QCOMPARE(notes, expectedNotes);
        QCOMPARE(attachments, endToEndFiles);
        QCOMPARE(items.size(), endToEndDocuments + expectedNotes + endToEndFiles);

        // The key went only into the request headers.
        Settings::global()->remove(Settings::General_VerboseLogging);
        const QString text = log.text();
        QVERIFY(text.contains(QStringLiteral("Zotero export completed successfully.")));
        QVERIFY(!text.contains(zotero.apiKey()));
        QFile trace(tracePath);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QByteArray traced = trace.readAll();
        // Shows that the trace did record the item writes, without which the missing key below
        // would prove nothing.
        QVERIFY(traced.contains("/users/77/items"));
        QVERIFY(!traced.contains(zotero.apiKey().toUtf8()));
    }
};

// The moc file has to be included after the class, because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code that way.
CORVANTA_TEST_CLASS(FarewellEndToEndTest)
#include "tst_FarewellEndToEnd.moc"
