#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/RelatedDocumentsService.h"

#include "data/CanonicalDocumentService.h"
#include "data/CatalogSearchGroup.h"
#include "data/FilterCollection.h"
#include "data/FiltersModel.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "ui/deduplication/DeduplicationFilterPresenter.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FiltersView.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/details/NotesWidgetBase.h"
#include "ui/notifications/NotificationBar.h"
#include "data/Notification.h"
#include "ui/lists/RecommenderViewPresenter.h"

#include <QMenu>
#include <QPointer>
#include <QtTest>

// A library of four documents, two of them the same paper typed twice, and
// one folder "Reading" holding the third, shown in a window.
struct StoreWiringLibrary
{
    StoreWiringLibrary()
    {
        Group *personal = fixture.personal();
        Folder *folder = fixture.addFolder(personal, QStringLiteral("Reading"));
        for (const char *title : {"Deep sea vents", "Deep sea vents", "Tidal pools", "Kelp"}) {
            Document::Pointer document = fixture.addDocument(personal, QLatin1String(title));
            document->setFieldValue(DocumentEnums::YearField, 2001);
            document->setFieldValue(DocumentEnums::AuthorsField,
                                    QList<QStringList> {{QStringLiteral("Ann"),
                                                         QStringLiteral("Lee")}});
            uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
        }
        folder->addDocument(fixture.synced()->documentFromUuid(uuids.at(2)));
    }

    MainWindow *showInTable()
    {
        MainWindow *window = fixture.show();
        if (window)
            window->documentsView()->setViewMode(DocumentsView::TableView);
        return window;
    }

    Document::Pointer shown(int index) const
    {
        return fixture.window->dataStore()->documentFromUuid(uuids.at(index));
    }

    bool clickCollection(const QString &label) { return fixture.clickCollection(label); }
    void clickRows(int count)
    {
        MainWindowFixture::clickRows(fixture.find<QTableView>("documentsTableView"), count);
    }

    MainWindowFixture fixture;
    QStringList uuids;
};

// How many connections a store's database error has: receivers() is
// reachable through a class of QObject's own family.
struct StoreWiringReceivers : QObject
{
    static int databaseError(QObject *store)
    {
        const QByteArray signal = QByteArray::number(QSIGNAL_CODE)
                + QMetaMethod::fromSignal(&LocalDataStore::databaseError).methodSignature();
        int (QObject::*receivers)(const char *) const = &StoreWiringReceivers::receivers;
        return (store->*receivers)(signal.constData());
    }
};

// How the window hands its store to its parts and takes it back, and the
// window commands that reach the presenters.
class MainWindowStoreWiringTest : public QObject
{
    Q_OBJECT

    static int eventsNamed(const QList<QList<QVariant>> &added, const QString &action)
    {
        int count = 0;
        for (const QList<QVariant> &arguments : added) {
            const Event event = arguments.first().value<Event>();
            if (event.type() == Event::UserInteraction
                && event.get(Event::Action).toString() == action)
                ++count;
        }
        return count;
    }

    static QAction *inMenu(QMenu *menu, const QString &objectName)
    {
        for (QAction *action : menu->actions())
            if (action->objectName() == objectName)
                return action;
        return nullptr;
    }

private slots:
    void storeGoesToThePartsAndComesBack()
    {
        StoreWiringLibrary library;
        MainWindow *window = library.fixture.open();
        EventLog *log = window->eventLog();
        QVERIFY(log);
        QSignalSpy added(log, &EventLog::eventAdded);
        QAction *viewAsCitations = library.fixture.find<QAction>("actionViewAsCitations");
        QAction *findNextInEdit
                = inMenu(library.fixture.find<QMenu>("menuEdit"), QStringLiteral("findNextAction"));
        QVERIFY(findNextInEdit);
        auto *service = window->findChild<CanonicalDocumentService *>();
        auto *pane = library.fixture.find<DetailsNotesPane>("detailsNotesPane");
        auto *bar = library.fixture.find<NotificationBar>("notificationBar");
        auto *header = library.fixture.find<GroupSettingsWidget>("headerWidget");

        // With the store: form actions and shared actions are recorded, the
        // catalogue links have their cache, notes their service.
        viewAsCitations->trigger();
        findNextInEdit->trigger();
        QCOMPARE(eventsNamed(added, "actionViewAsCitations"), 1);
        QCOMPARE(eventsNamed(added, "findNextAction"), 1);
        QVERIFY(service->canonicalDocumentCache());
        QCOMPARE(pane->eventLog(), log);
        QCOMPARE(header->eventLog(), log);
        QVERIFY(pane->notesWidget()->annotationService());
        // A database error of the store reaches the window's notification bar.
        auto *store = static_cast<LocalDataStore *>(window->dataStore());
        const int connections = StoreWiringReceivers::databaseError(store);
        QVERIFY(connections > 0);
        const Notification::Pointer first = Notification::create(QStringLiteral("Disk full"), false);
        emit store->databaseError(first);
        QTRY_COMPARE(bar->currentNotification(), first);

        window->dataStoreChanged(nullptr);
        added.clear();
        viewAsCitations->trigger();
        findNextInEdit->trigger();
        QCOMPARE(eventsNamed(added, "actionViewAsCitations"), 0);
        QCOMPARE(eventsNamed(added, "findNextAction"), 0);
        QVERIFY(!service->canonicalDocumentCache());
        QVERIFY(!pane->eventLog());
        QVERIFY(!header->eventLog());
        QVERIFY(!pane->notesWidget()->annotationService());

        // No new connection: the store's error still arrives through the old one.
        QCOMPARE(StoreWiringReceivers::databaseError(store), connections);
        const Notification::Pointer second = Notification::create(QStringLiteral("Again"), false);
        emit store->databaseError(second);
        QTRY_COMPARE(bar->currentNotification(), second);
    }

    // The store deletes its groups when the closing window lets it go, while
    // the collections tree and the models over it still live: by then no row
    // of the tree may be one of those groups, or the tree's parent lookups
    // read freed groups as each one leaves.
    void closingTakesTheGroupsOutOfTheTreeBeforeTheStoreGoes()
    {
        StoreWiringLibrary library;
        library.fixture.addSharedGroup(QStringLiteral("Lab"));
        MainWindow *window = library.showInTable();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Lab")));
        auto *model = window->findChild<FiltersModel *>();
        QVERIFY(model);
        auto *store = static_cast<LocalDataStore *>(window->dataStore());
        QList<Filter *> groups;
        for (Group *group : store->groups())
            groups.append(group);
        Group *lab = nullptr;
        for (Group *group : store->groups()) {
            if (qobject_cast<SharedGroup *>(group))
                lab = group;
        }
        QVERIFY(lab);
        FilterCollection *collection = model->filterCollectionForGroup(lab);
        QVERIFY(collection && collection->childFilters().contains(lab));
        QVERIFY(model->topLevelFilters().contains(store->groupFromId(0)));

        // Checked as the store goes, before its groups do: by pointer only,
        // for the store is half taken down.
        QPointer<FiltersModel> guarded(model);
        int checks = 0;
        QStringList listed;
        QObject::connect(store, &QObject::destroyed, [&] {
            if (!guarded)
                return;
            ++checks;
            for (Filter *group : qAsConst(groups)) {
                if (guarded->topLevelFilters().contains(group)
                    || collection->childFilters().contains(group))
                    listed.append(QLatin1String(group->metaObject()->className()));
            }
        });
        library.fixture.close();
        QCOMPARE(checks, 1);
        QVERIFY2(listed.isEmpty(), qPrintable(listed.join(QStringLiteral(", "))));
    }

    // "Find Duplicates" over the selected collection, "Merge Documents" over
    // two selected rows: both show the duplicates view through the window's
    // duplicates presenter, which turns the search off and merging on.
    void duplicatesCommandsShowTheDuplicatesView_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("selectedRows");
        QTest::newRow("Find Duplicates") << "actionDeduplication" << 0;
        QTest::newRow("Merge Documents") << "actionManualMerge" << 2;
    }

    void duplicatesCommandsShowTheDuplicatesView()
    {
        QFETCH(QString, action);
        QFETCH(int, selectedRows);
        StoreWiringLibrary library;
        MainWindow *window = library.showInTable();
        QVERIFY(window);
        QVERIFY(window->deduplicationFilterPresenter());
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(window->documentsView()->rowCount(), 4);
        library.clickRows(selectedRows);
        QTRY_COMPARE(window->documentsView()->selectedDocuments().size(), selectedRows);
        auto *view = library.fixture.find<DeduplicationView>("deduplicationView");
        QAction *find = window->windowAction(QStringLiteral("findAction"));
        QVERIFY(view->isHidden());
        QVERIFY(find->isEnabled());

        QAction *command = library.fixture.find<QAction>(action.toLatin1().constData());
        command->trigger();
        QTRY_VERIFY(view->isVisible());
        QVERIFY(window->actionStateManager().stateEnabled(ActionStateManager::DeduplicationShown));
        QTRY_VERIFY(!find->isEnabled());
        QVERIFY(window->deduplicationFilterPresenter()->isDeduplicationShown());
    }

    void selectFilterAndHighlightReachTheViews()
    {
        StoreWiringLibrary library;
        MainWindow *window = library.showInTable();
        QVERIFY(window);
        auto *folders = library.fixture.find<FiltersView>("foldersView");
        folders->expandAll();
        // The window's own folder, not the one of the store that wrote the file.
        auto *reading = MainWindowFixture::findCollection(folders->model(), QStringLiteral("Reading"))
                                .data(Qt::UserRole)
                                .value<Filter *>();
        QVERIFY(reading);

        window->selectFilter(reading);
        QTRY_COMPARE(folders->currentIndex().data(Qt::UserRole).value<Filter *>(), reading);
        QTRY_COMPARE(window->documentsView()->rowCount(), 1);

        window->selectAllDocuments();
        QTRY_COMPARE(window->documentsView()->rowCount(), 4);
        const QList<Document::Pointer> wanted {library.shown(3)};
        QVERIFY(window->highlightAndScrollTo(wanted));
        QCOMPARE(window->documentsView()->selectedDocuments(), wanted);
    }

    // The two related-documents actions: the first asks for the selected
    // documents, the second for the selected collection.
    void relatedDocumentsActionsStartTheRecommender_data()
    {
        QTest::addColumn<int>("instance");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<int>("selectedRows");
        QTest::newRow("selected documents") << 0 << "All Documents" << 1;
        QTest::newRow("collection") << 1 << "Reading" << 0;
    }

    void relatedDocumentsActionsStartTheRecommender()
    {
        QFETCH(int, instance);
        QFETCH(QString, collection);
        QFETCH(int, selectedRows);
        StoreWiringLibrary library;
        MainWindow *window = library.showInTable();
        QVERIFY(window);
        QVERIFY(library.clickCollection(collection));
        QTRY_VERIFY(window->documentsView()->rowCount() > 0);
        library.clickRows(selectedRows);
        QTRY_COMPARE(window->documentsView()->selectedDocuments().size(), selectedRows);
        const QList<QAction *> recommend
                = window->findChildren<QAction *>(QStringLiteral("recommendAction"),
                                                  Qt::FindDirectChildrenOnly);
        QCOMPARE(recommend.size(), 2);
        QVERIFY(!window->recommenderViewPresenter()->recommenderGroup());

        recommend.at(instance)->trigger();
        QTRY_VERIFY(window->recommenderViewPresenter()->recommenderGroup());
    }

    // The related documents' group is selected through the collections
    // presenter, though the tree has no row for it: the window takes it as
    // the current collection, and clicking the collection they came from
    // goes back to it.
    void relatedDocumentsAreTheSelectedCollection()
    {
        StoreWiringLibrary library;
        library.fixture.service.intercept = [](const TestHttpServer::Request &request,
                                               TestHttpServer::Response *response) {
            return answerRelatedDocuments(request, response);
        };
        MainWindow *window = library.showInTable();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(window->documentsView()->rowCount(), 1);
        auto *folders = window->findChild<FolderPresenter *>();
        Filter *reading = folders->currentFilter();
        QVERIFY(reading);
        RecommenderViewPresenter *related = window->recommenderViewPresenter();
        const auto selections = [window] {
            QStringList names;
            for (const Event &event : window->eventLog()->eventsOfType(Event::SelectGroup))
                names.append(event.get(Event::Name).toString());
            return names;
        };

        // Related Documents for the collection.
        window->findChildren<QAction *>(QStringLiteral("recommendAction"),
                                        Qt::FindDirectChildrenOnly)
                .at(1)
                ->trigger();
        QTRY_VERIFY(related->recommenderGroup());
        Filter *group = related->recommenderGroup();
        QTRY_VERIFY(related->isActive());
        QCOMPARE(folders->currentFilter(), group);
        QTRY_VERIFY2_WITH_TIMEOUT(
                window->documentsView()->rowCount() == 2,
                qPrintable(library.fixture.find<NotificationBar>("libraryNotificationBar")
                                   ->currentNotification()
                                   ->text()),
                20000);
        // The window took the group as the shown collection.
        QTRY_COMPARE(selections(), QStringList {group->data(Qt::DisplayRole).toString()});

        // Back with one click on the collection the query came from.
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        QTRY_VERIFY(!related->isActive());
        QCOMPARE(folders->currentFilter(), reading);
        QTRY_COMPARE(window->documentsView()->rowCount(), 1);
        QCOMPARE(window->documentsView()->documentForRow(0)->fieldValue<QString>(
                         DocumentEnums::TitleField),
                 QStringLiteral("Tidal pools"));
    }

    // While the collection header shows its settings the library's notice
    // gives way and the search is off; afterwards both come back as they were.
    void headerSettingsTakeTheNoticesPlace()
    {
        StoreWiringLibrary library;
        MainWindow *window = library.showInTable();
        QVERIFY(window);
        auto *header = library.fixture.find<GroupSettingsWidget>("headerWidget");
        auto *notice = library.fixture.find<NotificationBar>("libraryNotificationBar");
        QAction *find = window->windowAction(QStringLiteral("findAction"));
        notice->addNotification(Notification::create(QStringLiteral("Shared with you"), false));
        QTRY_VERIFY(notice->contentsVisible());

        emit header->settingsVisibilityChanged(true);
        QTRY_VERIFY(!notice->contentsVisible());
        QVERIFY(!find->isEnabled());

        emit header->settingsVisibilityChanged(false);
        QTRY_VERIFY(notice->contentsVisible());
        QVERIFY(find->isEnabled());

        // A notice that was rolled up stays so.
        notice->rollUp();
        QTRY_VERIFY(!notice->contentsVisible());
        emit header->settingsVisibilityChanged(true);
        emit header->settingsVisibilityChanged(false);
        QTest::qWait(50);
        QVERIFY(!notice->contentsVisible());
        QVERIFY(find->isEnabled());
    }
};

CORVANTA_TEST_CLASS(MainWindowStoreWiringTest)
#include "tst_MainWindowStoreWiring.moc"
