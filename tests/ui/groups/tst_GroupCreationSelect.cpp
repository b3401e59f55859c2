#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/sync/FreshGroupServices.h"

#include "data/DocumentCopyMovePolicy.h"
#include "data/DocumentsModel.h"
#include "data/FiltersModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/FolderSortModel.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "libCorvanta/Uuid.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FiltersView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupCreateWidget.h"
#include "ui/groups/GroupRemoveWidget.h"
#include "ui/groups/GroupSettingsWidget.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// The collections side of the window over a synced library store and the
// tests' web service: the tree, the header with its stack, and the presenter.
struct SyncedCollectionsFixture
{
    SyncedCollectionsFixture()
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        store.reset(new RemoteDataStore(dir.path(), account));
        store->suspendAutoHourlySync();
        model.reset(new FiltersModel(store.data(), &policy));
        sorted.setSourceModel(model.data());
        sorted.sort(0);
        view.setModel(&sorted);
        documentsModel.reset(new DocumentsModel(store.data()));
        documents.setSourceModel(documentsModel.data());
        stack.addWidget(&documentsPage);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&header);
        auto *row = new QHBoxLayout;
        row->addWidget(&view);
        row->addWidget(&stack);
        layout->addLayout(row);
        views.reset(new FilterViewsController(&tabBar, &stack, &documentsPage, nullptr, account,
                                              nullptr));
        presenter.reset(new FolderPresenter(model.data(), &sorted, &documents, &view, &header,
                                            nullptr, &newFolder, &newGroup, &remove, &rename,
                                            &editSettings, &menu, views.data(), nullptr,
                                            nullptr));
        header.setRemoteDataStore(store.data());
        header.setStackedWidget(&stack);
        header.setFolderPresenter(presenter.data());
        window.resize(800, 500);
    }

    GroupCreateWidget *panel() const
    {
        return qobject_cast<GroupCreateWidget *>(stack.currentWidget());
    }

    // Turns the event loop until a pass finds nothing to do, so that every
    // queued step set off before has run, however many hand-overs it takes
    // (the tree's selection, the presenter's report of it, the header's
    // answer), on a quiet machine or a busy one alike.
    static void settle()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        for (int pass = 0; pass < 1000; ++pass) {
            if (!dispatcher->processEvents(QEventLoop::AllEvents))
                break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Presses the panel's Create and waits for the service to have the
    // group; its skip button then ends the panel. Null on a failure.
    QPushButton *pressCreate(GroupCreateWidget *form)
    {
        auto *create = form->findChild<QPushButton *>(QStringLiteral("buttonCreate"));
        auto *skip = form->findChild<QPushButton *>(QStringLiteral("buttonSkip"));
        if (!TestTime::waitFor([create] { return create->isEnabled(); }, 5000))
            return nullptr;
        QTest::mouseClick(create, Qt::LeftButton);
        if (!TestTime::waitFor([skip] { return skip->isVisible(); }, 15000))
            return nullptr;
        return skip;
    }

    FreshGroupServices::Scope services;
    StatefulWebService service;
    QTemporaryDir dir;
    Account account;
    QScopedPointer<RemoteDataStore> store;
    DocumentCopyMovePolicy policy;
    QScopedPointer<FiltersModel> model;
    FolderSortModel sorted;
    QScopedPointer<DocumentsModel> documentsModel;
    QWidget window;
    FiltersView view;
    FolderDocumentsFilter documents;
    GroupSettingsWidget header;
    QStackedWidget stack;
    QTabBar tabBar;
    QWidget documentsPage;
    QScopedPointer<FilterViewsController> views;
    QAction newFolder {QStringLiteral("New Folder...")};
    QAction newGroup {QStringLiteral("New Group...")};
    QAction remove {QStringLiteral("Remove")};
    QAction rename {QStringLiteral("Rename")};
    QAction editSettings {QStringLiteral("Edit Settings")};
    QMenu menu;
    QScopedPointer<FolderPresenter> presenter;
};

class GroupCreationSelectTest : public QObject
{
    Q_OBJECT

private slots:
    // The group made in the header's panel is selected in the tree, but only
    // once the store has it: after the group list has been synced.
    void createdGroupIsSelectedAfterTheGroupsSync()
    {
        SyncedCollectionsFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        f.presenter->selectAllDocuments();
        Filter *before = f.presenter->currentFilter();
        // The presenter's report of that selection comes queued; a report
        // arriving with the panel open would close it.
        QTest::qWait(50);

        f.header.createGroup();
        GroupCreateWidget *panel = f.panel();
        QVERIFY(panel);
        QCOMPARE(f.header.currentAction(), WebEnums::CreateGroup);
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("lineEditGroupName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Reading club"));
        QPushButton *skip = f.pressCreate(panel);
        QVERIFY(skip);
        QCOMPARE(f.service.groups.size(), 1);
        const QString uuid = f.service.groups.first().value(QStringLiteral("id")).toString();
        QVERIFY(!uuid.isEmpty());
        // Not in the store yet: nothing is selected by the panel's end alone.
        QVERIFY(!f.store->groupFromRemoteUuid(uuid));

        QSignalSpy synced(f.store.data(), &RemoteDataStore::syncFinished);
        QTest::mouseClick(skip, Qt::LeftButton);
        // The panel leaves the stack at once; the collection stays until
        // the sync has brought the group.
        QTRY_COMPARE(f.stack.currentWidget(), &f.documentsPage);
        QCOMPARE(f.presenter->currentFilter(), before);
        QTRY_VERIFY_WITH_TIMEOUT(synced.count() >= 1, 30000);
        Group *group = f.store->groupFromRemoteUuid(uuid);
        QVERIFY(group);
        QTRY_COMPARE(f.presenter->currentFilter(), static_cast<Filter *>(group));
        QCOMPARE(group->name(), QStringLiteral("Reading club"));
    }

    void createGroupEntries_data()
    {
        QTest::addColumn<bool>("fromTheTree");
        QTest::newRow("the Create Group... row") << true;
        QTest::newRow("Edit > New Group...") << false;
    }

    // The tree's "Create Group..." row and the New Group action open the
    // group form; asked again while it is open, the form keeps what is
    // typed; the group made there reaches the service and the tree.
    void createGroupEntries()
    {
        QFETCH(bool, fromTheTree);
        SyncedCollectionsFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        f.presenter->selectAllDocuments();
        QTest::qWait(50);
        f.view.expandAll();
        QModelIndex entry;
        for (int row = 0; row < f.sorted.rowCount() && !entry.isValid(); ++row) {
            const QModelIndex top = f.sorted.index(row, 0);
            for (int child = 0; child < f.sorted.rowCount(top); ++child) {
                if (f.sorted.index(child, 0, top).data().toString()
                    == QLatin1String("Create Group..."))
                    entry = f.sorted.index(child, 0, top);
            }
        }
        QVERIFY(entry.isValid());
        const auto ask = [&] {
            if (fromTheTree) {
                f.view.scrollTo(entry);
                QTest::mouseClick(f.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                                  f.view.visualRect(entry).center());
            } else {
                f.newGroup.trigger();
            }
        };
        ask();
        QTRY_VERIFY(f.panel());
        QPointer<GroupCreateWidget> panel = f.panel();
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("lineEditGroupName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Reading club"));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            f.window.grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                 + "/create-group-form.png");
        ask();
        QTest::qWait(100);
        QCOMPARE(f.panel(), panel.data());
        QCOMPARE(name->text(), QStringLiteral("Reading club"));

        QPushButton *skip = f.pressCreate(panel);
        QVERIFY(skip);
        QCOMPARE(f.service.groups.size(), 1);
        QCOMPARE(f.service.groups.first().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Reading club"));
        const QString uuid = f.service.groups.first().value(QStringLiteral("id")).toString();
        QTest::mouseClick(skip, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.store->groupFromRemoteUuid(uuid), 30000);
        Filter *group = f.store->groupFromRemoteUuid(uuid);
        QTRY_COMPARE(f.presenter->currentFilter(), group);
        const QModelIndex node = f.view.currentIndex();
        QCOMPARE(FiltersModel::filter(f.sorted.mapToSource(node)), group);
        QCOMPARE(node.parent(), entry.parent());
        QVERIFY(f.view.visualRect(node).isValid());
    }

    // Cancelling the panel selects the personal library and starts no sync.
    void cancelledPanelSelectsTheLibrary()
    {
        SyncedCollectionsFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        auto *library = qobject_cast<Group *>(f.store->groupFromId(0));
        auto *folder = new Folder(QStringLiteral("Thesis"), nullptr, library, nullptr, false);
        library->addFolders({folder});
        f.view.expandAll();
        f.presenter->selectFilter(folder);
        QTest::qWait(50);
        QCOMPARE(f.presenter->currentFilter(), static_cast<Filter *>(folder));
        f.header.createGroup();
        GroupCreateWidget *panel = f.panel();
        QVERIFY(panel);
        QSignalSpy started(f.store.data(), &RemoteDataStore::syncFinished);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("buttonCancel")),
                          Qt::LeftButton);
        QTRY_COMPARE(f.stack.currentWidget(), &f.documentsPage);
        // Back on the personal library (its node selects All Documents).
        QTRY_COMPARE(f.presenter->currentFilter()->ascendToGroup(), f.store->groupFromId(0));
        QTest::qWait(200);
        QCOMPARE(started.count(), 0);
        QVERIFY(!f.store->isSyncing());
    }

    // A second panel first finishes the open one: only one is ever on the
    // stack.
    void secondPanelReplacesTheFirst()
    {
        SyncedCollectionsFixture f;
        const int pages = f.stack.count();
        f.header.createGroup();
        QPointer<GroupCreateWidget> first = f.panel();
        f.header.createGroup();
        QVERIFY(f.panel());
        QVERIFY(f.panel() != first);
        QTRY_VERIFY(!first);
        QCOMPARE(f.stack.count(), pages + 1);
    }

    void replacingPanelStaysOpen_data()
    {
        // The collection current before the panels: none yet (a header that
        // was never given one), a folder of the library or a shared group.
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("firstRemoves");
        QTest::addColumn<bool>("secondRemoves");
        QTest::newRow("form over form, nothing chosen yet") << "none" << false << false;
        QTest::newRow("form over form, on a folder") << "folder" << false << false;
        QTest::newRow("removal over the form") << "group" << false << true;
        QTest::newRow("form over the removal") << "group" << true << false;
    }

    // A panel that replaces an open one is still open and shown once every
    // queued report has come in, and the collection under the panels is the
    // one chosen before: taking the first panel off chooses nothing.
    void replacingPanelStaysOpen()
    {
        QFETCH(QString, current);
        QFETCH(bool, firstRemoves);
        QFETCH(bool, secondRemoves);
        SyncedCollectionsFixture f;
        auto *library = qobject_cast<Group *>(f.store->groupFromId(0));
        QVERIFY(library);
        if (current == QLatin1String("folder")) {
            auto *folder = new Folder(QStringLiteral("Thesis"), nullptr, library, nullptr, false);
            library->addFolders({folder});
            f.presenter->selectFilter(folder);
        } else if (current == QLatin1String("group")) {
            auto *group
                    = new SharedGroup(QStringLiteral("Lab"), qobject_cast<LibraryGroup *>(library),
                                      nullptr, f.store.data());
            group->setName(QStringLiteral("Lab"));
            f.store->addSharedGroupForTests(group);
            f.presenter->selectFilter(group);
        }
        SyncedCollectionsFixture::settle();
        Filter *before = f.presenter->currentFilter();
        QCOMPARE(before == nullptr, current == QLatin1String("none"));
        QCOMPARE(f.header.filter() == nullptr, current == QLatin1String("none"));
        const int pages = f.stack.count();

        const auto open = [&f](bool removes) {
            if (removes)
                f.header.deleteCurrentSharedGroup();
            else
                f.header.createGroup();
            return qobject_cast<GroupBaseWidget *>(f.stack.currentWidget());
        };
        QPointer<GroupBaseWidget> first = open(firstRemoves);
        QVERIFY(first);
        QPointer<GroupBaseWidget> second = open(secondRemoves);
        QVERIFY(second);
        QVERIFY(second != first);
        SyncedCollectionsFixture::settle();

        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(f.stack.currentWidget(), static_cast<QWidget *>(second.data()));
        QCOMPARE(qobject_cast<GroupRemoveWidget *>(second.data()) != nullptr, secondRemoves);
        QCOMPARE(f.header.isCreatingGroup(), !secondRemoves);
        QCOMPARE(f.stack.count(), pages + 1);
        QCOMPARE(f.presenter->currentFilter(), before);
    }
};

CORVANTA_TEST_CLASS(GroupCreationSelectTest)
#include "tst_GroupCreationSelect.moc"
