/*
 * Exercises FiltersModel, the tree model of the collections, over a fixture's store: rows, order
 * under the sort proxy, delayed count signals, renames, drag and drop, highlighting, exchange of
 * the store and lookup by path. The tests build their own fixture and model and then join the
 * shared group, so the tree starts with a library and the group Lab. Changes go in through the
 * store, the folders or the model, and are read back from indexes, signals and child texts. In
 * three tests, model testers check the item model rules during the changes.
 */
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"

#include "data/DeletedFilter.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/ExternalLibraryGroup.h"
#include "data/FilterCollection.h"
#include "data/FolderSortModel.h"
#include "data/NoOpFilter.h"
#include "data/SpacerEntry.h"
#include "data/TemplateFilter.h"
#include "data/UnconfirmedFilter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Takes the text from the filter behind a row, not from the model, and works for indexes of the
// sort proxy too, since FiltersModel::filter takes both. A parent without children gives an empty
// list.
QStringList childTexts(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts.append(FiltersModel::filter(model.index(row, 0, parent))
                             ->data(Qt::DisplayRole)
                             .toString());
    return texts;
}

// The collections tree over the fixture's store, its shared group joined,
// and the sorted tree the window shows; model testers watch both.
struct WatchedCollectionsTree
{
    // The members, testers included, are complete before this body runs, so the testers watch the
    // group joining and the source model being set. The fixture must outlive this struct, as the
    // model works on its store.
    explicit WatchedCollectionsTree(CollectionsFixture &fixture)
        : model(fixture.store.store.data(), &policy)
    {
        fixture.joinSharedGroup();
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        sorted.setSourceModel(&model);
    }

    // Declared before the model, which is given its address; the sorted tree comes after the model
    // and so is destroyed before it.
    DocumentCopyMovePolicy policy;
    FiltersModel model;
    QAbstractItemModelTester tester {&model,
                                     QAbstractItemModelTester::FailureReportingMode::QtTest};
    FolderSortModel sorted;
    QAbstractItemModelTester sortedTester {
            &sorted, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

class FiltersModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void rowsFollowFoldersAndGroupsThroughTheSortProxy()
    {
        CollectionsFixture fixture;
        WatchedCollectionsTree tree(fixture);
        FiltersModel &model = tree.model;
        FolderSortModel &sorted = tree.sorted;

        const QList<Filter *> top = model.topLevelFilters();
        // The eight rows are the library at 0, the external library at 2, the groups at 4 and the
        // trash at 7, with spacers at 1, 3, 5 and 6. The rest of the test addresses rows by these
        // numbers.
        QCOMPARE(top.size(), 8);
        QCOMPARE(top.at(0), fixture.library);
        QVERIFY(qobject_cast<ExternalLibraryGroup *>(top.at(2)));
        QVERIFY(qobject_cast<FilterCollection *>(top.at(4)));
        QVERIFY(qobject_cast<DeletedFilter *>(top.at(7)));
        for (int row : {1, 3, 5, 6}) {
            QVERIFY(qobject_cast<SpacerEntry *>(top.at(row)));
            QCOMPARE(model.index(row, 0).data(Qt::SizeHintRole), QVariant(QSize(200, 10)));
        }
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("<b>External Library</b>"));
        QCOMPARE(model.index(4, 0).data().toString(), QStringLiteral("<b>Groups</b>"));
        // In the model itself the template row comes first; the sort proxy is what moves it to the
        // end.
        QCOMPARE(childTexts(model, model.index(4, 0)),
                 (QStringList {QStringLiteral("Create Group..."), QStringLiteral("Lab")}));
        QVERIFY(!model.index(0, 1).isValid());
        QCOMPARE(model.allDocumentsFilter(), fixture.library->allDocumentsFilter());

        // Folders and groups come and go while both testers watch.
        Folder *beta = fixture.addFolder(fixture.library, QStringLiteral("beta"));
        // Created after beta although it sorts before it, so the proxy has to put the two in
        // order.
        Folder *alpha = fixture.addFolder(fixture.library, QStringLiteral("Alpha"));
        Folder *inner = fixture.addFolder(fixture.library, QStringLiteral("Inner"), beta);
        QCOMPARE(model.index(inner).parent(), model.index(beta));
        // Both new groups live on the stack and reach the model through the emitted signals alone.
        // They have to be taken out with groupsRemoved before the test ends, since they are
        // destroyed before the tree.
        SharedGroup readable(QStringLiteral("Zeta"), fixture.library, nullptr,
                             fixture.store.store.data());
        readable.setName(QStringLiteral("Zeta"));
        readable.setPrivacy(Group::Private);
        SharedGroup writable(QStringLiteral("Alpha Lab"), fixture.library, nullptr,
                             fixture.store.store.data());
        writable.setName(QStringLiteral("Alpha Lab"));
        writable.setPrivacy(Group::Public);
        fixture.shared->setPrivacy(Group::Public);
        fixture.shared->setPermissions(Group::ReadOnly);
        emit fixture.store->groupsAdded({&readable, &writable});
        QCOMPARE(model.rowCount(model.index(4, 0)), 4);

        const QModelIndex sortedLibrary = sorted.mapFromSource(model.index(0, 0));
        const QStringList order = childTexts(sorted, sortedLibrary);
        // Rules out both -1, which means not found, and the first place.
        QVERIFY(order.indexOf(QStringLiteral("Alpha")) > 0);
        QCOMPARE(order.indexOf(QStringLiteral("beta")), order.indexOf(QStringLiteral("Alpha")) + 1);
        QCOMPARE(order.indexOf(QStringLiteral("Create Folder...")), order.size() - 1);
        QCOMPARE(order.indexOf(QStringLiteral("Create Folder...")),
                 order.indexOf(QStringLiteral("beta")) + 1);

        // The review filter hides while empty and comes back, before the
        // folders, with its first document; the window re-filters the sorted
        // tree when a filter's visibility changes.
        const QString review = UnconfirmedFilter(nullptr).data(Qt::DisplayRole).toString();
        QVERIFY(!order.contains(review));
        // Re-filtering remaps every row: the index is taken anew each time.
        const auto libraryOrder
                = [&] { return childTexts(sorted, sorted.mapFromSource(model.index(0, 0))); };
        // The connection is queued, so re-filtering happens when events are processed, after the
        // model has finished its own change; that is why the checks below wait with QTRY_VERIFY.
        connect(&model, &FiltersModel::filterVisibilityChanged, &sorted,
                &QSortFilterProxyModel::invalidate, Qt::QueuedConnection);
        Document::Pointer unconfirmed = CollectionsFixture::document(QStringLiteral("Draft"));
        unconfirmed->setFieldValue(DocumentEnums::ConfirmedField, false);
        fixture.library->addDocuments({unconfirmed});
        QTRY_VERIFY(libraryOrder().contains(review));
        const QStringList withReview = libraryOrder();
        QVERIFY(withReview.indexOf(review) < withReview.indexOf(QStringLiteral("Alpha")));
        unconfirmed->setFieldValue(DocumentEnums::ConfirmedField, true);
        QTRY_VERIFY(!libraryOrder().contains(review));
        const auto groupOrder
                = [&] { return childTexts(sorted, sorted.mapFromSource(model.index(4, 0))); };
        // Zeta is private and leads although its name sorts last. Alpha Lab stands before Lab,
        // which was made public and read-only above.
        QCOMPARE(groupOrder(),
                 (QStringList {QStringLiteral("Zeta"), QStringLiteral("Alpha Lab"),
                               QStringLiteral("Lab"), QStringLiteral("Create Group...")}));

        // A change of access places the group anew.
        readable.setPrivacy(Group::Public);
        readable.setPermissions(Group::ReadOnly);
        // Zeta is now public and read-only just as Lab is, so it drops behind it, where its name
        // belongs.
        QCOMPARE(groupOrder(),
                 (QStringList {QStringLiteral("Alpha Lab"), QStringLiteral("Lab"),
                               QStringLiteral("Zeta"), QStringLiteral("Create Group...")}));

        fixture.library->removeFolders({beta});
        QVERIFY(!childTexts(model, model.index(0, 0)).contains(QStringLiteral("beta")));
        emit fixture.store->groupsRemoved({&readable, &writable});
        QCOMPARE(childTexts(model, model.index(4, 0)),
                 (QStringList {QStringLiteral("Create Group..."), QStringLiteral("Lab")}));
        QVERIFY(model.index(alpha).isValid());
        QVERIFY(!model.isFilterInModel(&readable));
    }

    void countChangesAreAnnouncedOncePerRowAfterQuiet()
    {
        CollectionsFixture fixture;
        FiltersModel model(fixture.store.store.data(), nullptr);
        fixture.joinSharedGroup();
        Folder *first = fixture.addFolder(fixture.library, QStringLiteral("First"));
        Folder *second = fixture.addFolder(fixture.library, QStringLiteral("Second"));
        // Lets the batch of the folders' own arrival pass first.
        QTest::qWait(300);
        QSignalSpy spy(&model, &FiltersModel::extraDataChanged);

        QElapsedTimer burst;
        burst.start();
        // Emits the signal by hand, ten times for each folder in turn, while the counts themselves
        // stay as they are.
        for (int change = 0; change < 20; ++change) {
            emit(change % 2 ? first : second)->countChanged();
            // Events are processed during the wait, so an announcement sent too early would be
            // seen.
            QTest::qWait(2);
        }
        // On a slow machine the burst can last so long that announcing has rightly begun, so zero
        // is expected just for a burst under 90 ms.
        if (burst.elapsed() < 90)
            QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(spy.count(), 2);
        // Gives a further announcement time to appear, so that two means exactly two.
        QTest::qWait(250);
        QCOMPARE(spy.count(), 2);
        QSet<Filter *> rows;
        for (const QList<QVariant> &call : qAsConst(spy)) {
            QCOMPARE(call.at(1).toInt(), int(FiltersModel::CountRole));
            rows.insert(FiltersModel::filter(call.at(0).toModelIndex()));
        }
        QCOMPARE(rows, (QSet<Filter *> {first, second}));
    }

    void renames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // The folder's name afterwards: a refused name leaves "Old" in place.
        QTest::addColumn<QString>("stored");
        // Blanks at the ends go and a run inside shrinks to one before the name is stored.
        QTest::newRow("simplified") << "  New   name " << true << "New name";
        // The sibling is called "Other", so a name that differs from it just in case counts as
        // taken.
        QTest::newRow("sibling in other case") << "OTHER" << false << "Old";
        QTest::newRow("blank") << "   " << false << "Old";
        // Giving the same name again reports false, as nothing is changed.
        QTest::newRow("unchanged") << "Old" << false << "Old";
    }

    void renames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        CollectionsFixture fixture;
        FiltersModel model(fixture.store.store.data(), nullptr);
        fixture.joinSharedGroup();
        Folder *folder = fixture.addFolder(fixture.library, QStringLiteral("Old"));
        fixture.addFolder(fixture.library, QStringLiteral("Other"));
        QCOMPARE(model.setData(model.index(folder), name), accepted);
        QCOMPARE(folder->name(), stored);
    }

    void nameOnTemplateRowOnlyRequestsANewFilter()
    {
        CollectionsFixture fixture;
        FiltersModel model(fixture.store.store.data(), nullptr);
        fixture.joinSharedGroup();
        QSignalSpy requested(&model, &FiltersModel::newFilterRequested);
        const QModelIndex libraryIndex = model.index(fixture.library);
        const int rows = model.rowCount(libraryIndex);
        QModelIndex createFolder;
        // The row is found by type, so its place among the children does not matter.
        for (Filter *child : fixture.library->childFilters()) {
            if (qobject_cast<TemplateFilter *>(child))
                createFolder = model.index(child);
        }
        QVERIFY(createFolder.isValid());
        // setData() reports true although no folder is made: the name goes out with
        // newFilterRequested, and making the folder is left to whoever listens.
        QVERIFY(model.setData(createFolder, QStringLiteral("Papers")));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("Papers"));
        QCOMPARE(model.rowCount(libraryIndex), rows);
        QVERIFY(fixture.library->topLevelFolders().isEmpty());
    }

    void folderListDragData()
    {
        CollectionsFixture fixture;
        FiltersModel model(fixture.store.store.data(), nullptr);
        fixture.joinSharedGroup();
        Folder *first = fixture.addFolder(fixture.library, QStringLiteral("First"));
        Folder *second = fixture.addFolder(fixture.library, QStringLiteral("Second"));
        const int firstId = fixture.store->idFromFolder(first);
        const int secondId = fixture.store->idFromFolder(second);
        // Ids must be positive, since decoding turns an unreadable entry into 0.
        QVERIFY(firstId > 0 && secondId > 0);

        // The caller owns the data. The library's index is passed in too and must leave no trace,
        // as it is no folder; the folders keep the order of the indexes, not that of the tree.
        QScopedPointer<QMimeData> data(model.mimeData(
                {model.index(second), model.index(fixture.library), model.index(first)}));
        QVERIFY(data);
        QCOMPARE(data->data(FiltersModel::folderMimeFormat()),
                 QByteArray::number(secondId) + '\n' + QByteArray::number(firstId));
        QCOMPARE(model.decodeFolderList(data.data()), (QList<Folder *> {second, first}));
        // Without a folder among the indexes there is nothing to drag, and the result is null.
        QVERIFY(!model.mimeData({model.index(fixture.library)}));

        QCOMPARE(FiltersModel::decodeFolderIds("12\n7"), (QList<int> {12, 7}));
        // An empty entry and one that is no number both become 0, so the list keeps one id per
        // line.
        QCOMPARE(FiltersModel::decodeFolderIds("12\n\nabc"), (QList<int> {12, 0, 0}));
        // Ids naming no folder of the tree are skipped.
        QMimeData unknown;
        // Of the entries 999, empty and firstId, the first two resolve to no folder, and one
        // folder is left.
        unknown.setData(FiltersModel::folderMimeFormat(), "999\n\n" + QByteArray::number(firstId));
        QCOMPARE(model.decodeFolderList(&unknown), QList<Folder *> {first});
    }

    void folderDrops()
    {
        CollectionsFixture fixture;
        FiltersModel model(fixture.store.store.data(), nullptr);
        fixture.joinSharedGroup();
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Folder *outer = fixture.addFolder(fixture.library, QStringLiteral("Outer"));
        Folder *moved = fixture.addFolder(fixture.library, QStringLiteral("Moved"), outer);
        Folder *other = fixture.addFolder(fixture.library, QStringLiteral("Other"));
        Folder *groupFolder = fixture.addFolder(fixture.shared.data(), QStringLiteral("Lab"));
        QSignalSpy dropped(&model, &FiltersModel::filterDropped);
        const auto drag = [&](const QList<Folder *> &folders) {
            QModelIndexList indexes;
            for (Folder *folder : folders)
                indexes.append(model.index(folder));
            return model.mimeData(indexes);
        };

        QScopedPointer<QMimeData> one(drag({moved}));
        // The shared group and its folder both refuse a folder of the library.
        QCOMPARE(model.dropAction(fixture.shared.data(), one.data()), Qt::IgnoreAction);
        QCOMPARE(model.dropAction(groupFolder, one.data()), Qt::IgnoreAction);
        QCOMPARE(model.dropAction(other, one.data()), Qt::MoveAction);
        QCOMPARE(model.dropAction(fixture.library, one.data()), Qt::MoveAction);
        // Moved alone may go onto the library's row; together with Other, which is at the top
        // level already, the same target refuses.
        QScopedPointer<QMimeData> two(drag({moved, other}));
        QCOMPARE(model.dropAction(fixture.library, two.data()), Qt::IgnoreAction);

        // Onto another group nothing moves; onto its own group's row the
        // folder becomes a top-level folder.
        QVERIFY(model.dropMimeData(one.data(), Qt::MoveAction, -1, -1,
                                   model.index(fixture.shared.data())));
        // The drop above returned true although nothing moved, so the parent folder and the signal
        // count are what tell whether a move took place.
        QCOMPARE(moved->parentFolder(), outer);
        QCOMPARE(dropped.count(), 0);
        QVERIFY(model.dropMimeData(one.data(), Qt::MoveAction, -1, -1,
                                   model.index(fixture.library)));
        QCOMPARE(moved->parentFolder(), nullptr);
        QCOMPARE(moved->parentFilter(), fixture.library);
        QCOMPARE(dropped.count(), 1);
        // The same drag data serves again, because it names the folder by id and not by its place.
        QVERIFY(model.dropMimeData(one.data(), Qt::MoveAction, -1, -1, model.index(other)));
        QCOMPARE(moved->parentFolder(), other);
        // A drop on no row, or with an ignored action, is turned down with false.
        QVERIFY(!model.dropMimeData(one.data(), Qt::MoveAction, -1, -1, QModelIndex()));
        QVERIFY(!model.dropMimeData(one.data(), Qt::IgnoreAction, -1, -1, model.index(outer)));
    }

    void selectedDocumentHighlightsItsCollections()
    {
        CollectionsFixture fixture;
        FiltersModel model(fixture.store.store.data(), nullptr);
        fixture.joinSharedGroup();
        Folder *papers = fixture.addFolder(fixture.library, QStringLiteral("Papers"));
        Folder *reviews = fixture.addFolder(fixture.library, QStringLiteral("Reviews"), papers);
        Folder *other = fixture.addFolder(fixture.library, QStringLiteral("Other"));
        const Document::Pointer reviewed = CollectionsFixture::document(QStringLiteral("A"));
        const Document::Pointer elsewhere = CollectionsFixture::document(QStringLiteral("B"));
        fixture.library->addDocuments({reviewed, elsewhere});
        papers->addDocument(reviewed);
        reviews->addDocument(reviewed);
        other->addDocument(elsewhere);
        const auto highlighted = [&model](const Filter *filter) {
            return model.index(filter).data(FiltersModel::HighlightRole).toBool();
        };
        QSignalSpy spy(&model, &FiltersModel::extraDataChanged);
        // Returns the rows announced since the last call, in order, and empties the spy. A signal
        // for a role other than the background gives a list with one null instead, which fails the
        // checks that follow.
        const auto emitted = [&spy]() {
            QList<Filter *> filters;
            for (const QList<QVariant> &call : qAsConst(spy)) {
                if (call.at(1).toInt() != Qt::BackgroundRole)
                    return QList<Filter *> {nullptr};
                filters.append(FiltersModel::filter(call.at(0).toModelIndex()));
            }
            spy.clear();
            return filters;
        };

        // Nothing was selected: only the new rows change, parents first.
        model.setSelectedDocument(reviewed);
        // The library's row is announced along with the folders, although it is not highlighted
        // itself.
        const QList<Filter *> first = emitted();
        QVERIFY(first.contains(fixture.library));
        QVERIFY(first.indexOf(fixture.library) < first.indexOf(papers));
        QVERIFY(first.indexOf(papers) < first.indexOf(reviews));
        QVERIFY(!first.contains(other));
        QVERIFY(!first.contains(fixture.shared.data()));
        // Only collections of their own kind show it, not the library row.
        QVERIFY(highlighted(papers) && highlighted(reviews));
        QVERIFY(!highlighted(other) && !highlighted(fixture.library));

        // Moving the selection repaints the old rows, then the new ones.
        model.setSelectedDocument(elsewhere);
        const QList<Filter *> second = emitted();
        // The old rows come first and in the same order as before, so the start of the list must
        // equal the earlier one.
        QCOMPARE(second.mid(0, first.size()), first);
        const QList<Filter *> now = second.mid(first.size());
        QVERIFY(now.contains(other));
        QVERIFY(!now.contains(papers) && !now.contains(reviews));
        QVERIFY(highlighted(other) && !highlighted(papers));

        // A null document clears the selection: the old rows are repainted and no new ones follow.
        model.setSelectedDocument(Document::Pointer());
        QCOMPARE(emitted(), now);
        QVERIFY(model.highlightFilters(nullptr).isEmpty());
        QVERIFY(!highlighted(other));
    }

    // Given no store, the tree takes every group of the old one out, rows
    // and all, so that the store can then delete them; a new store's groups
    // come in.
    void storeGoingTakesItsGroupsOut()
    {
        CollectionsFixture fixture;
        WatchedCollectionsTree tree(fixture);
        FiltersModel &model = tree.model;
        FolderSortModel &sorted = tree.sorted;
        Folder *reading = fixture.addFolder(fixture.library, QStringLiteral("Reading"));
        // Persistent indexes follow their rows and become invalid when these are removed, so they
        // show that the rows are gone, in the proxy as well.
        const QPersistentModelIndex readingRow(model.index(reading));
        const QPersistentModelIndex labRow(model.index(fixture.shared.data()));
        const QPersistentModelIndex sortedReadingRow(sorted.mapFromSource(readingRow));
        QVERIFY(readingRow.isValid() && labRow.isValid() && sortedReadingRow.isValid());
        // Fetched now, because the group has no parent filter once it is out of the tree.
        auto *groups = qobject_cast<FilterCollection *>(fixture.shared->parentFilter());
        QVERIFY(groups);
        const QString createGroup = QStringLiteral("Create Group...");
        QCOMPARE(childTexts(model, model.index(groups)),
                 (QStringList {createGroup, QStringLiteral("Lab")}));
        // Made while the store is there; decoding it later must find no folder for its id.
        QScopedPointer<QMimeData> dragged(model.mimeData({readingRow}));
        QVERIFY(dragged);

        model.setDataStore(nullptr);
        QVERIFY(!model.dataStore());
        QVERIFY(!readingRow.isValid());
        QVERIFY(!labRow.isValid());
        QVERIFY(!sortedReadingRow.isValid());
        // The library and the external library leave; four spacers, the groups' row and the trash
        // stay.
        QCOMPARE(model.topLevelFilters().size(), 6);
        for (Filter *row : model.topLevelFilters())
            QVERIFY2(!qobject_cast<Group *>(row), row->metaObject()->className());
        QCOMPARE(childTexts(model, model.index(groups)), QStringList {createGroup});
        QVERIFY(!fixture.shared->parentFilter());
        QVERIFY(!model.allDocumentsFilter());
        QVERIFY(model.decodeFolderList(dragged.data()).isEmpty());

        // The store and its groups go without a row of the tree moving.
        QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        // The test's own hold on the documents and the group is dropped before the store is
        // reopened.
        fixture.documents.reset();
        fixture.shared.reset();
        LocalDataStore *next = fixture.store.reopen();
        // The groups went with setDataStore(nullptr), so reopening the store has no rows left to
        // take out.
        QCOMPARE(removing.count(), 0);
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(childTexts(sorted, sorted.mapFromSource(model.index(groups))),
                 QStringList {createGroup});

        model.setDataStore(next);
        QCOMPARE(model.dataStore(), next);
        QCOMPARE(model.topLevelFilters().size(), 8);
        // Group 0 is the store's library, so it takes the first row again.
        QCOMPARE(model.topLevelFilters().at(0), next->groupFromId(0));
        QVERIFY(qobject_cast<ExternalLibraryGroup *>(model.topLevelFilters().at(2)));
        QCOMPARE(model.allDocumentsFilter(),
                 qobject_cast<LibraryGroup *>(next->groupFromId(0))->allDocumentsFilter());
    }

    void pathsFindRows()
    {
        CollectionsFixture fixture;
        FiltersModel model(fixture.store.store.data(), nullptr);
        fixture.joinSharedGroup();
        Folder *folder = fixture.addFolder(fixture.library, QStringLiteral("Papers"));
        const QString library = fixture.library->data(Qt::DisplayRole).toString();
        // The segment Nowhere matches no row and is passed over, and the slashes at both ends do
        // no harm; an empty path gives the first row.
        QCOMPARE(model.indexFromPath(QStringLiteral("/%1/Nowhere/Papers/").arg(library)),
                 model.index(folder));
        QCOMPARE(model.indexFromPath(QString()), model.index(0, 0));
    }
};

CORVANTA_TEST_CLASS(FiltersModelTest)
#include "tst_FiltersModel.moc"
