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
#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "libCorvanta/Uuid.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FiltersView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupCreateWidget.h"
#include "ui/groups/GroupSettingsWidget.h"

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
        auto *create = panel->findChild<QPushButton *>(QStringLiteral("buttonCreate"));
        QTRY_VERIFY(create->isEnabled());
        QTest::mouseClick(create, Qt::LeftButton);
        auto *skip = panel->findChild<QPushButton *>(QStringLiteral("buttonSkip"));
        QTRY_VERIFY_WITH_TIMEOUT(skip->isVisible(), 15000);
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
};

CORVANTA_TEST_CLASS(GroupCreationSelectTest)
#include "tst_GroupCreationSelect.moc"
