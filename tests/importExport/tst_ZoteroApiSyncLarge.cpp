#include "common/TestRegistry.h"
#include "importExport/ZoteroLargeLibrary.h"
#include "importExport/ZoteroSyncLibrary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

// A whole Zotero web library of ten thousand items, with its notes and
// files, copied in one pass.
class ZoteroApiSyncLargeLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void tenThousandItemsInOnePass()
    {
        // Linked files are taken from the home folder only.
        QTemporaryDir linked(QDir::homePath() + QStringLiteral("/linked-XXXXXX"));
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        ZoteroLargeLibrary large;
        // Must be complete before the pass, as all later expectations are taken from the counts
        // and keys in large.
        QVERIFY(large.fill(web, linked.path()));

        ZoteroSyncLibrary library(web);
        QElapsedTimer timer;
        timer.start();
        // The limit of 1200000 ms is twenty minutes. It only stops a pass that hangs; the time
        // taken is logged and not checked.
        QCOMPARE(library.pass(1200000), QStringLiteral("success"));
        qInfo("one pass of %d items: %lld ms", int(web.items().size()), timer.elapsed());

        const QHash<QString, Document::Pointer> documents = library.documentsByKey();
        QCOMPARE(documents.size(), large.items);
        QCOMPARE(library.group()->documents().size(), large.items);
        // Each item is one document of its own, with its own title.
        QSet<Document::Pointer> distinct;
        for (int i = 0; i < large.items; ++i) {
            const Document::Pointer document = documents.value(large.itemKeys.at(i));
            QVERIFY(document);
            distinct.insert(document);
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                     QStringLiteral("Item %1").arg(i));
        }
        // Comparing pointers finds a document that was returned for two different keys, which the
        // size of the hash would not show.
        QCOMPARE(distinct.size(), large.items);

        // Each file once, where it belongs.
        QHash<QString, QStringList> expectedMd5s;
        // File i belongs to item 2i, starting over at the end of the list: with 10 items, file 6
        // goes to index 2, as file 1 does. An item can thus expect several sums.
        for (int i = 0; i < large.storedFiles; ++i)
            expectedMd5s[large.itemKeys.at((i * 2) % large.items)].append(
                    ZoteroSyncLibrary::md5(ZoteroLargeLibrary::storedFileContents(i)));
        int attached = 0;
        for (auto it = documents.constBegin(); it != documents.constEnd(); ++it) {
            const QStringList md5s = ZoteroSyncLibrary::fileMd5s(it.value());
            attached += md5s.size();
            QCOMPARE(QSet<QString>(md5s.begin(), md5s.end()).size(), md5s.size());
            for (const QString &md5 : expectedMd5s.value(it.key()))
                QVERIFY(md5s.contains(md5));
        }
        // Linked files enter only through this total; the loop above checks by MD5 for stored
        // files alone.
        QCOMPARE(attached, large.storedFiles + large.linkedFiles);
        for (const QString &key : large.storedFileKeys)
            QCOMPARE(web.downloadsOf(key), 1);

        // The bookkeeping.
        ZoteroApiMapper *mapper = library.store->zoteroItemApiMapper();
        QCOMPARE(mapper->allCorvantaZoteroFolderKeys().size(), large.collections);
        QCOMPARE(library.foldersByKey().keys().toSet().size(), large.collections);
        for (Folder *folder : library.foldersByKey())
            QVERIFY(folder);
        // A set, because several notes can fall on one item when the index starts over. The tables
        // are compared with the number of items that have notes, not with the number of notes.
        QSet<QString> notedItems;
        for (int i = 0; i < large.notes; ++i)
            notedItems.insert(large.itemKeys.at((i * 3) % large.items));
        // One row a document, as the tables keep them.
        QCOMPARE(mapper->zoteroItemsToCorvanta(ZoteroApiMapper::NoteType).size(),
                 notedItems.size());
        for (const QString &key : qAsConst(notedItems))
            QVERIFY(!documents.value(key)->fieldValue<QString>(DocumentEnums::NoteField).isEmpty());
        QCOMPARE(mapper->zoteroItemsToCorvanta(ZoteroApiMapper::FileType).size(),
                 expectedMd5s.size());
        int highest = 0;
        for (const QVariantMap &item : web.items())
            highest = qMax(highest, item.value("version").toInt());
        // The version kept for the next sync must equal the highest version among the items.
        QCOMPARE(mapper->currentVersion(), highest);
    }
};

CORVANTA_TEST_CLASS(ZoteroApiSyncLargeLibraryTest)
#include "tst_ZoteroApiSyncLarge.moc"
