/*
 * Runs folders through naming, moving, filing and counting, and checks the results through getters
 * and signal spies. Most tests hang a small tree of folders below a plain root filter, while some
 * use folders with no parent at all. The test owns each folder, and a parent is declared before
 * its children so that the children go first at the end of the test. Folder membership lives on
 * the document, while counts reach the folders through the root. A test of counts therefore makes
 * the root observe its documents or hands it the batch directly.
 */
#include "common/TestRegistry.h"

#include "common/RecordingDocumentObserver.h"
#include "data/Document.h"
#include "data/Folder.h"
#include "data/TemplateFilter.h"

#include <QtTest>

#include <memory>

namespace {

// The node above top-level folders; it observes the documents as a group
// does and passes every change down the tree.
class FolderTestLibrary : public Filter
{
public:
    FolderTestLibrary()
        : Filter(QStringLiteral("library"), nullptr)
    {
        // Paths start with this label and not with the name given to the base class: a folder A
        // below this node has the path "/My Library/A/".
        setLabel(QStringLiteral("My Library"));
    }

    // Takes every document, so what a test finds in a folder depends on that folder's own
    // membership.
    bool accepts(const Document::Pointer &) const override { return true; }
};

// Counts how often its documents are tested, to show which folders a
// batched re-count visits.
class AcceptCountingFolder : public Folder
{
public:
    AcceptCountingFolder(const QString &name, Filter *parentFilter)
        : Folder(name, parentFilter, nullptr, nullptr, false)
    { }

    bool accepts(const Document::Pointer &document) const override
    {
        // Counted before the base class decides, so a document that is turned down counts as a
        // visit too.
        ++m_acceptsCalls;
        return Folder::accepts(document);
    }

    // Mutable because accepts() is const. It is not reset anywhere, so a test reads the total of
    // calls since the folder was built.
    mutable int m_acceptsCalls = 0;
};

// The caller owns the folder although the parent lists it as a child: destroying a parent leaves
// its children alive without one, and a destroyed child takes itself off its parent's lists. The
// result has to be kept, since a dropped one leaves the tree at once.
std::unique_ptr<Folder> makeTestFolder(const QString &name, Filter *parent)
{
    return std::make_unique<Folder>(name, parent, nullptr, nullptr, false);
}

} // namespace

class FolderTest : public QObject
{
    Q_OBJECT

private slots:
    void pathAndDisplay();
    void uniqueName_data();
    void uniqueName();
    void longNamesAndSuffixes();
    void setNameAndRename();
    void moveUnderOwnDescendantIsRefused();
    void moveKeepsBothTreesInStep();
    void moveMakesTheNameUnique();
    void removalTakesTheFolderOutOfBothTrees();
    void destroyedFolderLeavesTheTree();
    void documentsShowInAncestors();
    void acceptAnnouncesNewDocumentsOnly();
    void publicFolderClearsTheHideField();
    void addDocumentOfAMemberAnnouncesOnce();
    void quietFilingEndsAsFilingOneByOne();
    void removeFromFolderReachesDescendants();
    void countsFollowFolderChanges();
    void acceptCountsOncePerBatch();
    void batchVisitsOnlyConcernedFolders();
    void permissionsWithoutGroup();
    void templateSkipsFolderNames();
};

// A folder has two names to show: the display role drops the "Zotero - " prefix, and the edit role
// keeps the stored name whole. The path follows the display form.
void FolderTest::pathAndDisplay()
{
    FolderTestLibrary library;
    const auto folder = makeTestFolder(QStringLiteral("A"), &library);
    QCOMPARE(folder->path(), QStringLiteral("/My Library/A/"));
    QCOMPARE(folder->objectName(), QStringLiteral("Folder:A"));

    const auto imported = makeTestFolder(QStringLiteral("Zotero - Papers"), &library);
    QCOMPARE(imported->data(Qt::DisplayRole).toString(), QStringLiteral("Papers"));
    QCOMPARE(imported->data(Qt::EditRole).toString(), QStringLiteral("Zotero - Papers"));
    QCOMPARE(imported->path(), QStringLiteral("/My Library/Papers/"));
    QVERIFY(!imported->data(Qt::ToolTipRole).isValid());
}

// Each row gives the names already taken, the name asked for and the name that must come out. A
// free name is kept; a taken one gets " (1)", or has the number it ends in raised until nothing
// clashes.
void FolderTest::uniqueName_data()
{
    QTest::addColumn<QStringList>("siblings");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unique");
    QTest::newRow("free") << QStringList {"Other"} << "Reading"
                          << "Reading";
    QTest::newRow("taken") << QStringList {"Reading"} << "Reading"
                           << "Reading (1)";
    // "Reading" is taken and so is "Reading (1)", so the search goes on to 2 and does not stop
    // after one step.
    QTest::newRow("twice") << QStringList {"Reading", "Reading (1)"} << "Reading"
                           << "Reading (2)";
    // The comparison ignores case, so "TOPIC" clashes with "Topic" and "TOPIC (1)" with "topic
    // (1)". The result keeps the case that was asked for.
    QTest::newRow("ignoring case") << QStringList {"Topic", "topic (1)"} << "TOPIC"
                                   << "TOPIC (2)";
    // The suffix is read as the number 7 and written back without padding, which gives 8 and not
    // 08.
    QTest::newRow("leading zero") << QStringList {"Archive (07)"} << "Archive (07)"
                                  << "Archive (8)";
    // A number in parentheses counts as a suffix without a space before it as well, and the
    // missing space is kept.
    QTest::newRow("no space") << QStringList {"Chapter(4)"} << "Chapter(4)"
                              << "Chapter(5)";
    // Text in parentheses is part of the name, so a new suffix is added after it.
    QTest::newRow("words in parentheses") << QStringList {"Notes (old)"} << "Notes (old)"
                                          << "Notes (old) (1)";
    // 99999999999 is beyond the largest 32-bit int, 2147483647. It is treated like text and gets a
    // suffix of its own, so no overflowed number turns up in the name.
    QTest::newRow("number too large") << QStringList {"Big (99999999999)"} << "Big (99999999999)"
                                      << "Big (99999999999) (1)";
}

void FolderTest::uniqueName()
{
    QFETCH(QStringList, siblings);
    QFETCH(QString, name);
    QFETCH(QString, unique);
    // The list below holds bare pointers, so this vector keeps the siblings alive until the
    // comparison is done.
    std::vector<std::unique_ptr<Folder>> owned;
    QList<Folder *> folders;
    for (const QString &siblingName : siblings) {
        owned.push_back(makeTestFolder(siblingName, nullptr));
        folders << owned.back().get();
    }
    Folder folder(nullptr, nullptr, false);
    // The folder being named is in the list as well, as it would be among its parent's children.
    // The siblings are passed in because a folder without a parent has none to look up.
    folders << &folder;
    QCOMPARE(uniqueNameAmongstSiblings(&folder, name, folders), unique);
}

void FolderTest::longNamesAndSuffixes()
{
    const QString longName(255, QLatin1Char('x'));
    Folder parent(nullptr, nullptr, false);
    const auto first = makeTestFolder(longName, &parent);
    const auto second = makeTestFolder(QStringLiteral("other"), &parent);

    // Both folders share a parent, so the name clashes with the first one. This call does not
    // shorten: 255 characters plus the four of " (1)" make 259.
    second->setUniqueName(longName);
    QCOMPARE(second->name(), longName + QStringLiteral(" (1)"));

    // Resolved on a move, the name stays within 255 characters and unique:
    // a plain cut of "x... (1)" would bring the clash back.
    Folder elsewhere(nullptr, nullptr, false);
    const auto third = makeTestFolder(longName, &elsewhere);
    // The siblings hold the 255-character name and the same name with " (1)". Making room for a
    // four-character suffix cuts the moving name to 255 - 4 = 251 characters, and at that length
    // it is already unique, so no suffix follows.
    QVERIFY(third->setParentFolder(&parent));
    QCOMPARE(third->name(), QString(251, QLatin1Char('x')));
    const auto fourth
            = makeTestFolder(QString(251, QLatin1Char('x')) + QStringLiteral("y"), &elsewhere);
    fourth->setName(QString(251, QLatin1Char('x')));
    // Now the 251-character name is taken by the third folder. Adding " (1)" gives exactly 255
    // characters, so nothing has to be cut.
    QVERIFY(fourth->setParentFolder(&parent));
    QCOMPARE(fourth->name(), QString(251, QLatin1Char('x')) + QStringLiteral(" (1)"));

    // A folder is never compared with itself.
    Folder lonely(nullptr, nullptr, false);
    const auto only = makeTestFolder(QStringLiteral("A"), &lonely);
    only->setUniqueName(QStringLiteral("A"));
    QCOMPARE(only->name(), QStringLiteral("A"));
}

void FolderTest::setNameAndRename()
{
    Folder folder(nullptr, nullptr, false);
    // Both signals write to one list, which shows their order as well as their number: dataChanged
    // comes before renamed.
    QStringList order;
    connect(&folder, &Filter::dataChanged, this, [&] { order << "data"; });
    connect(&folder, &Folder::renamed, this, [&](const QString &name) { order << name; });

    folder.setName(QString(300, QLatin1Char('y')));
    QCOMPARE(folder.name().size(), 255);
    // The signal carries the shortened name that was stored, not the 300 characters passed in.
    QCOMPARE(order, QStringList({"data", QString(255, QLatin1Char('y'))}));
    // Shortened to 255 characters, this equals the current name, so the call changes nothing and
    // stays silent.
    folder.setName(QString(300, QLatin1Char('y')));
    QCOMPARE(order.size(), 2);

    // An empty name is refused and the old one stays.
    QVERIFY(!folder.rename(QString()));
    QCOMPARE(folder.name().size(), 255);
    QVERIFY(folder.rename(QStringLiteral("New")));
    QCOMPARE(folder.name(), QStringLiteral("New"));
}

void FolderTest::moveUnderOwnDescendantIsRefused()
{
    FolderTestLibrary library;
    const auto top = makeTestFolder(QStringLiteral("top"), &library);
    const auto middle = makeTestFolder(QStringLiteral("middle"), top.get());
    const auto bottom = makeTestFolder(QStringLiteral("bottom"), middle.get());

    QSignalSpy parentChanges(top.get(), &Folder::parentChanged);
    // The bottom folder would be the new parent, so it is the one that would announce a child if
    // the refusal came too late.
    QSignalSpy childChanges(bottom.get(), &Folder::childAdded);
    // Accepting this would close a loop, top to middle to bottom and back to top, and cut all
    // three off from the library.
    QVERIFY(!top->setParentFolder(bottom.get()));
    QVERIFY(!top->setParentFolder(top.get()));
    QVERIFY(!top->addChild(nullptr));
    QCOMPARE(parentChanges.count(), 0);
    QCOMPARE(childChanges.count(), 0);
    QCOMPARE(top->parentFilter(), &library);

    // Moving to the current parent succeeds and announces nothing.
    QSignalSpy middleChanges(middle.get(), &Folder::parentChanged);
    QVERIFY(middle->setParentFolder(top.get()));
    QCOMPARE(middleChanges.count(), 0);
}

void FolderTest::moveKeepsBothTreesInStep()
{
    FolderTestLibrary library;
    const auto first = makeTestFolder(QStringLiteral("first"), &library);
    const auto second = makeTestFolder(QStringLiteral("second"), &library);
    const auto child = makeTestFolder(QStringLiteral("child"), first.get());
    QCOMPARE(child->parentFolder(), first.get());
    QCOMPARE(first->childFolders(), QList<Folder *> {child.get()});

    // One spy each for the parent that is left, the parent that is joined and the folder that
    // moves. Each must fire once, although the folder changes place in two trees.
    QSignalSpy removed(first.get(), &Folder::childRemoved);
    QSignalSpy added(second.get(), &Folder::childAdded);
    QSignalSpy moved(child.get(), &Folder::parentChanged);
    // The child is still below the first folder here: addChild() takes it away from its old parent
    // itself.
    QVERIFY(second->addChild(child.get()));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(added.count(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(child->parentFolder(), second.get());
    QCOMPARE(child->parentFilter(), second.get());
    QVERIFY(first->childFolders().isEmpty());
    QVERIFY(first->childFilters().isEmpty());
    QCOMPARE(second->childFilters(), QList<Filter *> {child.get()});
    QCOMPARE(child->path(), QStringLiteral("/My Library/second/child/"));

    // The filter tree moves the folder tree along.
    child->setParentFilter(first.get());
    QCOMPARE(child->parentFolder(), first.get());
    QVERIFY(second->childFolders().isEmpty());

    // Takes the folder out of both trees without deleting it; the test still owns it and reads it
    // afterwards.
    first->removeChild(child.get());
    QVERIFY(!child->parentFolder());
    QVERIFY(!child->parentFilter());
}

void FolderTest::moveMakesTheNameUnique()
{
    FolderTestLibrary library;
    const auto target = makeTestFolder(QStringLiteral("target"), &library);
    const auto present = makeTestFolder(QStringLiteral("Notes"), target.get());
    const auto moving = makeTestFolder(QStringLiteral("notes"), &library);
    // "notes" and "Notes" count as the same name, so the folder that arrives is renamed and the
    // one already there keeps its name.
    QVERIFY(moving->setParentFolder(target.get()));
    QCOMPARE(moving->name(), QStringLiteral("notes (1)"));
    // A folder is not listed among its own siblings.
    QCOMPARE(moving->siblings(), QList<Folder *> {present.get()});

    // Under a plain node the name is kept as it is.
    const auto again = makeTestFolder(QStringLiteral("target"), &library);
    QCOMPARE(again->name(), QStringLiteral("target"));
}

void FolderTest::removalTakesTheFolderOutOfBothTrees()
{
    FolderTestLibrary library;
    const auto parent = makeTestFolder(QStringLiteral("parent"), &library);
    const auto child = makeTestFolder(QStringLiteral("child"), parent.get());
    // Detaches the folder but leaves the object alive, since the test's pointer is read below and
    // frees it at the end.
    child->remove();
    QVERIFY(parent->childFolders().isEmpty());
    QVERIFY(parent->childFilters().isEmpty());
    QVERIFY(!child->parentFolder());
}

void FolderTest::destroyedFolderLeavesTheTree()
{
    FolderTestLibrary library;
    const auto parent = makeTestFolder(QStringLiteral("parent"), &library);
    auto child = makeTestFolder(QStringLiteral("child"), parent.get());
    const auto grandChild = makeTestFolder(QStringLiteral("grand child"), child.get());
    const Document::Pointer document = Document::create();
    // With the library observing, later changes to the document travel down the tree and would run
    // into a pointer to the deleted folder if one were left there.
    document->addObserver(&library);
    document->addToFolder(child.get());
    child.reset();
    // The document no longer hands out the deleted folder, and later
    // changes and re-counts do not reach it.
    QVERIFY(document->folders().isEmpty());
    QVERIFY(document->setFieldValue(DocumentEnums::ReadField, true));
    document->addToFolder(parent.get());
    QCOMPARE(document->folders(), QList<Folder *> {parent.get()});
    QVERIFY(parent->childFolders().isEmpty());
    QVERIFY(parent->childFilters().isEmpty());
    // The grandchild outlives its parent, so its links upwards must be cleared and not left
    // pointing at freed memory.
    QVERIFY(!grandChild->parentFolder());
    QVERIFY(!grandChild->parentFilter());
}

void FolderTest::documentsShowInAncestors()
{
    FolderTestLibrary library;
    const auto top = makeTestFolder(QStringLiteral("top"), &library);
    const auto sub = makeTestFolder(QStringLiteral("sub"), top.get());
    const auto other = makeTestFolder(QStringLiteral("other"), &library);
    const Document::Pointer document = Document::create();

    // Files the document in the subfolder alone. The folder above accepts it because its
    // descendant holds it, not because it is filed there too.
    sub->accept({document});
    QCOMPARE(document->folders(), QList<Folder *> {sub.get()});
    QVERIFY(sub->accepts(document));
    QVERIFY(top->accepts(document));
    QVERIFY(!other->accepts(document));

    QSignalSpy removed(top.get(), &Filter::documentsRemoved);
    // The document was not filed in this folder directly. Leaving it takes the document out of the
    // subfolder, and the upper folder still announces the removal once.
    top->stopAccepting({document});
    QVERIFY(document->folders().isEmpty());
    QVERIFY(!top->accepts(document));
    QCOMPARE(removed.count(), 1);
}

void FolderTest::acceptAnnouncesNewDocumentsOnly()
{
    Folder folder(nullptr, nullptr, false);
    const Document::Pointer member = Document::create();
    const Document::Pointer newcomer = Document::create();
    member->addToFolder(&folder);

    // Set up after the member is filed, so the member's own arrival is not in the count.
    QSignalSpy added(&folder, &Filter::documentsAdded);
    folder.accept({member, newcomer});
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().value<QList<Document::Pointer>>(),
             QList<Document::Pointer> {newcomer});
    QCOMPARE(newcomer->folders(), QList<Folder *> {&folder});
}

void FolderTest::publicFolderClearsTheHideField()
{
    Folder folder(nullptr, nullptr, false);
    folder.setAccessType(SyncedFilter::PublicAccess);
    const Document::Pointer member = Document::create();
    member->addToFolder(&folder);
    // Set once the document is already in the folder, so joining cannot be what clears it. The
    // accept() below has to clear the field for existing members as well as for newcomers.
    member->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, true);
    folder.accept({member});
    QVERIFY(!member->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField));
}

void FolderTest::addDocumentOfAMemberAnnouncesOnce()
{
    Folder folder(nullptr, nullptr, false);
    const Document::Pointer document = Document::create();
    QSignalSpy added(&folder, &Filter::documentsAdded);
    folder.addDocument(document);
    QCOMPARE(added.count(), 1);
    QCOMPARE(document->folders(), QList<Folder *> {&folder});
    added.clear();
    // Adding a member again is announced once more but files it no second time. This differs from
    // accept(), which leaves members out of its announcement.
    folder.addDocument(document);
    QCOMPARE(added.count(), 1);

    QSignalSpy removed(&folder, &Filter::documentsRemoved);
    folder.removeDocument(document);
    QCOMPARE(removed.count(), 1);
    QVERIFY(document->folders().isEmpty());
}

// A loading store files its records quietly and tells each folder once:
// the records, the folder and the observers end as addToFolder leaves them,
// with one announcement instead of one per record.
void FolderTest::quietFilingEndsAsFilingOneByOne()
{
    Folder oneByOne(nullptr, nullptr, false);
    Folder quiet(nullptr, nullptr, false);
    QList<Document::Pointer> filedOneByOne;
    QList<Document::Pointer> filedQuietly;
    RecordingDocumentObserver oneByOneObserver;
    RecordingDocumentObserver quietObserver;
    for (Folder *folder : {&oneByOne, &quiet}) {
        folder->setAccessType(SyncedFilter::PublicAccess);
        // One loop fills both lists, so the two sets of documents differ only in the way they are
        // filed later.
        QList<Document::Pointer> &documents = folder == &quiet ? filedQuietly : filedOneByOne;
        // The marked document comes first in each list; the check made before the folder is told
        // relies on that.
        for (bool hidden : {true, false}) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, hidden);
            document->addObserver(folder == &quiet ? &quietObserver : &oneByOneObserver);
            documents.append(document);
        }
    }
    QSignalSpy addedOneByOne(&oneByOne, &Filter::documentsAdded);
    QSignalSpy addedQuietly(&quiet, &Filter::documentsAdded);

    for (const Document::Pointer &document : qAsConst(filedOneByOne))
        document->addToFolder(&oneByOne);
    for (const Document::Pointer &document : qAsConst(filedQuietly)) {
        // Returns true only when the document is newly filed: a repeated call and a null folder
        // both give false.
        QVERIFY(document->addToFolderQuietly(&quiet));
        QVERIFY(!document->addToFolderQuietly(&quiet));
        QVERIFY(!document->addToFolderQuietly(nullptr));
    }
    // The folder has not been told yet: the mark is still there.
    QCOMPARE(addedQuietly.count(), 0);
    QVERIFY(filedQuietly.first()->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField));
    // Tells the folder about documents that already name it. This clears the marks and sends the
    // single announcement.
    quiet.addLoadedDocuments(filedQuietly);

    QCOMPARE(addedOneByOne.count(), 2);
    QCOMPARE(addedQuietly.count(), 1);
    // The one announcement carries both documents, in the order they were passed.
    QCOMPARE(addedQuietly.first().first().value<QList<Document::Pointer>>(), filedQuietly);
    for (int i = 0; i < filedQuietly.size(); ++i) {
        QCOMPARE(filedQuietly.at(i)->folders(), QList<Folder *> {&quiet});
        QCOMPARE(filedOneByOne.at(i)->folders(), QList<Folder *> {&oneByOne});
        // A public folder clears the mark of every record it takes in.
        QVERIFY(!filedQuietly.at(i)->fieldValue<bool>(
                DocumentEnums::HideFromCorvantaWebIndexField));
        QVERIFY(!filedOneByOne.at(i)->fieldValue<bool>(
                DocumentEnums::HideFromCorvantaWebIndexField));
        QVERIFY(quiet.accepts(filedQuietly.at(i)));
    }
    // The same calls; the folder's change of the mark comes last here.
    QStringList quietEvents = quietObserver.events();
    QStringList oneByOneEvents = oneByOneObserver.events();
    // Two logs that both lacked this call would still compare equal, so its number is checked
    // first: one for each document.
    QCOMPARE(quietEvents.count(QStringLiteral("addedToFolder")), 2);
    // Sorting drops the order but keeps repeats, so a missing or doubled call still shows as a
    // difference.
    quietEvents.sort();
    oneByOneEvents.sort();
    QCOMPARE(quietEvents, oneByOneEvents);
}

void FolderTest::removeFromFolderReachesDescendants()
{
    FolderTestLibrary library;
    const auto top = makeTestFolder(QStringLiteral("top"), &library);
    const auto sub = makeTestFolder(QStringLiteral("sub"), top.get());
    const Document::Pointer document = Document::create();
    RecordingDocumentObserver observer;
    document->addObserver(&observer);

    document->addToFolder(sub.get());
    // Filing a document where it already is does nothing: the log at the end holds a single
    // "addedToFolder".
    document->addToFolder(sub.get());
    QCOMPARE(document->folders(), QList<Folder *> {sub.get()});
    // Names the upper folder although the document is in the lower one; removal covers everything
    // below the folder it is given.
    document->removeFromFolder(top.get());
    QVERIFY(document->folders().isEmpty());
    document->removeObserver(&observer);
    // "removed" comes from taking the observer off the document, so the log is complete only after
    // that call.
    QCOMPARE(observer.events(), QStringList({"addedToFolder", "removedFromFolder", "removed"}));
}

void FolderTest::countsFollowFolderChanges()
{
    FolderTestLibrary library;
    const auto top = makeTestFolder(QStringLiteral("top"), &library);
    const auto sub = makeTestFolder(QStringLiteral("sub"), top.get());
    const Document::Pointer document = Document::create();
    // Counts follow a document only while the library observes it: the document tells the library,
    // and the library passes the change down to both folders.
    document->addObserver(&library);

    document->addToFolder(sub.get());
    QCOMPARE(sub->count(), 1);
    QCOMPARE(top->count(), 1);
    QCOMPARE(top->unreadCount(), 1);
    // Reading the document moves the unread count from 1 to 0 and leaves the total at 1, since it
    // stays in the folder.
    document->setFieldValue(DocumentEnums::ReadField, true);
    QCOMPARE(top->count(), 1);
    QCOMPARE(top->unreadCount(), 0);
    document->removeFromFolder(sub.get());
    QCOMPARE(sub->count(), 0);
    QCOMPARE(top->count(), 0);
}

void FolderTest::acceptCountsOncePerBatch()
{
    FolderTestLibrary library;
    const auto top = makeTestFolder(QStringLiteral("top"), &library);
    const auto sub = makeTestFolder(QStringLiteral("sub"), top.get());
    const auto other = makeTestFolder(QStringLiteral("other"), &library);
    QList<Document::Pointer> documents;
    for (int i = 0; i < 50; ++i) {
        documents << Document::create();
        // Documents with an even index are read, which leaves 25 of the 50 unread.
        documents.last()->setFieldValue(DocumentEnums::ReadField, i % 2 == 0);
        documents.last()->addObserver(&library);
    }
    // Files the first ten in a second folder before the spies exist. They will be in both folders,
    // so the checks can show that the other folder is left alone.
    other->accept(documents.mid(0, 10));

    QSignalSpy subChanges(sub.get(), &Filter::countChanged);
    QSignalSpy topChanges(top.get(), &Filter::countChanged);
    QSignalSpy otherChanges(other.get(), &Filter::countChanged);
    // Fifty documents arrive in one call, and both the folder and the one above it announce a
    // single new count.
    sub->accept(documents);
    QCOMPARE(subChanges.count(), 1);
    QCOMPARE(topChanges.count(), 1);
    QCOMPARE(otherChanges.count(), 0);
    QCOMPARE(sub->count(), 50);
    QCOMPARE(top->count(), 50);
    QCOMPARE(top->unreadCount(), 25);
    QCOMPARE(other->count(), 10);

    // Leaving in a batch: the folders the documents left are counted too.
    top->stopAccepting(documents.mid(0, 20));
    QCOMPARE(subChanges.count(), 2);
    QCOMPARE(topChanges.count(), 2);
    QCOMPARE(sub->count(), 30);
    QCOMPARE(top->count(), 30);
    QCOMPARE(top->unreadCount(), 15);
    QCOMPARE(other->count(), 10);
}

void FolderTest::batchVisitsOnlyConcernedFolders()
{
    FolderTestLibrary library;
    AcceptCountingFolder top(QStringLiteral("top"), &library);
    AcceptCountingFolder sub(QStringLiteral("sub"), &top);
    // Held by pointer because a QObject can be neither copied nor moved into a vector.
    std::vector<std::unique_ptr<AcceptCountingFolder>> others;
    for (int i = 0; i < 10; ++i)
        others.push_back(std::make_unique<AcceptCountingFolder>(QStringLiteral("other %1").arg(i),
                                                                &library));
    QList<Document::Pointer> documents;
    for (int i = 0; i < 100; ++i) {
        documents << Document::create();
        // The library does not observe these documents, so the counting is left to the one call on
        // the whole batch below.
        documents.last()->addToFolder(&sub);
    }

    library.adjustCount(documents);
    QCOMPARE(sub.count(), 100);
    QCOMPARE(top.count(), 100);
    // The number covers all calls so far: filing, the batch and reading the count together test
    // each document once in this folder. A second pass over the batch would give 200.
    QCOMPARE(sub.m_acceptsCalls, 100);
    QCOMPARE(top.m_acceptsCalls, 100);
    for (const auto &other : others)
        QCOMPARE(other->m_acceptsCalls, 0);
}

void FolderTest::permissionsWithoutGroup()
{
    // Without a group to set limits, every permission is granted.
    Folder folder(nullptr, nullptr, false);
    QVERIFY(!folder.isReadOnly());
    QVERIFY(folder.canRename());
    QVERIFY(folder.canRemove());
    QVERIFY(folder.canAddChildFolder());
    QVERIFY(folder.canAddDocuments());
    QCOMPARE(folder.documentRemovalType(), 1);
    QVERIFY(folder.siblings().isEmpty());
    // A null filter is allowed and gives an empty list.
    QVERIFY(childFoldersOfFilter(nullptr).isEmpty());
}

void FolderTest::templateSkipsFolderNames()
{
    FolderTestLibrary library;
    TemplateFilter entry(QStringLiteral("Create Folder..."), &library);
    entry.setDefaultName(QStringLiteral("Untitled Folder"));
    QCOMPARE(entry.data(Qt::EditRole).toString(), QStringLiteral("Untitled Folder"));
    // The folders are kept in variables because a temporary would leave the library again before
    // the name is read.
    const auto first = makeTestFolder(QStringLiteral("Untitled Folder"), &library);
    const auto second = makeTestFolder(QStringLiteral("Untitled Folder 2"), &library);
    // The name is worked out anew on each request: "Untitled Folder" and "Untitled Folder 2" are
    // taken now, so 3 is next. These numbers follow a space, unlike the parentheses used for
    // folders that clash.
    QCOMPARE(entry.data(Qt::EditRole).toString(), QStringLiteral("Untitled Folder 3"));
}

CORVANTA_TEST_CLASS(FolderTest)
#include "tst_Folder.moc"
