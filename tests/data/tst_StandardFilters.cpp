/*
 * Checks the standard filters of a library by changing real documents and watching what the
 * filters then accept and count. Most tests build a LibraryGroup over a FakeDataStore, take a
 * filter from the group and move documents with accept() and stopAccepting() or by setting fields
 * directly. No test refreshes a filter: once a field changes, count() has to be right at once.
 * Other tests construct a filter on its own, to try it without a group, with a listed reading
 * service or across several groups. The tests create their own documents and share only a fixed
 * time and a small helper.
 */
#include "common/TestRegistry.h"

#include "common/LogCapture.h"
#include "data/DeletedFilter.h"
#include "data/FakeDataStore.h"
#include "data/FavouritesFilter.h"
#include "data/Folder.h"
#include "data/ImporterFilter.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/RecentlyAddedFilter.h"
#include "data/RecentlyReadFilter.h"
#include "data/UnconfirmedFilter.h"
#include "data/UngroupedFilter.h"
#include "data/ListedRecentlyRead.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Confirmed is set before the document joins the library, so UnconfirmedFilter starts at 0 and a
// test sees only the changes it makes itself. With a null library the document is returned without
// having been added to a group.
Document::Pointer standardFiltersDocument(LibraryGroup *library)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::ConfirmedField, true);
    if (library)
        library->addDocuments({document});
    return document;
}

// Used as the current time, so the rows keep their meaning on whatever day the tests run. The hour
// matters: 10:00 lies between the 00:01 and 23:59 of the rows, which separates counting midnights
// from counting spans of 24 hours.
const QDateTime standardFiltersNow(QDate(2024, 5, 20), QTime(10, 0), Qt::LocalTime);

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once for each row. A failed QCOMPARE or
// QVERIFY returns from the slot, so later lines can rely on earlier checks.
class StandardFiltersTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once ahead of the tests, so it has run before the first
    // Document::create().
    void initTestCase() { Document::initClass(); }

    // Age is counted in midnights between the added date and now, and 14 is still accepted. 6 May
    // at 00:01 is 14 midnights back and passes, though more than 14 times 24 hours have gone by. 5
    // May at 23:59 is 15 midnights back and fails, though fewer than 15 full days have gone by.
    void recentlyAddedCountsMidnights_data()
    {
        QTest::addColumn<QDateTime>("added");
        QTest::addColumn<bool>("accepted");

        const QDate today = standardFiltersNow.date();
        QTest::newRow("just before midnight 14 days ago")
                << QDateTime(today.addDays(-14), QTime(23, 59), Qt::LocalTime) << true;
        QTest::newRow("first minute 14 days ago")
                << QDateTime(today.addDays(-14), QTime(0, 1), Qt::LocalTime) << true;
        QTest::newRow("15 midnights ago, later in the day")
                << QDateTime(today.addDays(-15), QTime(23, 59), Qt::LocalTime) << false;
        QTest::newRow("today") << QDateTime(today, QTime(9, 0), Qt::LocalTime) << true;
        // Falls on 29 June 2024: a date ahead of the clock still counts as recent.
        QTest::newRow("in the future") << standardFiltersNow.addDays(40) << true;
        // The invalid value tells the test to leave AddedField alone, and a document like that
        // counts as recent.
        QTest::newRow("not set") << QDateTime() << true;
    }

    void recentlyAddedCountsMidnights()
    {
        QFETCH(QDateTime, added);
        QFETCH(bool, accepted);

        // The store is declared first because locals are destroyed in reverse order: the library,
        // which was given a pointer to it, goes before it does. The other tests keep the same
        // order.
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        RecentlyAddedFilter *recent = library.recentlyAddedFilter();
        // The clock has to be replaced before the first accepts(), or the rows would be judged
        // against the real date.
        recent->setClock([] { return standardFiltersNow; });
        // The rows are laid out around this default. With another number of days their expected
        // results would no longer fit.
        QCOMPARE(recent->days(), 14);

        Document::Pointer document = Document::create();
        if (added.isValid())
            document->setFieldValue(DocumentEnums::AddedField, added);
        QVERIFY(!recent->accepts(document)); // not in the library yet
        library.addDocuments({document});
        QCOMPARE(recent->accepts(document), accepted);
        // This is the only document in the library, so the count can only be 1 or 0 and has to
        // agree with accepts().
        QCOMPARE(recent->count(), accepted ? 1 : 0);

        // In the Trash it leaves Recently Added.
        document->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QVERIFY(!recent->accepts(document));
        QCOMPARE(recent->count(), 0);
    }

    // Removing from these filters normally sends a document to the Trash of their group. With a
    // null group each call logs a failed assertion, hence two matches for two filters, and returns
    // with the document unmarked.
    void recentlyAddedWithoutGroupChangesNothing()
    {
        // Has to exist before the calls below, as it collects the log text that is searched at the
        // end.
        LogCapture log;
        RecentlyAddedFilter orphan(nullptr);
        UngroupedFilter unsorted(nullptr);
        Document::Pointer document = Document::create();
        orphan.stopAccepting({document});
        unsorted.stopAccepting({document});
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(log.text().count(QStringLiteral("ASSERT: (group)")), 2);
    }

    // Adding to Favorites does two things: a document without a group joins the library, and its
    // favourite field is set. Removing undoes only the second, so the document stays in the
    // library and is not marked for deletion.
    void favouritesDropAndRemove()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        FavouritesFilter *favourites = library.favouritesFilter();
        QCOMPARE(favourites->label(), QStringLiteral("Favorites"));
        QVERIFY(favourites->canAddDocuments());
        QCOMPARE(favourites->documentRemovalType(), 1);

        Document::Pointer document = Document::create();
        favourites->accept({document});
        QCOMPARE(document->group(), &library);
        QVERIFY(document->fieldValue<bool>(DocumentEnums::FavouriteField));
        QCOMPARE(favourites->count(), 1);

        favourites->stopAccepting({document});
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::FavouriteField));
        QCOMPARE(document->group(), &library);
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(favourites->count(), 0);
        // Unlike the filters that hide when they are empty, this one stays visible with a count of
        // 0.
        QVERIFY(!favourites->isOmitted());
    }

    // The filter shows itself only while there is something to review. Taking a document out of it
    // means confirming the document, not deleting it, so stopAccepting() sets ConfirmedField back
    // to true.
    void needsReview()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        UnconfirmedFilter *review = library.unconfirmedFilter();
        Document::Pointer document = standardFiltersDocument(&library);
        QCOMPARE(review->count(), 0);
        QVERIFY(review->isOmitted());

        document->setFieldValue(DocumentEnums::ConfirmedField, false);
        QCOMPARE(review->count(), 1);
        QVERIFY(!review->isOmitted());
        QCOMPARE(review->toolTip(), QStringLiteral("Document details may contain errors"));

        review->stopAccepting({document});
        QVERIFY(document->fieldValue<bool>(DocumentEnums::ConfirmedField));
        QCOMPARE(review->count(), 0);
    }

    // The variant number selects a case of the switch in unsorted(). Variant 0 has no case there,
    // so that document stays as the helper made it.
    void unsorted_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << 0 << true;
        QTest::newRow("in a folder") << 1 << false;
        QTest::newRow("published") << 2 << false;
        QTest::newRow("from CiteULike") << 3 << false;
        // Having an importer is not enough to be left out: BibTeX documents still count as
        // unsorted, CiteULike ones do not.
        QTest::newRow("other importer") << 4 << true;
    }

    void unsorted()
    {
        QFETCH(int, variant);
        QFETCH(bool, accepted);

        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        auto *folder = new Folder(QStringLiteral("A"), &library, &library, &store, false);
        Document::Pointer document = standardFiltersDocument(&library);
        switch (variant) {
        case 1:
            document->addToFolder(folder);
            break;
        case 2:
            document->setFieldValue(DocumentEnums::PrivacyField,
                                    QVariant::fromValue(DocumentEnums::PublishedDocument));
            break;
        case 3:
            document->setFieldValue(DocumentEnums::ImporterField,
                                    QVariant::fromValue(DocumentEnums::CiteULikeImporter));
            break;
        case 4:
            document->setFieldValue(DocumentEnums::ImporterField,
                                    QVariant::fromValue(DocumentEnums::BibTeXImporter));
            break;
        }
        // The three answers have to agree. For the row with a folder, accepts() is false, the
        // count is 0 and the filter is omitted.
        QCOMPARE(library.ungroupedFilter()->accepts(document), accepted);
        QCOMPARE(library.ungroupedFilter()->count(), accepted ? 1 : 0);
        QCOMPARE(library.ungroupedFilter()->isOmitted(), !accepted);
    }

    // Dropping on Unsorted has to undo whatever would keep the document out of it. It leaves both
    // folders, not just one, and its privacy goes back to normal, which also takes it out of My
    // Publications.
    void droppingOnUnsortedMakesNormalAndUnfiled()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        auto *a = new Folder(QStringLiteral("A"), &library, &library, &store, false);
        auto *b = new Folder(QStringLiteral("B"), &library, &library, &store, false);
        Document::Pointer document = standardFiltersDocument(&library);
        document->addToFolder(a);
        document->addToFolder(b);
        document->setFieldValue(DocumentEnums::PrivacyField,
                                QVariant::fromValue(DocumentEnums::PublishedDocument));

        library.ungroupedFilter()->accept({document});
        QVERIFY(document->folders().isEmpty());
        QCOMPARE(document->fieldValue<DocumentEnums::Privacy>(DocumentEnums::PrivacyField),
                 DocumentEnums::NormalDocument);
        QCOMPARE(library.ungroupedFilter()->count(), 1);
        QCOMPARE(library.myPublicationsFilter()->count(), 0);

        // Leaving Unsorted sends it to the Trash of the group.
        library.ungroupedFilter()->stopAccepting({document});
        QVERIFY(document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(library.ungroupedFilter()->count(), 0);
    }

    // The filter shows one view whose content depends on the count: an empty page at 0, the
    // document list from 1 on. Each crossing between the two has to emit viewsChanged, or the old
    // page would stay on show.
    void myPublicationsViewsFollowTheCount()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        MyPublicationsFilter *mine = library.myPublicationsFilter();
        QCOMPARE(mine->count(), 0);
        QCOMPARE(mine->views().size(), 1);
        QCOMPARE(mine->views().first().m_contentType, MyPublicationsFilter::EmptyPageContent);
        QCOMPARE(mine->views().first().m_title, QStringLiteral("My Publications"));
        QVERIFY(mine->views().first().m_detailViews.isEmpty());

        // Both spies are attached before the first change. The one for removals is not cleared
        // later, so its final count of 1 also proves that accept() reported no removal.
        QSignalSpy viewsChanged(mine, &Filter::viewsChanged);
        QSignalSpy removed(mine, &Filter::documentsRemoved);
        Document::Pointer own = standardFiltersDocument(&library);
        Document::Pointer other = standardFiltersDocument(&library);
        // Publishing has to clear this flag, so it is set first to make the change visible.
        own->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, true);
        mine->accept({own});
        QCOMPARE(own->fieldValue<DocumentEnums::Privacy>(DocumentEnums::PrivacyField),
                 DocumentEnums::PublishedDocument);
        QVERIFY(!own->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField));
        QCOMPARE(mine->count(), 1);
        // Only the fact that the signal came is checked, as the number of emissions is left open.
        QVERIFY(viewsChanged.count() >= 1);
        QCOMPARE(mine->views().first().m_contentType, int(Filter::View::DocumentList));
        QCOMPARE(mine->views().first().m_title, QStringLiteral("Documents"));
        QCOMPARE(mine->views().first().m_detailViews, Filter::View::defaultDetailViews());

        // Cleared so that the check after stopAccepting() cannot be met by a signal left over from
        // accept().
        viewsChanged.clear();
        mine->stopAccepting({own});
        QCOMPARE(own->fieldValue<DocumentEnums::Privacy>(DocumentEnums::PrivacyField),
                 DocumentEnums::NormalDocument);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(0).value<QList<Document::Pointer>>(),
                 QList<Document::Pointer> {own});
        QCOMPARE(mine->count(), 0);
        QVERIFY(viewsChanged.count() >= 1);
        QCOMPARE(mine->views().first().m_contentType, MyPublicationsFilter::EmptyPageContent);
        // The second document was never published. It must neither appear in the removed list nor
        // lose its group.
        QCOMPARE(other->group(), &library);
    }

    void myPublicationsSyncSettings()
    {
        FakeDataStore store;
        {
            // The inner scope destroys this library before the next one is made, so the policy
            // read by the second can only have come through the store.
            LibraryGroup library(nullptr, &store);
            QCOMPARE(library.myPublicationsFilter()->syncPolicy(), SyncedFilter::SyncAllFiles);
            library.myPublicationsFilter()->setSyncPolicy(SyncedFilter::SyncNoFiles);
            QCOMPARE(store.readSetting(Settings::CorvantaWeb_MyPublicationsUpload),
                     QVariant(false));
            // Setting the policy writes the download setting as well as the upload setting. Here
            // only its presence is checked.
            QVERIFY(store.readSetting(Settings::CorvantaWeb_MyPublicationsDownload).isValid());
        }
        LibraryGroup reopened(nullptr, &store);
        QCOMPARE(reopened.myPublicationsFilter()->syncPolicy(), SyncedFilter::SyncNoFiles);

        // Without a store nothing is read or written.
        MyPublicationsFilter storeless(nullptr, nullptr);
        // The policy is still kept in the object itself, so it can be read back.
        storeless.setSyncPolicy(SyncedFilter::SyncNoFiles);
        QCOMPARE(storeless.syncPolicy(), SyncedFilter::SyncNoFiles);
    }

    void importerFilter()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        // The filter is found by its position among the child filters, so a change in their order
        // has to be followed here. If the position holds another type, the cast gives null and the
        // next check ends the test before the pointer is used.
        auto *citeULike = qobject_cast<ImporterFilter *>(library.childFilters().at(5));
        QVERIFY(citeULike);
        QVERIFY(!citeULike->canAddDocuments());
        QCOMPARE(citeULike->documentRemovalType(), 2);
        Document::Pointer document = standardFiltersDocument(&library);
        QVERIFY(citeULike->isOmitted());
        document->setFieldValue(DocumentEnums::ImporterField,
                                QVariant::fromValue(DocumentEnums::CiteULikeImporter));
        QCOMPARE(citeULike->count(), 1);
        citeULike->stopAccepting({document});
        QVERIFY(document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(citeULike->count(), 0);
    }

    // The filter has no rules of its own here: its removal type and whether it can take documents
    // are compared with the group's answers, not with fixed values. A document marked for deletion
    // drops out of its count.
    void allDocumentsForwardsToTheGroup()
    {
        FakeDataStore store;
        LibraryGroup library(nullptr, &store);
        NoOpFilter *all = library.allDocumentsFilter();
        QCOMPARE(all->label(), QStringLiteral("All Documents"));
        QCOMPARE(all->documentRemovalType(), library.documentRemovalType());
        QCOMPARE(all->canAddDocuments(), library.canAddDocuments());
        Document::Pointer document = Document::create();
        all->accept({document});
        QCOMPARE(document->group(), &library);
        QCOMPARE(all->count(), 1);
        all->stopAccepting({document});
        QVERIFY(document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(all->count(), 0);
    }

    // A document is accepted when a reading position exists for its id together with the hash of
    // one of its own files. Neither part is enough alone: one rejected document shares only the
    // hash, the other only the id.
    void recentlyRead()
    {
        auto service = QSharedPointer<ListedRecentlyRead>::create();
        RecentlyReadFilter recent(service, nullptr);
        QCOMPARE(recent.label(), QStringLiteral("Recently Read"));
        QCOMPARE(recent.extraColumns(), QList<DocumentEnums::Field> {DocumentEnums::LastReadField});
        QCOMPARE(recent.documentRemovalType(), 0);
        QVERIFY(!recent.canAddDocuments());

        Document::Pointer read = Document::create();
        read->setId(7);
        read->setFiles({DocumentFile(QStringLiteral("aa")), DocumentFile(QStringLiteral("bb"))});
        Document::Pointer unsaved = Document::create();
        unsaved->setFiles({DocumentFile(QStringLiteral("aa"))});
        Document::Pointer otherFile = Document::create();
        otherFile->setId(8);
        otherFile->setFiles({DocumentFile(QStringLiteral("cc"))});

        service->read(7, QStringLiteral("aa"));
        service->read(7, QStringLiteral("bb"));
        // The position has id 0 and a hash that the unsaved document does have, yet that document
        // must not be accepted.
        service->read(0, QStringLiteral("aa"));
        service->read(8, QStringLiteral("aa")); // the hash of another document's file
        QVERIFY(recent.accepts(read));
        QVERIFY(!recent.accepts(unsaved));
        QVERIFY(!recent.accepts(otherFile));
        // Positions are counted, not documents.
        QCOMPARE(recent.count(), 4);

        QStringList heard;
        connect(&recent, &Filter::dataChanged, [&] { heard << "data"; });
        connect(&recent, &Filter::countChanged, [&] { heard << "count"; });
        connect(&recent, &Filter::orderingChanged, [&] { heard << "ordering"; });
        // One update of the service has to give each of the three signals once and in this order.
        // The list records the order as well as the number.
        emit service->updated();
        QCOMPARE(heard, QStringList({"data", "count", "ordering"}));
    }

    // The Trash spans several groups, so it is built without one and the groups are added to it.
    // The library is on the heap so that it can be deleted while the Trash still exists.
    void trash()
    {
        FakeDataStore store;
        auto *library = new LibraryGroup(nullptr, &store);
        Group readOnly(QStringLiteral("ReadOnly"), nullptr, &store, false);
        Document::Pointer kept = standardFiltersDocument(library);
        Document::Pointer trashed = standardFiltersDocument(library);
        trashed->setFieldValue(DocumentEnums::DeletionPendingField, true);
        Document::Pointer lockedAway = Document::create();
        readOnly.addDocuments({lockedAway});
        // Made read-only only after the document has been added, so that its group is the one
        // thing that keeps the marked document out of the Trash.
        readOnly.setPermissions(Group::ReadOnly);
        lockedAway->setFieldValue(DocumentEnums::DeletionPendingField, true);

        DeletedFilter trash(nullptr);
        QCOMPARE(trash.label(), QStringLiteral("Trash"));
        QCOMPARE(trash.documentRemovalType(), 3);
        QCOMPARE(trash.childFilters().size(), 1);
        Filter *allDeleted = trash.childFilters().first();
        QCOMPARE(allDeleted->label(), QStringLiteral("All Deleted Documents"));

        trash.addGroup(library);
        trash.addGroup(&readOnly);
        QVERIFY(trash.accepts(trashed));
        QVERIFY(!trash.accepts(kept));
        QVERIFY(!trash.accepts(lockedAway)); // read-only group
        // The Trash itself gives -1 for both numbers. The real count is on its child filter, which
        // is at 1 here: one document is unmarked and another is in the read-only group.
        QCOMPARE(trash.count(), -1);
        QCOMPARE(trash.unreadCount(), -1);
        QCOMPARE(allDeleted->count(), 1);

        // The Trash observes the documents itself.
        kept->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QCOMPARE(allDeleted->count(), 2);
        // This document joins the library after the group was added to the Trash, so newcomers
        // have to be followed too.
        Document::Pointer later = standardFiltersDocument(library);
        later->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QCOMPARE(allDeleted->count(), 3);

        // Emptying the Trash deletes the documents from their group.
        trash.stopAccepting({later});
        QVERIFY(!library->documents().contains(later));
        QCOMPARE(allDeleted->count(), 2);

        // A group taken off the Trash is no longer followed.
        trash.removeGroup(library);
        QCOMPARE(allDeleted->count(), 0);
        // Neither a new marked document nor switching the mark of an old one off and on may move
        // the count now.
        Document::Pointer afterwards = standardFiltersDocument(library);
        afterwards->setFieldValue(DocumentEnums::DeletionPendingField, true);
        kept->setFieldValue(DocumentEnums::DeletionPendingField, false);
        kept->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QCOMPARE(allDeleted->count(), 0);

        // A destroyed group is skipped, also when the Trash goes.
        trash.addGroup(library);
        // The three are trashed, kept and afterwards, all marked in the library by now. The one
        // named later is not among them, as it was removed from the library.
        QCOMPARE(allDeleted->count(), 3);
        // Happens while the group is still listed in the Trash. The Trash is destroyed after this,
        // at the end of the scope, and must then not touch the deleted group.
        delete library;
    }
};

CORVANTA_TEST_CLASS(StandardFiltersTest)
#include "tst_StandardFilters.moc"
