/*
 * Checks a tree of filter nodes that count the documents they accept and, among those, the unread
 * ones. A list passed to adjustCount() on a root is counted by the root and its children, each
 * asking its own accepts(). After that, a document reports field changes and its removal to the
 * node added as its observer, which adjusts the counts below it too. Between beginCountBatch() and
 * the matching endCountBatch() the counting is put off. Further tests cover the links between
 * parent and child, paths, views, collections and ids.
 */
#include "common/TestRegistry.h"

#include "common/LogCapture.h"
#include "data/Document.h"
#include "data/Filter.h"
#include "data/FilterCollection.h"
#include "data/FilterId.h"
#include "data/TemplateFilter.h"

#include <QtTest>

namespace {

// A node that accepts the documents marked as favourites, as the standard
// field-value filters do.
class FavouriteTestFilter : public Filter
{
public:
    // The base gets no parent and the node joins the tree in the body. By then the object is a
    // FavouriteTestFilter, so a call of accepts() made while it is added would reach the override;
    // during the base constructor it could not.
    explicit FavouriteTestFilter(const QString &name, Filter *parentFilter = nullptr)
        : Filter(name, nullptr)
    {
        if (parentFilter)
            parentFilter->addChildFilter(this);
    }

    bool accepts(const Document::Pointer &document) const override
    {
        return document->fieldValue<bool>(DocumentEnums::FavouriteField);
    }
};

// A node that accepts every document, as a group's own count does.
class AllTestFilter : public Filter
{
public:
    explicit AllTestFilter(const QString &name)
        : Filter(name, nullptr)
    { }

    bool accepts(const Document::Pointer &) const override { return true; }
};

// A node that accepts every document and notes the ones it was asked about,
// in order.
class AskedTestFilter : public Filter
{
public:
    explicit AskedTestFilter(const QString &name)
        : Filter(name, nullptr)
    { }

    // Const like the function it overrides, so the list it writes to is mutable.
    bool accepts(const Document::Pointer &document) const override
    {
        asked.append(document.data());
        return true;
    }

    // Plain pointers that keep no document alive; the test has to hold the documents for as long
    // as it compares them.
    mutable QList<const Document *> asked;
};

// The two flags steer the two counts: the favourite flag decides whether a favourites node takes
// the document, the read flag whether it adds to the unread count.
Document::Pointer filterTestDocument(bool favourite, bool read)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::FavouriteField, favourite);
    document->setFieldValue(DocumentEnums::ReadField, read);
    return document;
}

} // namespace

class FilterTest : public QObject
{
    Q_OBJECT

private slots:
    void countsPerFilterInATree();
    void readFlipChangesOnlyTheUnreadCount();
    void leavingWhileUnreadIsOneChange();
    void hideWhenEmptyAnnouncesFirstAndLast();
    void removalRequestForgetsTheDocument();
    void childListSignals();
    void setParentFilterMovesWithSignalsInOrder();
    void destructionLeavesTheTree();
    void pathAndAncestry();
    void setViews();
    void viewEqualityIgnoresObjects();
    void collectionAndTemplate();
    void filterId();
    void listCountIsOneChangePerNode();
    void batchedCountsEqualPerDocumentCounts();
    void openBatchCollectsObserverCalls();
    void batchAsksAboutEachDocumentOnce_data();
    void batchAsksAboutEachDocumentOnce();
};

// The four documents cover each pairing of the two flags. The root takes all four, two of them
// unread; the favourites node takes two, one of them unread.
void FilterTest::countsPerFilterInATree()
{
    AllTestFilter root(QStringLiteral("root"));
    FavouriteTestFilter favourites(QStringLiteral("favourites"), &root);
    const QList<Document::Pointer> documents
            = {filterTestDocument(true, false), filterTestDocument(true, true),
               filterTestDocument(false, false), filterTestDocument(false, true)};
    // Only the root observes the documents. The child has no link to them, so its later counts
    // show that the root passes changes on.
    for (const Document::Pointer &document : documents)
        document->addObserver(&root);

    root.adjustCount(documents);
    QCOMPARE(root.count(), 4);
    QCOMPARE(root.unreadCount(), 2);
    QCOMPARE(favourites.count(), 2);
    QCOMPARE(favourites.unreadCount(), 1);

    // A change reaches the child through the observing root.
    documents[2]->setFieldValue(DocumentEnums::FavouriteField, true);
    // The third document was unread and not a favourite. Now that it is one, the child goes from 2
    // to 3 and its unread count from 1 to 2, while the root had counted it already and stays at 4.
    QCOMPARE(favourites.count(), 3);
    QCOMPARE(favourites.unreadCount(), 2);
    QCOMPARE(root.count(), 4);
}

// The document stays a favourite throughout, so the count remains 1 and just the unread count
// moves, 1 to 0 and back. Each flip gives one signal, and a change of title, which moves neither
// count, gives none.
void FilterTest::readFlipChangesOnlyTheUnreadCount()
{
    AllTestFilter root(QStringLiteral("root"));
    FavouriteTestFilter favourites(QStringLiteral("favourites"), &root);
    const Document::Pointer document = filterTestDocument(true, false);
    document->addObserver(&root);
    root.adjustCount(QList<Document::Pointer> {document});
    QCOMPARE(favourites.unreadCount(), 1);

    QSignalSpy changes(&favourites, &Filter::countChanged);
    document->setFieldValue(DocumentEnums::ReadField, true);
    QCOMPARE(favourites.count(), 1);
    QCOMPARE(favourites.unreadCount(), 0);
    QCOMPARE(changes.count(), 1);

    document->setFieldValue(DocumentEnums::ReadField, false);
    QCOMPARE(favourites.count(), 1);
    QCOMPARE(favourites.unreadCount(), 1);
    QCOMPARE(changes.count(), 2);

    // A change of another field re-counts but changes nothing.
    document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Another title"));
    QCOMPARE(changes.count(), 2);
}

// One field change lowers both counts from 1 to 0. Listeners must hear of it once, with both
// values already in place, and not once per count.
void FilterTest::leavingWhileUnreadIsOneChange()
{
    FavouriteTestFilter favourites(QStringLiteral("favourites"));
    const Document::Pointer document = filterTestDocument(true, false);
    document->addObserver(&favourites);
    favourites.adjustCount(document);
    QCOMPARE(favourites.count(), 1);

    QSignalSpy changes(&favourites, &Filter::countChanged);
    document->setFieldValue(DocumentEnums::FavouriteField, false);
    QCOMPARE(favourites.count(), 0);
    QCOMPARE(favourites.unreadCount(), 0);
    QCOMPARE(changes.count(), 1);
}

// Visibility may change only as the count leaves or reaches 0. The count here runs 0, 1, 2, 1, 0,
// and the signal comes at the first and the last of these four steps.
void FilterTest::hideWhenEmptyAnnouncesFirstAndLast()
{
    FavouriteTestFilter favourites(QStringLiteral("favourites"));
    favourites.setHideWhenEmpty(true);
    // A node set to hide when empty is omitted from the start, as it has counted nothing yet.
    QVERIFY(favourites.isOmitted());
    QSignalSpy visibility(&favourites, &Filter::visibilityChanged);

    const Document::Pointer first = filterTestDocument(true, true);
    const Document::Pointer second = filterTestDocument(true, true);
    first->addObserver(&favourites);
    second->addObserver(&favourites);
    favourites.adjustCount(first);
    QCOMPARE(visibility.count(), 1);
    QVERIFY(!favourites.isOmitted());
    favourites.adjustCount(second);
    first->setFieldValue(DocumentEnums::FavouriteField, false);
    QCOMPARE(visibility.count(), 1);
    second->setFieldValue(DocumentEnums::FavouriteField, false);
    QCOMPARE(visibility.count(), 2);
    QVERIFY(favourites.isOmitted());
}

// A document's remove() reaches the observing root, which has to forget it in its own counts and
// in the child's.
void FilterTest::removalRequestForgetsTheDocument()
{
    AllTestFilter root(QStringLiteral("root"));
    FavouriteTestFilter favourites(QStringLiteral("favourites"), &root);
    const Document::Pointer matched = filterTestDocument(true, false);
    const Document::Pointer other = filterTestDocument(false, false);
    matched->addObserver(&root);
    other->addObserver(&root);
    root.adjustCount(QList<Document::Pointer> {matched, other});

    QSignalSpy changes(&favourites, &Filter::countChanged);
    // The favourites node never counted this document, so it must stay silent while the root goes
    // from 2 to 1.
    other->remove();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(root.count(), 1);

    // This one was counted by both nodes and unread in both, so each loses it from both counts,
    // and the child reports that in one signal.
    matched->remove();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(favourites.count(), 0);
    QCOMPARE(favourites.unreadCount(), 0);
    QCOMPARE(root.unreadCount(), 0);
}

void FilterTest::childListSignals()
{
    AllTestFilter parent(QStringLiteral("parent"));
    AllTestFilter child(QStringLiteral("child"));
    QSignalSpy aboutToAdd(&parent, &Filter::aboutToAddChildFilter);
    QSignalSpy added(&parent, &Filter::childFilterAdded);
    QSignalSpy removed(&parent, &Filter::childFilterRemoved);

    parent.addChildFilter(&child);
    // Adding a child a second time changes nothing: it must not be listed twice or announced
    // again.
    parent.addChildFilter(&child);
    QCOMPARE(aboutToAdd.count(), 1);
    QCOMPARE(added.count(), 1);
    QCOMPARE(parent.childFilters(), QList<Filter *> {&child});
    QCOMPARE(child.parentFilter(), &parent);

    AllTestFilter stranger(QStringLiteral("stranger"));
    // Neither a node that is not a child nor a null pointer may lead to a signal, since listeners
    // would take a row away for it.
    parent.removeChildFilter(&stranger);
    parent.removeChildFilter(nullptr);
    QCOMPARE(removed.count(), 0);
    parent.removeChildFilter(&child);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!child.parentFilter());
}

void FilterTest::setParentFilterMovesWithSignalsInOrder()
{
    AllTestFilter oldParent(QStringLiteral("old"));
    AllTestFilter newParent(QStringLiteral("new"));
    AllTestFilter child(QStringLiteral("child"));
    oldParent.addChildFilter(&child);

    QStringList order;
    connect(&oldParent, &Filter::aboutToRemoveChildFilter, this,
            [&] { order << "old about to remove"; });
    connect(&oldParent, &Filter::childFilterRemoved, this, [&] { order << "old removed"; });
    connect(&newParent, &Filter::aboutToAddChildFilter, this, [&] { order << "new about to add"; });
    connect(&child, &Filter::parentFilterChanged, this, [&] { order << "child parent changed"; });
    connect(&newParent, &Filter::childFilterAdded, this, [&] { order << "new added"; });

    // Naming the parent it already has is no move, so nothing is announced.
    child.setParentFilter(&oldParent);
    QVERIFY(order.isEmpty());
    child.setParentFilter(&newParent);
    // The old parent finishes its removal before the new one announces the addition, so at no time
    // do two parents list the child. The child reports its new parent between the two signals of
    // the addition.
    QCOMPARE(order,
             QStringList({"old about to remove", "old removed", "new about to add",
                          "child parent changed", "new added"}));
    QVERIFY(oldParent.childFilters().isEmpty());
    QCOMPARE(child.parentFilter(), &newParent);
}

void FilterTest::destructionLeavesTheTree()
{
    // The grandchild lives outside the inner block and on the stack. When the child is destroyed
    // at the end of the block, it must take itself off its parent's list and let go of its own
    // children without deleting them.
    AllTestFilter parent(QStringLiteral("parent"));
    AllTestFilter grandChild(QStringLiteral("grand child"));
    {
        AllTestFilter child(QStringLiteral("child"));
        parent.addChildFilter(&child);
        child.addChildFilter(&grandChild);
    }
    QVERIFY(parent.childFilters().isEmpty());
    QVERIFY(!grandChild.parentFilter());
}

// A path joins the labels from the root down, with a slash in front and one at the end. The labels
// count and not the names: "library" appears as "My Library".
void FilterTest::pathAndAncestry()
{
    AllTestFilter library(QStringLiteral("library"));
    library.setLabel(QStringLiteral("My Library"));
    AllTestFilter inner(QStringLiteral("inner"));
    inner.setLabel(QStringLiteral("A"));
    AllTestFilter innermost(QStringLiteral("innermost"));
    library.addChildFilter(&inner);
    inner.addChildFilter(&innermost);

    QCOMPARE(library.path(), QStringLiteral("/My Library/"));
    QCOMPARE(inner.path(), QStringLiteral("/My Library/A/"));
    // Ancestry reaches over more than one level but is strict: a node is not its own parent, a
    // child is not the parent of its ancestor, and null has no parent.
    QVERIFY(library.isParentOf(&innermost));
    QVERIFY(!library.isParentOf(&library));
    QVERIFY(!inner.isParentOf(&library));
    QVERIFY(!library.isParentOf(nullptr));
}

void FilterTest::setViews()
{
    AllTestFilter filter(QStringLiteral("filter"));
    QSignalSpy changed(&filter, &Filter::viewsChanged);
    const QList<Filter::View> views
            = {Filter::View(Filter::View::DocumentList, QStringLiteral("Documents"), QUrl())};
    filter.setViews(views);
    QCOMPARE(changed.count(), 1);
    // An equal list is no change and gives no signal, so setting the views again costs listeners
    // nothing.
    filter.setViews(views);
    QCOMPARE(changed.count(), 1);

    // Created before the call it watches, since only what is logged from then on can be captured.
    // An empty list is refused: the old view stays, no signal comes, and the log says why.
    LogCapture log;
    filter.setViews({});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(filter.views().size(), 1);
    QVERIFY(log.text().contains(
            QStringLiteral("Tried to set an empty list of views for a filter")));
}

void FilterTest::viewEqualityIgnoresObjects()
{
    Filter::View view(Filter::View::WebPage, QStringLiteral("Web"), QUrl("http://127.0.0.1/"));
    // The constructor fills in the two detail views by itself, types 1 and 2 in that order; the
    // test passes none.
    QCOMPARE(view.m_detailViews.size(), 2);
    QCOMPARE(view.m_detailViews[0].m_type, 1);
    QCOMPARE(view.m_detailViews[1].m_type, 2);
    Filter::View same = view;
    QObject object;
    // The script object belongs to one use of the view and plays no part in the comparison. The
    // state of a detail view does, so disabling one in the copy makes the two unequal, and leaves
    // the view it was copied from as it was.
    same.m_scriptObject = &object;
    QVERIFY(view == same);
    same.m_detailViews[1].m_disabled = true;
    QVERIFY(view != same);
}

void FilterTest::collectionAndTemplate()
{
    // The flag decides whether the collection brings along an entry for creating a group. With it,
    // that entry is the one child; without it, there are no children and the pointer to the entry
    // is null.
    FilterCollection withEntry(true);
    QCOMPARE(withEntry.childFilters().size(), 1);
    QCOMPARE(withEntry.childFilters().first(), withEntry.createCollectionFilter());
    QCOMPARE(withEntry.createCollectionFilter()->data(Qt::DisplayRole).toString(),
             QStringLiteral("Create Group..."));
    // Both counts are -1 and not 0, which keeps a node without a count apart from one that has
    // counted nothing.
    QCOMPARE(withEntry.count(), -1);
    QCOMPARE(withEntry.unreadCount(), -1);
    QCOMPARE(withEntry.objectName(), QStringLiteral("FilterCollection"));

    FilterCollection plain(false);
    QVERIFY(plain.childFilters().isEmpty());
    QVERIFY(!plain.createCollectionFilter());
}

// An id is the pair of kind and number. Equal numbers under different kinds differ, as do equal
// kinds with different numbers, and a default id equals kind None with number 0.
void FilterTest::filterId()
{
    QVERIFY(FilterId() == FilterId(FilterId::None, 0));
    QVERIFY(FilterId() != FilterId(FilterId::Group, 0));
    QVERIFY(FilterId(FilterId::Folder, 3) != FilterId(FilterId::Folder, 4));
}

void FilterTest::listCountIsOneChangePerNode()
{
    AllTestFilter root(QStringLiteral("root"));
    FavouriteTestFilter favourites(QStringLiteral("favourites"), &root);
    favourites.setHideWhenEmpty(true);
    QList<Document::Pointer> documents;
    // Even numbers are favourites, so 10 of the 20 documents belong to the child.
    for (int i = 0; i < 20; ++i)
        documents << filterTestDocument(i % 2 == 0, i % 3 == 0);

    QSignalSpy rootChanges(&root, &Filter::countChanged);
    QSignalSpy favouriteChanges(&favourites, &Filter::countChanged);
    QSignalSpy visibility(&favourites, &Filter::visibilityChanged);
    root.adjustCount(documents);
    // Twenty documents counted in one call give one signal per node, not twenty. The child goes
    // from 0 to 10 in that step and becomes visible once.
    QCOMPARE(rootChanges.count(), 1);
    QCOMPARE(favouriteChanges.count(), 1);
    QCOMPARE(visibility.count(), 1);
    QCOMPARE(favourites.count(), 10);

    // Counting the same documents again finds nothing new, and a null pointer in the list is
    // passed over; neither may add a signal.
    root.adjustCount(documents);
    root.adjustCount(QList<Document::Pointer> {Document::Pointer()});
    QCOMPARE(rootChanges.count(), 1);
    QCOMPARE(favouriteChanges.count(), 1);
}

// One tree counts the whole list in one call, the other one document at a time, and both must
// agree. Nobody observes the documents, so changes are seen only when they are counted again.
void FilterTest::batchedCountsEqualPerDocumentCounts()
{
    AllTestFilter batchedRoot(QStringLiteral("batched"));
    FavouriteTestFilter batched(QStringLiteral("favourites"), &batchedRoot);
    AllTestFilter singleRoot(QStringLiteral("single"));
    FavouriteTestFilter single(QStringLiteral("favourites"), &singleRoot);
    QList<Document::Pointer> documents;
    for (int i = 0; i < 30; ++i)
        documents << filterTestDocument(i % 3 != 0, i % 4 == 0);

    batchedRoot.adjustCount(documents);
    for (const Document::Pointer &document : documents) {
        singleRoot.adjustCount(document);
        single.adjustCount(document);
    }
    // Turns the read flag of each even document. Of the root's 30 documents 22 were unread before
    // and 23 are after, so a recount that kept old flags would show up there. The favourites stay
    // at 15 unread, though with other documents.
    for (int i = 0; i < 30; i += 2)
        documents[i]->setFieldValue(DocumentEnums::ReadField,
                                    !documents[i]->fieldValue<bool>(DocumentEnums::ReadField));
    // These documents are known already, so the second count has to replace what was noted for
    // each and not add to it.
    batchedRoot.adjustCount(documents);
    for (const Document::Pointer &document : documents) {
        singleRoot.adjustCount(document);
        single.adjustCount(document);
    }
    QCOMPARE(batched.count(), single.count());
    QCOMPARE(batched.unreadCount(), single.unreadCount());
    QCOMPARE(batchedRoot.unreadCount(), singleRoot.unreadCount());
}

// Batches nest. Two are opened, so the first end leaves one open and the counts stay as they were;
// the second end does the counting.
void FilterTest::openBatchCollectsObserverCalls()
{
    AllTestFilter root(QStringLiteral("root"));
    FavouriteTestFilter favourites(QStringLiteral("favourites"), &root);
    QList<Document::Pointer> documents;
    for (int i = 0; i < 10; ++i) {
        documents << filterTestDocument(false, false);
        documents.last()->addObserver(&root);
    }
    root.adjustCount(documents);

    QSignalSpy changes(&favourites, &Filter::countChanged);
    root.beginCountBatch();
    root.beginCountBatch();
    for (const Document::Pointer &document : documents) {
        // Each document changes twice during the batch. What counts is its state at the end, a
        // favourite that has been read, so the child goes straight from 0 to 10 with no unread
        // ones and gives one signal.
        document->setFieldValue(DocumentEnums::FavouriteField, true);
        document->setFieldValue(DocumentEnums::ReadField, true);
    }
    root.endCountBatch();
    QCOMPARE(favourites.count(), 0);
    QCOMPARE(changes.count(), 0);
    root.endCountBatch();
    QCOMPARE(favourites.count(), 10);
    QCOMPARE(favourites.unreadCount(), 0);
    QCOMPARE(root.unreadCount(), 0);
    QCOMPARE(changes.count(), 1);

    // Closed: changes count at once again.
    documents.first()->setFieldValue(DocumentEnums::FavouriteField, false);
    QCOMPARE(favourites.count(), 9);
}

void FilterTest::batchAsksAboutEachDocumentOnce_data()
{
    QTest::addColumn<bool>("countedBefore");
    QTest::addColumn<int>("rounds");
    QTest::newRow("first count, each once") << false << 1;
    QTest::newRow("first count, each again and again") << false << 7;
    QTest::newRow("recount, each once") << true << 1;
    QTest::newRow("recount, each again and again") << true << 7;
}

// However often a document comes during a batch, the batch's end asks
// about it once, the documents in the order they first came.
void FilterTest::batchAsksAboutEachDocumentOnce()
{
    QFETCH(bool, countedBefore);
    QFETCH(int, rounds);
    AskedTestFilter root(QStringLiteral("root"));
    FavouriteTestFilter favourites(QStringLiteral("favourites"), &root);
    QList<Document::Pointer> documents;
    for (int i = 0; i < 40; ++i)
        documents << filterTestDocument(i % 2 == 0, false);
    if (countedBefore) {
        // Ten of the forty are known before the batch, so it meets known and new documents side by
        // side. The note of what was asked is then emptied, so that it holds the batch's questions
        // alone.
        root.adjustCount(documents.mid(0, 10));
        root.asked.clear();
    }

    root.beginCountBatch();
    // Each round in another order, from another start: the first round's
    // order is the one asked in.
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < documents.size(); ++i) {
            // Round 0 goes upwards from 0. Later rounds go backwards from a shifted start: round 1
            // visits 0, 39, 38 and so on, round 2 visits 1, 0, 39. An order taken from a
            // document's last appearance would therefore fail.
            const int at = round == 0 ? i : (documents.size() - 1 - i + round) % documents.size();
            root.adjustCount(QList<Document::Pointer> {documents.at(at)});
        }
        // Documents 5 to 24 come once more as a list, so even the cases with one round hold
        // repeats, and single and list calls mix in one batch.
        if (round == 0)
            root.adjustCount(documents.mid(5, 20));
    }
    // While the batch is open, documents are only collected; accepts() has not been called yet.
    QVERIFY(root.asked.isEmpty());
    root.endCountBatch();

    QList<const Document *> expected;
    for (const Document::Pointer &document : qAsConst(documents))
        expected.append(document.data());
    QCOMPARE(root.asked, expected);
    // The root ends at 40 in each case: the ten documents counted beforehand must not be added a
    // second time. Half of the forty are favourites.
    QCOMPARE(root.count(), 40);
    QCOMPARE(favourites.count(), 20);
}

CORVANTA_TEST_CLASS(FilterTest)
#include "tst_Filter.moc"
