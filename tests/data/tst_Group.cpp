/*
 * Runs Qt Test cases over Group and what it works with: documents, folders, child filters and the
 * deduplication filter. Each case builds its own Group on the stack, so no group state passes from
 * one case to the next. The usual path is to attach signal spies, make one call on the group, a
 * folder or a document, and then check both the emissions and the state that is left. initTestCase
 * has to come first, because it prepares Document and registers the folder list type that spied
 * arguments are read back through. Slots ending in _data fill the table for the slot of the same
 * name without that ending.
 */
#include "common/TestRegistry.h"

#include "common/LogCapture.h"
#include "data/DeduplicationFilter.h"
#include "data/Document.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "libCorvanta/Uuid.h"
#include "remote/RemoteGroup.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A side-bar node above a group, as the collections tree has.
class GroupTestParentNode : public Filter
{
public:
    GroupTestParentNode()
        : Filter(QStringLiteral("parent"), nullptr)
    {}
    // Answers true whatever the document, so no count in a test can depend on filtering done by
    // this node.
    bool accepts(const Document::Pointer &) const override { return true; }
};

// Returns new, distinct documents in the order they were made. Tests compare this list directly
// with signal arguments, so the order matters; a count of 0 gives an empty list.
QList<Document::Pointer> groupTestDocuments(int count)
{
    QList<Document::Pointer> documents;
    for (int i = 0; i < count; ++i)
        documents.append(Document::create());
    return documents;
}

// Reads the first argument of one recorded emission, so the emission must have at least one. If
// the stored type were not a folder list, value() would return an empty list and the caller's
// comparison would fail.
QList<Folder *> foldersOfSignal(const QList<QVariant> &arguments)
{
    return arguments.at(0).value<QList<Folder *>>();
}

} // namespace

// Qt Test runs the private slots by name. The class has no data members, so whatever a case needs
// is made inside it.
class GroupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // The name is spelled without a space before the star, which is the normalized form Qt
        // uses for signal parameters. QSignalSpy needs the type to be known to record the
        // arguments of foldersAdded and foldersRemoved.
        qRegisterMetaType<QList<Folder *>>("QList<Folder*>");
    }

    void newGroupHasFreshIdentity()
    {
        Group a(QStringLiteral("A"), nullptr, nullptr, false);
        Group b(QStringLiteral("B"), nullptr, nullptr, false);
        QVERIFY(a.uuid() != b.uuid());
        QVERIFY(!a.globalId().isNull());
        // The global id is the parsed form of the uuid text, so the two stand for the same
        // identity and must not drift apart.
        QCOMPARE(a.globalId(), Corvanta::Uuid::fromString(a.uuid()));
        QCOMPARE(a.remoteUuid(), RemoteGroup::UnsetGroupUuid);
        QVERIFY(!a.hasValidRemoteUuid());
        // A short text is enough here: validity means that the value is no longer the unset
        // marker, not that it has the full shape of a uuid.
        a.setRemoteUuid(QStringLiteral("7c1d"));
        QVERIFY(a.hasValidRemoteUuid());
        // A new group comes with one view already in place, so code that takes the first view
        // needs no setup step before it.
        QCOMPARE(a.views().size(), 1);
        QCOMPARE(a.views().first().m_title, QStringLiteral("Documents"));
        QCOMPARE(a.views().first().m_detailViews.size(), 2);
    }

    void addingTakesEachDocumentOnce()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const QList<Document::Pointer> documents = groupTestDocuments(2);
        QSignalSpy added(&group, &Group::documentsAdded);
        QSignalSpy loaded(&group, &Group::documentsLoaded);

        // Three entries but two distinct documents. The repeat is dropped before the signal goes
        // out, so the one emission carries documents 0 and 1 in order of first appearance.
        group.addDocuments({documents[0], documents[1], documents[0]});
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().at(0).value<QList<Document::Pointer>>(), documents);
        // Neither document pointed to this group beforehand, so both count as added and none as
        // loaded.
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(group.count(), 2);
        // Adding also sets the document's link back to its group; removal and the read-only check
        // of a document depend on that link.
        QCOMPARE(documents[0]->group(), &group);

        // Already held: nothing is announced again.
        group.addDocument(documents[1]);
        QCOMPARE(added.count(), 1);
        QCOMPARE(group.count(), 2);
    }

    void documentsItOwnsAlreadyAreLoaded()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const QList<Document::Pointer> documents = groupTestDocuments(2);
        // Only the document's own link is set here; the group has not been handed the document
        // yet. That link is what later tells a loaded document from an added one.
        documents[0]->setGroup(&group);
        QSignalSpy added(&group, &Group::documentsAdded);
        QSignalSpy loaded(&group, &Group::documentsLoaded);

        // One call is split into two announcements: document 0, already linked to this group, goes
        // to documentsLoaded, and document 1 goes to documentsAdded. Both are held afterwards,
        // hence the count of 2.
        group.addDocuments(documents);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().at(0).value<QList<Document::Pointer>>(),
                 QList<Document::Pointer> {documents[0]});
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().at(0).value<QList<Document::Pointer>>(),
                 QList<Document::Pointer> {documents[1]});
        QVERIFY(group.accepts(documents[0]));
        QCOMPARE(group.count(), 2);
    }

    // The two flags are independent, and the four rows cover each combination of them.
    void firstCountTakesTheDocumentsItAccepts_data()
    {
        QTest::addColumn<bool>("oneInTheTrash");
        QTest::addColumn<bool>("withRepeats");
        QTest::newRow("all of them") << false << false;
        QTest::newRow("all of them, given with repeats") << false << true;
        QTest::newRow("one in the trash") << true << false;
        QTest::newRow("one in the trash, given with repeats") << true << true;
    }

    // The documents a group's first count takes, nothing read yet: those
    // not in the trash, each once; what changes later changes the count
    // alone, not what the group holds.
    void firstCountTakesTheDocumentsItAccepts()
    {
        QFETCH(bool, oneInTheTrash);
        QFETCH(bool, withRepeats);
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const QList<Document::Pointer> documents = groupTestDocuments(4);
        // Marked before the group sees it, so the document is left out of the accepted ones from
        // the very first count. Index 2 is used because the later steps change documents 0 and 1.
        if (oneInTheTrash)
            documents[2]->setFieldValue(DocumentEnums::DeletionPendingField, true);
        // With repeats the list has five entries, document 0 being first and last. The group must
        // still hold four.
        group.addDocuments(withRepeats ? documents + documents.mid(0, 1) : documents);
        const int accepted = oneInTheTrash ? 3 : 4;
        // count() is about what the group holds, so a document in the trash is included;
        // unreadCount() is about accepted documents only. With one in the trash this gives 4 and
        // 3.
        QCOMPARE(group.count(), 4);
        QCOMPARE(group.unreadCount(), accepted);

        // Starting from 3 accepted, reading document 0 gives 2 and trashing document 1 gives 1.
        // Starting from 4 the steps are 3 and 2. The two changes hit different documents, so
        // neither is subtracted twice.
        documents[0]->setFieldValue(DocumentEnums::ReadField, true);
        QCOMPARE(group.unreadCount(), accepted - 1);
        documents[1]->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QCOMPARE(group.unreadCount(), accepted - 2);
        QCOMPARE(group.count(), 4);
        QCOMPARE(group.documents().size(), 4);
        QVERIFY(group.documents().contains(documents[1]));
    }

    void stopAcceptingKeepsTheDocument()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        QCOMPARE(group.unreadCount(), 1);

        // To stop accepting is to move to the trash: the pending deletion field is set on the
        // document, which stays in the group but drops out of the unread count.
        group.stopAccepting({document});
        QCOMPARE(group.count(), 1);
        QVERIFY(!group.accepts(document));
        QVERIFY(document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(group.unreadCount(), 0);

        // The reverse step. The document is still held, so accept() only brings it back, and the
        // count stays at 1 instead of growing to 2.
        group.accept({document});
        QVERIFY(group.accepts(document));
        QCOMPARE(group.unreadCount(), 1);
        QCOMPARE(group.count(), 1);
    }

    void acceptAddsWhatItDoesNotHold()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const Document::Pointer document = Document::create();
        QSignalSpy added(&group, &Group::documentsAdded);
        // For a document the group does not hold, accept() also does the adding, so callers need
        // not call addDocument first.
        group.accept({document});
        QCOMPARE(added.count(), 1);
        QVERIFY(group.accepts(document));
    }

    void removingDocuments()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const QList<Document::Pointer> documents = groupTestDocuments(2);
        group.addDocuments(documents);
        QSignalSpy removed(&group, &Group::documentsRemoved);

        // An empty list must stay silent, so that listeners are not woken for a removal that took
        // nothing.
        group.removeDocuments({});
        QCOMPARE(removed.count(), 0);

        group.removeDocument(documents[0]);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(group.count(), 1);
        QVERIFY(!group.accepts(documents[0]));
        // The removed document was unread, so the unread count has to fall with it, from 2 to 1,
        // without a recount being asked for.
        QCOMPARE(group.unreadCount(), 1);

        // A removal asked of the document reaches the group through its observer.
        documents[1]->remove();
        QCOMPARE(group.count(), 0);
        QCOMPARE(group.unreadCount(), 0);
    }

    void setDocumentsReplacesThem()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const QList<Document::Pointer> documents = groupTestDocuments(3);
        group.addDocuments(documents.mid(0, 2));
        // Replaces instead of merging: two documents are held, one other is given, and the result
        // is 1, not 3.
        group.setDocuments(documents.mid(2));
        QCOMPARE(group.count(), 1);
        QVERIFY(group.accepts(documents[2]));
        QVERIFY(!group.accepts(documents[0]));
    }

    void removeFromParentGroupSortsByGroup()
    {
        Group first(QStringLiteral("A"), nullptr, nullptr, false);
        Group second(QStringLiteral("B"), nullptr, nullptr, false);
        const QList<Document::Pointer> documents = groupTestDocuments(3);
        first.addDocuments(documents.mid(0, 2));
        second.addDocument(documents[2]);
        QSignalSpy firstRemoved(&first, &Group::documentsRemoved);

        // The static call takes a mixed list and finds the group through each document. The extra
        // document has no group and must be passed over without upsetting the rest.
        Group::removeFromParentGroup(documents + QList<Document::Pointer> {Document::create()});
        QCOMPARE(first.count(), 0);
        QCOMPARE(second.count(), 0);
        // Two documents left the first group in one emission, so the list is gathered by group
        // before anything is removed.
        QCOMPARE(firstRemoved.count(), 1);
    }

    void destroyedGroupLetsItsDocumentsGo()
    {
        // Declared outside the inner scope so that the document outlives the group that holds it.
        const Document::Pointer document = Document::create();
        {
            Group group(QStringLiteral("G"), nullptr, nullptr, false);
            group.addDocument(document);
        }
        // The group's destruction has to clear this link, or the document would keep a pointer to
        // a dead object.
        QCOMPARE(document->group(), nullptr);
        // A field change is reported to observers. The write would reach a destroyed group if it
        // were still registered, so it must succeed here on its own.
        QVERIFY(document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("after")));
    }

    void folderBatchCountsOnceUnderAParentNode()
    {
        GroupTestParentNode parent;
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        parent.addChildFilter(&group);
        // Made without a parent filter, so it is addFolder that puts it under the group.
        auto *folder = new Folder(QStringLiteral("F"), nullptr, &group, nullptr, false);
        group.addFolder(folder);
        const QList<Document::Pointer> documents = groupTestDocuments(20);
        group.addDocuments(documents);

        // Attached only after the group has its documents, so that the spy sees nothing but the
        // effect of folder->accept().
        QSignalSpy folderChanges(folder, &Filter::countChanged);
        folder->accept(documents);
        QCOMPARE(folder->count(), 20);
        // Twenty documents give one change of count, not twenty. With a node above the group, each
        // extra signal would travel further up the tree.
        QCOMPARE(folderChanges.count(), 1);
        // Takes the link between the node and the group down while both still exist.
        parent.removeChildFilter(&group);
    }

    void detachedFolderTreeIsTrackedWholeTopFirst()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        // The chain is linked from top to leaf but has no group as a parent filter, so the group
        // does not track any of it yet.
        auto *top = new Folder(QStringLiteral("Top"), nullptr, &group, nullptr, false);
        auto *middle = new Folder(QStringLiteral("Middle"), top, &group, nullptr, false);
        auto *leaf = new Folder(QStringLiteral("Leaf"), middle, &group, nullptr, false);
        QSignalSpy added(&group, &Group::foldersAdded);

        // Adding the middle folder climbs to its topmost ancestor and then takes the whole tree
        // under it. The list runs from parent to child, so a listener that builds a tree finds
        // each parent before its children.
        group.addFolder(middle);
        QCOMPARE(added.count(), 1);
        QCOMPARE(foldersOfSignal(added.first()), (QList<Folder *> {top, middle, leaf}));
        QCOMPARE(group.allFolders(), (QList<Folder *> {top, middle, leaf}));
        // Only the top folder is hung under the group; the other two keep their folder parents and
        // reach the group by going upwards.
        QCOMPARE(top->parentFilter(), &group);
        QCOMPARE(group.topLevelFolders(), QList<Folder *> {top});
        QCOMPARE(leaf->ascendToGroup(), &group);

        // Tracked folders are not announced again.
        group.addFolders({leaf, top});
        QCOMPARE(added.count(), 1);
    }

    void folderOfAnotherGroupMovesToTheTop()
    {
        Group other(QStringLiteral("Other"), nullptr, nullptr, false);
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        // Given the other group as parent filter, so both folders are tracked there from the
        // start.
        auto *outer = new Folder(QStringLiteral("Outer"), &other, &other, nullptr, false);
        auto *inner = new Folder(QStringLiteral("Inner"), outer, &other, nullptr, false);
        QCOMPARE(other.allFolders(), (QList<Folder *> {outer, inner}));

        // Here the ancestors do not come along, unlike in the detached tree: the parent belongs to
        // another group, so the inner folder is cut from it and becomes a top-level folder of its
        // new group.
        group.addFolder(inner);
        QCOMPARE(inner->parentFilter(), &group);
        QCOMPARE(group.topLevelFolders(), QList<Folder *> {inner});
        // Both ends of the old link must go, or the folder would show up under two parents.
        QCOMPARE(outer->childFolders(), QList<Folder *> {});
    }

    void folderMadeUnderTheGroupIsTracked()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        // Passing the group as parent filter is enough to be tracked; no addFolder call is made.
        // The child gets there through its folder.
        auto *folder = new Folder(QStringLiteral("A"), &group, &group, nullptr, false);
        auto *child = new Folder(QStringLiteral("B"), folder, &group, nullptr, false);
        QCOMPARE(group.allFolders(), (QList<Folder *> {folder, child}));
    }

    void removingAFolderForgetsItsSubtree()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        auto *top = new Folder(QStringLiteral("Top"), &group, &group, nullptr, false);
        auto *middle = new Folder(QStringLiteral("Middle"), top, &group, nullptr, false);
        // The pointer is not kept, as the test only needs a third level under the top folder.
        new Folder(QStringLiteral("Leaf"), middle, &group, nullptr, false);
        auto *other = new Folder(QStringLiteral("Other"), &group, &group, nullptr, false);
        QSignalSpy removed(&group, &Group::foldersRemoved);

        group.removeFolders({});
        QCOMPARE(removed.count(), 0);

        // Top, Middle and Leaf are three levels, hence three emissions. Children leave before
        // their parent, so a listener does not meet a folder whose parent is already gone.
        group.removeFolder(top);
        // One emission per level that has folders, the deepest first.
        QCOMPARE(removed.count(), 3);
        QCOMPARE(foldersOfSignal(removed.last()), QList<Folder *> {top});
        QCOMPARE(group.allFolders(), QList<Folder *> {other});
        // The removed folder stays alive but loses its parent filter, and the group drops it from
        // its child filters as well.
        QCOMPARE(top->parentFilter(), nullptr);
        QVERIFY(!group.childFilters().contains(top));
    }

    void folderAskingForRemovalIsForgotten()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        auto *folder = new Folder(QStringLiteral("A"), &group, &group, nullptr, false);
        // The request starts at the folder itself, and the group reacts to it by dropping the
        // folder from its list.
        folder->remove();
        QCOMPARE(group.allFolders(), QList<Folder *> {});
    }

    void documentEnteringAFolderBringsTheFolder()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        // Declared after the group and therefore destroyed before it, so the group outlives a
        // folder it is tracking.
        Folder folder(QStringLiteral("Loose"), nullptr, nullptr, nullptr, false);
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        // The document is already in the group and the folder is not. Entering the folder makes
        // the group adopt it, and the folder counts the document at once.
        document->addToFolder(&folder);
        QCOMPARE(group.allFolders(), QList<Folder *> {&folder});
        QCOMPARE(folder.parentFilter(), &group);
        QVERIFY(folder.accepts(document));
        QCOMPARE(folder.count(), 1);
    }

    void addedDocumentBringsItsFolders()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        Folder folder(QStringLiteral("Loose"), nullptr, nullptr, nullptr, false);
        const Document::Pointer document = Document::create();
        // The same result in the opposite order: the folder is joined first, so addDocument has to
        // look at the folders the document already has.
        document->addToFolder(&folder);
        group.addDocument(document);
        QCOMPARE(group.allFolders(), QList<Folder *> {&folder});
        QCOMPARE(folder.count(), 1);
    }

    void destroyedFolderIsSkippedAndLogged()
    {
        // Has to exist before the call that logs, or the messages checked at the end would be
        // missed.
        LogCapture log;
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        auto *gone = new Folder(QStringLiteral("Gone"), &group, &group, nullptr, false);
        auto *kept = new Folder(QStringLiteral("Kept"), &group, &group, nullptr, false);
        delete gone;
        // A folder deleted without being removed first leaves a null entry in its old place, so
        // users of allFolders() must check each pointer.
        QCOMPARE(group.allFolders(), (QList<Folder *> {nullptr, kept}));
        // This list leaves the null entry out and writes a failed check to the log, and the call
        // still returns.
        QCOMPARE(group.topLevelFolders(), QList<Folder *> {kept});
        QVERIFY(log.text().contains(QStringLiteral("Group::topLevelFolders")));
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (folder)")));
    }

    // The permission value is stored as int, which Qt Test can hold in a column without
    // registering the enum as a type.
    void permissions_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("removalType");
        QTest::addColumn<bool>("canSync");

        QTest::newRow("writable") << int(Group::ReadWrite) << false << false << 2 << true;
        // Freezing touches syncing alone: the group still takes documents and folders and keeps
        // the same removal type as the writable row.
        QTest::newRow("writable, frozen") << int(Group::ReadWrite) << true << false << 2 << false;
        QTest::newRow("read-only") << int(Group::ReadOnly) << false << true << 0 << false;
    }

    void permissions()
    {
        QFETCH(int, permissions);
        QFETCH(bool, frozen);
        QFETCH(bool, readOnly);
        QFETCH(int, removalType);
        QFETCH(bool, canSync);

        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        QSignalSpy changed(&group, &Group::permissionsChanged);
        group.setPermissions(Group::Permissions(permissions));
        // A new group is already writable, so setting ReadWrite changes nothing and must be
        // silent; only ReadOnly is a change.
        QCOMPARE(changed.count(), readOnly ? 1 : 0);
        group.setFrozen(frozen);
        QCOMPARE(group.isReadOnly(), readOnly);
        QCOMPARE(group.canAddDocuments(), !readOnly);
        QCOMPARE(group.canAddChildFolder(), !readOnly);
        QCOMPARE(group.documentRemovalType(), removalType);
        QCOMPARE(group.canSyncDocuments(), canSync);
        QCOMPARE(group.canSyncFiles(), canSync);
    }

    void settersWithSignals()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        QSignalSpy duration(&group, &Group::recentlyAddedDurationChanged);
        QSignalSpy privacy(&group, &Group::privacyChanged);
        QSignalSpy icon(&group, &Group::iconNameChanged);
        QSignalSpy data(&group, &Filter::dataChanged);

        group.setRecentlyAddedDuration(30);
        // The negative value is ignored. Had it been stored, the sequence 30, -1, 30 would give
        // three signals instead of one.
        group.setRecentlyAddedDuration(-1);
        group.setRecentlyAddedDuration(30);
        QCOMPARE(group.recentlyAddedDuration(), 30);
        QCOMPARE(duration.count(), 1);

        group.setPrivacy(Group::Public);
        group.setPrivacy(Group::Public);
        QCOMPARE(privacy.count(), 1);
        QVERIFY(!group.isPrivate());

        group.setIconName(QStringLiteral("shared-public-group"));
        group.setIconName(QStringLiteral("shared-public-group"));
        QCOMPARE(icon.count(), 1);
        // Three properties changed above, yet dataChanged came once in total, so it cannot be
        // relied on as a notice for each of them.
        QCOMPARE(data.count(), 1);
    }

    void shortNameElides()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        group.setName(QStringLiteral("A rather long group name"));
        // The name has 24 characters, so a limit of 10 forces a cut, and whatever marks the cut
        // has to fit within the limit too. A limit of 100 leaves it untouched.
        QVERIFY(group.shortName(10).size() <= 10);
        QCOMPARE(group.shortName(100), QStringLiteral("A rather long group name"));
    }

    void notificationTemplateOfTheFirstEntryOfAKind()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        // A kind with no entry gives an empty template and not an error, both before statuses are
        // set and for an absent kind afterwards.
        QVERIFY(group.notificationTemplate(RemoteEnums::FrozenStatus).m_text.isEmpty());
        group.setStatuses({
                RemoteStatus(RemoteEnums::SpaceWarningStatus, QStringLiteral("space"), QString()),
                RemoteStatus(RemoteEnums::FrozenStatus, QStringLiteral("full"),
                             QStringLiteral("i")),
                RemoteStatus(RemoteEnums::FrozenStatus, QStringLiteral("later"), QString()),
        });
        // Two entries share this kind and the earlier one wins, so the order of the list passed to
        // setStatuses matters.
        const auto frozen = group.notificationTemplate(RemoteEnums::FrozenStatus);
        QCOMPARE(frozen.m_text, QStringLiteral("full"));
        QCOMPARE(frozen.m_iconName, QStringLiteral("i"));
        QVERIFY(!frozen.m_color.isValid());
        QVERIFY(!frozen.m_dismissWhenSync);
        QVERIFY(group.notificationTemplate(RemoteEnums::UnknownStatus).m_text.isEmpty());
    }

    void deduplicationFilterIsMadeOnce()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        // Made on the first request and kept; the next call must hand back the same object.
        DeduplicationFilter *filter = group.deduplicationFilter();
        QCOMPARE(group.deduplicationFilter(), filter);
        QCOMPARE(filter->parent(), &group);
        QCOMPARE(filter->objectName(), QStringLiteral("DeduplicationFilter"));
        // A new filter reports -1 instead of 0, so its count must not be used as a size without a
        // check.
        QCOMPARE(filter->count(), -1);
        QPointer<DeduplicationFilter> guard(filter);
        // Hooked in as a child so that deleting it also has to unhook it, or the group would keep
        // a dangling pointer.
        group.addChildFilter(filter);
        group.deleteDeduplicationFilter();
        // The guard is null right after the call with no event loop in between, so the deletion is
        // immediate and not deferred.
        QVERIFY(guard.isNull());
        QVERIFY(group.childFilters().isEmpty());
        // Asking again makes a new filter. It is only checked for null, because a new object may
        // land at the old address.
        QVERIFY(group.deduplicationFilter() != nullptr);
    }

    void documentOfAReadOnlyGroupIsReadOnly_data()
    {
        QTest::addColumn<bool>("pendingDeletion");
        QTest::addColumn<QString>("reason");

        QTest::newRow("group")
                << false
                << QStringLiteral("Document is read only because it belongs to a read only group.");
        // Both causes hold in this row, and the pending deletion is the one reported.
        QTest::newRow("pending deletion first")
                << true
                << QStringLiteral("Document is read only because it's pending to be deleted.");
    }

    void documentOfAReadOnlyGroupIsReadOnly()
    {
        QFETCH(bool, pendingDeletion);
        QFETCH(QString, reason);

        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const Document::Pointer document = Document::create();
        document->setReadOnlyIfNoGroup(true, QStringLiteral("set from outside"));
        group.addDocument(document);
        if (pendingDeletion)
            group.stopAccepting({document});
        // The group is still writable here. In the row without pending deletion, the flag set
        // before joining is what keeps the document read-only.
        QCOMPARE(document->isReadOnly(), true);
        group.setPermissions(Group::ReadOnly);
        QVERIFY(document->isReadOnly());
        // The reason given from outside ranks below both others, so its text must not show once
        // the group is read-only.
        QCOMPARE(document->readOnlyReason(), reason);
    }

    void documentOfAWritableGroupIsNotReadOnly()
    {
        Group group(QStringLiteral("G"), nullptr, nullptr, false);
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        // The counterpart of the case above: with no outside flag and no pending deletion, a
        // writable group leaves its document writable.
        QVERIFY(!document->isReadOnly());
    }
};

CORVANTA_TEST_CLASS(GroupTest)
#include "tst_Group.moc"
