/*
 * Runs bulk changes on a small library and checks that the counts settle right without a burst of
 * countChanged signals. Each data row pairs an operation with a function that picks the entry to
 * watch; the test builds a fresh library, puts a spy on that entry, runs the operation and
 * compares the count and the number of signals. It then walks the trees of the library and the
 * trash and recounts their entries through accepts(). A second test pins the exact number of
 * signals over a chain of bulk calls.
 */
#include "common/TestRegistry.h"

#include "data/DeletedFilter.h"
#include "data/Document.h"
#include "data/FakeDataStore.h"
#include "data/FavouritesFilter.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/UngroupedFilter.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The rows below take fixed slices of up to 30 records and expect the counts that follow, so fewer
// than 30 would break them.
const int batchTestDocumentCount = 40;

// A library with its standard entries, a folder holding half of the
// records, and the trash following it.
struct BatchTestLibrary
{
    // The records join the library before the folder takes the first 20 of them, and the trash
    // starts to follow a library that is already filled.
    BatchTestLibrary()
        : library(nullptr, &store)
        , trash(nullptr)
    {
        folder = new Folder(QStringLiteral("F"), &library, &library, nullptr, false);
        for (int i = 0; i < batchTestDocumentCount; ++i) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::ConfirmedField, true);
            documents.append(document);
        }
        library.addDocuments(documents);
        folder->accept(documents.mid(0, batchTestDocumentCount / 2));
        trash.addGroup(&library);
    }

    // Members are built in this order and destroyed in reverse: the store exists before the
    // library that takes its address, and the trash goes before the library it follows.
    FakeDataStore store;
    LibraryGroup library;
    DeletedFilter trash;
    Folder *folder = nullptr;
    QList<Document::Pointer> documents;
};

using BatchOperation = std::function<void(BatchTestLibrary *)>;
// The entry whose count must change, and its count afterwards.
using BatchWatched = std::function<Filter *(BatchTestLibrary *)>;

} // namespace

// Lets the data table carry the functions, since addColumn and QFETCH pass values through the meta
// type system.
Q_DECLARE_METATYPE(BatchOperation)
Q_DECLARE_METATYPE(BatchWatched)

class FilterBatchesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Registers the list under the spelling without a space, which is how normalized signal
        // signatures name it, so spies and queued calls can copy such arguments.
        qRegisterMetaType<QList<Folder *>>("QList<Folder*>");
    }

    // Taking many records into or out of an entry changes each count once.
    void bulkChangesRecountOnce_data()
    {
        QTest::addColumn<BatchOperation>("operation");
        QTest::addColumn<BatchWatched>("watched");
        QTest::addColumn<int>("expectedCount");
        // The bulk calls of the operation: at most one announcement each.
        QTest::addColumn<int>("steps");

        const int all = batchTestDocumentCount;
        auto favourites
                = [](BatchTestLibrary *t) -> Filter * { return t->library.favouritesFilter(); };
        auto publications
                = [](BatchTestLibrary *t) -> Filter * { return t->library.myPublicationsFilter(); };
        auto ungrouped
                = [](BatchTestLibrary *t) -> Filter * { return t->library.ungroupedFilter(); };
        auto allDeleted = [](BatchTestLibrary *t) { return t->trash.childFilters().first(); };
        auto allDocuments
                = [](BatchTestLibrary *t) -> Filter * { return t->library.allDocumentsFilter(); };

        const auto row = [](const char *name, const BatchOperation &operation,
                            const BatchWatched &watched, int expectedCount, int steps) {
            QTest::newRow(name) << operation << watched << expectedCount << steps;
        };
        row(
                "favourites accept",
                [](BatchTestLibrary *t) { t->library.favouritesFilter()->accept(t->documents); },
                favourites, all, 1);
        row(
                "favourites stop accepting",
                [](BatchTestLibrary *t) {
                    // The count goes 0, 1, 0, 40 and then 5, as mid(5) takes out 35 records; four
                    // calls may thus announce four times.
                    t->library.favouritesFilter()->accept(t->documents.mid(0, 1));
                    t->library.favouritesFilter()->stopAccepting(t->documents.mid(0, 1));
                    t->library.favouritesFilter()->accept(t->documents);
                    t->library.favouritesFilter()->stopAccepting(t->documents.mid(5));
                },
                favourites, 5, 4);
        row(
                "my publications accept",
                [](BatchTestLibrary *t) {
                    t->library.myPublicationsFilter()->accept(t->documents.mid(10));
                },
                publications, all - 10, 1);
        row(
                "ungrouped accept",
                [](BatchTestLibrary *t) { t->library.ungroupedFilter()->accept(t->documents); },
                ungrouped, all, 1);
        // This row and the next make the same call: 30 of 40 records leave, so the trash shows 30
        // and all documents 10. A run watches one entry, hence two rows.
        row(
                "group stop accepting fills the trash",
                [](BatchTestLibrary *t) { t->library.stopAccepting(t->documents.mid(0, 30)); },
                allDeleted, 30, 1);
        row(
                "group stop accepting empties all documents",
                [](BatchTestLibrary *t) { t->library.stopAccepting(t->documents.mid(0, 30)); },
                allDocuments, all - 30, 1);
        row(
                "emptying the trash",
                [](BatchTestLibrary *t) {
                    // All 40 records reach the trash, then 25 leave it, so 15 remain.
                    t->library.stopAccepting(t->documents);
                    t->trash.stopAccepting(t->documents.mid(0, 25));
                },
                allDeleted, all - 25, 2);
        row(
                "scope over single changes",
                [](BatchTestLibrary *t) {
                    // Lives until the lambda returns, so the 40 single changes are announced
                    // together when it is destroyed, before the caller compares the count.
                    const Filter::CountBatchScope batch;
                    for (const Document::Pointer &document : t->documents)
                        document->setFieldValue(DocumentEnums::FavouriteField, true);
                    // Nothing is counted before the scope ends.
                    QCOMPARE(t->library.favouritesFilter()->count(), 0);
                },
                favourites, all, 1);
    }

    void bulkChangesRecountOnce()
    {
        QFETCH(BatchOperation, operation);
        QFETCH(BatchWatched, watched);
        QFETCH(int, expectedCount);
        QFETCH(int, steps);

        BatchTestLibrary t;
        Filter *entry = watched(&t);
        // Attached after the library is built, so the signals of the set-up do not count against
        // steps.
        QSignalSpy changed(entry, &Filter::countChanged);
        operation(&t);
        QCOMPARE(entry->count(), expectedCount);
        QVERIFY2(changed.count() >= 1 && changed.count() <= steps,
                 QByteArray::number(changed.count()));

        // The counts are those a count from scratch gives over the records
        // the library (and so the trash) still holds.
        const QSet<Document::Pointer> held = t.library.documents();
        QList<Filter *> nodes {&t.library, &t.trash};
        // The list grows while it is walked, so the loop goes by index and asks size() afresh;
        // children are appended and get their own turn later.
        for (int i = 0; i < nodes.size(); ++i) {
            Filter *node = nodes[i];
            nodes += node->childFilters();
            // Groups are skipped here, as are entries whose count is -1, but their children were
            // queued above and are still checked.
            if (node->count() == -1 || qobject_cast<Group *>(node))
                continue;
            int count = 0;
            for (const Document::Pointer &document : held) {
                if (node->accepts(document))
                    ++count;
            }
            QVERIFY2(node->count() == count, qPrintable(node->objectName()));
        }
    }

    void oneBulkChangeAnnouncesOnce()
    {
        BatchTestLibrary t;
        QSignalSpy favourites(t.library.favouritesFilter(), &Filter::countChanged);
        QSignalSpy allDocuments(t.library.allDocumentsFilter(), &Filter::countChanged);
        QSignalSpy allDeleted(t.trash.childFilters().first(), &Filter::countChanged);

        t.library.favouritesFilter()->accept(t.documents);
        QCOMPARE(favourites.count(), 1);
        t.library.stopAccepting(t.documents);
        // Leaving the library also takes the records out of the favourites, which is the second
        // signal here.
        QCOMPARE(favourites.count(), 2);
        QCOMPARE(allDocuments.count(), 1);
        QCOMPARE(allDeleted.count(), 1);
        t.trash.stopAccepting(t.documents);
        QCOMPARE(allDeleted.count(), 2);
        QCOMPARE(t.trash.childFilters().first()->count(), 0);
    }
};

CORVANTA_TEST_CLASS(FilterBatchesTest)
#include "tst_FilterBatches.moc"
