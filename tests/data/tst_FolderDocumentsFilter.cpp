/*
 * Checks a document list that is narrowed to one selected folder and also takes drops for it. Each
 * test fills a fixture library, puts the filter over the fixture's documents model and picks a
 * folder with setFilterObject, then reads the rows left or drops mime data. The selection drives
 * both sides: until a folder is set there are no rows and a drop is refused.
 */
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"

#include "data/FolderDocumentsFilter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Sorting makes the result independent of row order, so tests compare which documents are shown
// and not how they are arranged.
QStringList shownTitles(const QAbstractItemModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(DocumentsModel::document(model.index(row, 0))
                              ->fieldValue<QString>(DocumentEnums::TitleField));
    titles.sort();
    return titles;
}

} // namespace

class FolderDocumentsFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Registered under its spelled-out name so the type can be found by string, as queued
        // connections and signal spies look up argument types.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void showsTheSelectedCollectionWithItsSubCollections()
    {
        CollectionsFixture fixture;
        const Document::Pointer top = CollectionsFixture::document(QStringLiteral("Top"));
        const Document::Pointer inner = CollectionsFixture::document(QStringLiteral("Inner"));
        const Document::Pointer loose = CollectionsFixture::document(QStringLiteral("Loose"));
        fixture.library->addDocuments({top, inner, loose});
        Folder *outer = fixture.addFolder(fixture.library, QStringLiteral("Outer"));
        // QPointer becomes null when the folder is deleted further down, so the variable never
        // dangles.
        QPointer<Folder> child = fixture.addFolder(fixture.library, QStringLiteral("Child"), outer);
        outer->addDocument(top);
        child->addDocument(inner);

        FolderDocumentsFilter filter;
        filter.setSourceModel(fixture.documents.data());
        // Attached before the first selection, so the row changes of every later step are checked
        // for consistency and reported as test failures.
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(filter.rowCount(), 0);
        filter.setFilterObject(outer);
        // Top is filed in Outer itself and Inner comes in through Child; Loose is in the library
        // but in no folder, so it stays out.
        QCOMPARE(shownTitles(filter),
                 (QStringList {QStringLiteral("Inner"), QStringLiteral("Top")}));
        filter.setFilterObject(child);
        QCOMPARE(shownTitles(filter), QStringList {QStringLiteral("Inner")});

        // Filing a document re-filters after the count change settles.
        child->addDocument(loose);
        filter.ensureUpToDate();
        // The retrying compare runs the event loop between attempts, which gives a delayed
        // re-filter time to arrive; a plain compare could read the old rows.
        QTRY_COMPARE(shownTitles(filter),
                     (QStringList {QStringLiteral("Inner"), QStringLiteral("Loose")}));

        fixture.library->removeFolders({child.data()});
        // The folder is destroyed while still selected. The re-filter that follows must end with
        // zero rows and must not reach into the deleted object.
        delete child.data();
        filter.invalidateFilterSlot();
        QCOMPARE(filter.rowCount(), 0);
        filter.setFilterObject(nullptr);
        QCOMPARE(filter.rowCount(), 0);
    }

    void droppedDocumentsAreFiledInTheSelectedFolder()
    {
        CollectionsFixture fixture;
        const Document::Pointer document = CollectionsFixture::document(QStringLiteral("Doc"));
        fixture.library->addDocuments({document});
        Folder *folder = fixture.addFolder(fixture.library, QStringLiteral("Folder"));
        FolderDocumentsFilter filter;
        filter.setSourceModel(fixture.documents.data());
        QScopedPointer<QMimeData> data(fixture.dragData({document}));

        // Row and column -1 with an invalid index mean a drop on the view itself, not on a
        // particular row.
        QVERIFY(!filter.dropMimeData(data.data(), Qt::CopyAction, -1, -1, QModelIndex()));
        filter.setFilterObject(folder);
        QVERIFY(filter.canDropMimeData(data.data(), Qt::CopyAction, -1, -1, QModelIndex()));
        QVERIFY(!filter.dropMimeData(data.data(), Qt::IgnoreAction, -1, -1, QModelIndex()));
        QVERIFY(filter.dropMimeData(data.data(), Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(document->folders(), QList<Folder *> {folder});
        // Compared at once, without running the event loop: the drop has to show its document by
        // the time it returns.
        QCOMPARE(shownTitles(filter), QStringList {QStringLiteral("Doc")});
    }

    void filesAndLinksAreHandedOn_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("pdf file") << QStringLiteral("text/uri-list")
                                  << QByteArray("file:///home/user/paper.pdf\r\n")
                                  << QList<QUrl> {
                                             QUrl(QStringLiteral("file:///home/user/paper.pdf"))};
        QTest::newRow("text with a link")
                << QStringLiteral("text/plain") << QByteArray("https://example.org/paper")
                << QList<QUrl> {QUrl(QStringLiteral("https://example.org/paper"))};
        // An empty URL list marks the refused case: the test derives from it both a false return
        // and zero signals.
        QTest::newRow("text without a link")
                << QStringLiteral("text/plain") << QByteArray("just words") << QList<QUrl>();
    }

    void filesAndLinksAreHandedOn()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(QList<QUrl>, urls);
        CollectionsFixture fixture;
        FolderDocumentsFilter filter;
        filter.setSourceModel(fixture.documents.data());
        filter.setFilterObject(fixture.addFolder(fixture.library, QStringLiteral("Folder")));
        QSignalSpy dropped(&filter, &FolderDocumentsFilter::urlsDropped);
        QMimeData data;
        data.setData(format, payload);

        QCOMPARE(filter.dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()),
                 !urls.isEmpty());
        QCOMPARE(dropped.count(), urls.isEmpty() ? 0 : 1);
        if (!urls.isEmpty()) {
            QCOMPARE(dropped.at(0).at(0).value<QList<QUrl>>(), urls);
            // The signal's second argument is a string equal to the filter's class name.
            QCOMPARE(dropped.at(0).at(1).toString(), QStringLiteral("FolderDocumentsFilter"));
        }
    }
};

CORVANTA_TEST_CLASS(FolderDocumentsFilterTest)
#include "tst_FolderDocumentsFilter.moc"
