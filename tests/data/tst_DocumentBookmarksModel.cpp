/*
 * Checks the outline of a PDF as a tree of DocumentBookmarkNode objects and as the item model
 * built on it. The tests share one small sample tree, which is put into a DocumentBookmarksModel,
 * counted by depth or turned into nested variants. The root stands for the outline itself: it is
 * not a row of the model and is not counted. The expected rows, counts and variants all follow
 * from the shape of that sample, so a change to it has to be carried into each test.
 */
#include "common/TestRegistry.h"
#include "data/DocumentBookmarkNode.h"
#include "data/DocumentBookmarksModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Builds a node together with its subtree. Children are made first, as arguments, so a whole
// outline can be written as one nested expression.
DocumentBookmarkNode::Pointer bookmark(const QString &title, const PdfLinkTarget &target,
                                       const QList<DocumentBookmarkNode::Pointer> &children = {})
{
    DocumentBookmarkNode::Pointer node(new DocumentBookmarkNode);
    node->setTitle(title);
    node->setTarget(target);
    node->setChildren(children);
    return node;
}

// A target for a whole page, with an empty rectangle in place of an area on it.
PdfLinkTarget pageTarget(int page)
{
    return PdfLinkTarget(PdfLinkTarget::Page, page, QRectF());
}

// A root with three children; the second has two, the first of which has one.
DocumentBookmarkNode::Pointer sampleOutline()
{
    return bookmark(
            QString(), PdfLinkTarget(),
            {bookmark(QStringLiteral("Introduction"), pageTarget(1)),
             bookmark(QStringLiteral("Methods"), pageTarget(3),
                      {bookmark(QStringLiteral("Sampling"), pageTarget(4),
                                {bookmark(QStringLiteral("Sites"), pageTarget(5))}),
                       bookmark(QStringLiteral("Data"),
                                PdfLinkTarget(QUrl(QStringLiteral("https://example.org/d"))))}),
             bookmark(QStringLiteral("Results"), pageTarget(9))});
}

} // namespace

class DocumentBookmarksModelTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsMirrorTheTree()
    {
        DocumentBookmarksModel model;
        // The tester watches the model from here on and reports a broken rule of the item model
        // interface as a test failure. It is attached before the tree is set so that the reset is
        // checked too.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setBookmarks(sampleOutline());

        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 1);
        const QModelIndex methods = model.index(1, 0);
        QCOMPARE(model.data(methods).toString(), QStringLiteral("Methods"));
        QVERIFY(!model.parent(methods).isValid());
        QCOMPARE(model.rowCount(methods), 2);
        const QModelIndex data = model.index(1, 0, methods);
        QCOMPARE(model.data(data).toString(), QStringLiteral("Data"));
        // Indexes are equal when row, column, internal pointer and model agree, so parent() has to
        // rebuild the very index that index() gave for "Methods".
        QCOMPARE(model.parent(data), model.index(1, 0));
        QCOMPARE(model.parent(data).row(), 1);
        QCOMPARE(model.parent(data).column(), 0);
        // Goes down three levels, "Methods", "Sampling", "Sites", to show that the nesting is not
        // cut off at the second.
        const QModelIndex sites = model.index(0, 0, model.index(0, 0, methods));
        QCOMPARE(model.data(sites).toString(), QStringLiteral("Sites"));
        QCOMPARE(model.node(sites)->target(), pageTarget(5));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);

        // Valid rows are 0 to 2, so 3 is the first one past the end.
        QVERIFY(!model.index(3, 0).isValid());
        QVERIFY(!model.index(-1, 0).isValid());
        QVERIFY(!model.data(methods, Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(methods, Qt::EditRole).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
        QVERIFY(!model.node(QModelIndex()));
        QVERIFY(!model.internalNode(QModelIndex()));
    }

    void emptyTrees_data()
    {
        QTest::addColumn<DocumentBookmarkNode::Pointer>("root");
        QTest::newRow("null") << DocumentBookmarkNode::Pointer();
        QTest::newRow("no children") << DocumentBookmarkNode::Pointer(new DocumentBookmarkNode);
    }

    void emptyTrees()
    {
        QFETCH(DocumentBookmarkNode::Pointer, root);
        DocumentBookmarksModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The model is filled first, so that the empty tree has to replace existing rows. One
        // reset is expected, and bookmarks() has to return the given root even when it is null.
        model.setBookmarks(sampleOutline());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setBookmarks(root);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.bookmarks(), root);
    }

    // Depth counts levels below the top one. The sample has 3 nodes at the top, 2 under "Methods"
    // and 1 under "Sampling", which gives 3, then 3 + 2 = 5, then 5 + 1 = 6. A negative depth
    // gives 0, and a depth beyond the tree adds nothing.
    void countNodes_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("count");
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("0") << 0 << 3;
        QTest::newRow("1") << 1 << 5;
        QTest::newRow("2") << 2 << 6;
        QTest::newRow("deeper than the tree") << 10 << 6;
    }

    void countNodes()
    {
        QFETCH(int, depth);
        QFETCH(int, count);
        QCOMPARE(sampleOutline()->countNodes(depth), count);
    }

    void toVariant()
    {
        // As Root the node gives just the list of its children, without a map of its own.
        const QVariantList top = sampleOutline()->toVariant(DocumentBookmarkNode::Root).toList();
        QCOMPARE(top.size(), 3);
        const QVariantMap introduction = top.at(0).toMap();
        QCOMPARE(introduction.value(QStringLiteral("title")).toString(),
                 QStringLiteral("Introduction"));
        QCOMPARE(introduction.value(QStringLiteral("page")), QVariant(1));
        // Keys that do not apply are left out, not stored empty: a page target has no "url", a web
        // target no "page", and a leaf no "children".
        QVERIFY(!introduction.contains(QStringLiteral("url")));
        QVERIFY(!introduction.contains(QStringLiteral("children")));
        QVERIFY(!top.at(2).toMap().contains(QStringLiteral("children")));

        const QVariantList methods = top.at(1).toMap().value(QStringLiteral("children")).toList();
        QCOMPARE(methods.size(), 2);
        const QVariantMap data = methods.at(1).toMap();
        QCOMPARE(data.value(QStringLiteral("url")).toString(),
                 QStringLiteral("https://example.org/d"));
        QVERIFY(!data.contains(QStringLiteral("page")));
        QCOMPARE(methods.at(0).toMap().value(QStringLiteral("children")).toList().size(), 1);

        // As NotRoot the same node gives a map with its own title, empty here, and the list from
        // above under "children".
        const QVariantMap asNode
                = sampleOutline()->toVariant(DocumentBookmarkNode::NotRoot).toMap();
        QCOMPARE(asNode.value(QStringLiteral("title")).toString(), QString());
        QCOMPARE(asNode.value(QStringLiteral("children")).toList(), top);
    }
};

CORVANTA_TEST_CLASS(DocumentBookmarksModelTest)
#include "tst_DocumentBookmarksModel.moc"
