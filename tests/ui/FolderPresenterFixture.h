/*
 * Puts a collections tree, its header and a documents page in one window and has a FolderPresenter
 * run them. The tree shows the sorted model laid over the filters model, so indexes from indexOf()
 * belong to the sorted one and go straight to click(). The constructor replaces the shared profile
 * service and data store and the destructor leaves both empty, so two of these fixtures must not
 * be alive at once.
 */
#pragma once

#include "common/ProfileServiceSubstitute.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"

#include "data/DocumentCopyMovePolicy.h"
#include "data/FolderDocumentsFilter.h"
#include "data/FolderSortModel.h"
#include "localData/FakeEventLog.h"
#include "services/database/IDatabaseService.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FiltersView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupSettingsWidget.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

// The collections side of the window over a real library store: the tree
// over the collections model, the documents proxy, the header, the views
// controller and the window's collection actions, with a test event log.
struct PresenterFixture
{
    PresenterFixture()
        : profiles(new ProfileServiceSubstitute)
        , model(collections.store.store.data(), &policy)
        , views(&tabBar, &stack, &documentsPage, nullptr, Account(), nullptr)
    {
        IProfileService::setOverwritten(profiles);
        // The deleter does nothing because the collections fixture keeps ownership; a plain
        // QSharedPointer would delete the store a second time.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(collections.store.store.data(), [](DataStore *) {}));
        // Sorting is set before the source model arrives, so rows are in order from the start and
        // stay so as the source changes.
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        sorted.setSourceModel(&model);
        view.setModel(&sorted);
        documents.setSourceModel(collections.documents.data());
        stack.addWidget(&documentsPage);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&header);
        layout->addWidget(&tabBar);
        auto *row = new QHBoxLayout;
        row->addWidget(&view);
        row->addWidget(&stack);
        layout->addLayout(row);
        // Made once the tree has its model, as the window does.
        presenterObject.reset(new FolderPresenter(&model, &sorted, &documents, &view, &header,
                                                  nullptr, &newFolder, &newGroup, &remove, &rename,
                                                  &editSettings, &menu, &views, &log, nullptr));
        header.setStackedWidget(&stack);
        header.setFolderPresenter(presenterObject.data());
        window.resize(700, 500);
    }
    ~PresenterFixture()
    {
        // The service's pointer does not keep the store alive, so it is cleared before the
        // members, the store among them, are destroyed.
        IDatabaseService::instance()->setDataStore({});
        IProfileService::setOverwritten({});
    }

    bool show()
    {
        view.expandAll();
        window.show();
        window.activateWindow();
        view.setFocus();
        return QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000));
    }

    QModelIndex indexOf(const Filter *filter) const
    {
        return CollectionsFixture::find(sorted, filter);
    }

    void click(const QModelIndex &index)
    {
        // The row must be in sight: under a collapsed parent visualRect() is empty and the click
        // lands elsewhere. show() and addFolder() leave the tree expanded.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          view.visualRect(index).center());
    }

    Folder *addFolder(const QString &name, Filter *parent = nullptr)
    {
        auto *folder = new Folder(name, parent, collections.library, nullptr, false);
        collections.library->addFolders({folder});
        view.expandAll();
        return folder;
    }

    QStringList recorded() const
    {
        QStringList events;
        for (int i = 0; i < log.count(); ++i) {
            const Event event = log.fetchEvent(i);
            // Action "A" with method "B" reads "A/B"; an event without a method ends in the slash.
            events.append(event.get(Event::Action).toString() + QLatin1Char('/')
                          + event.get(Event::Method).toString());
        }
        return events;
    }

    // An item view puts its inline editor inside the viewport, so this is null while no row is
    // edited. A closed editor is deleted later and may still be found until events are processed.
    QLineEdit *editor() const { return view.viewport()->findChild<QLineEdit *>(); }

    IProfileService::Pointer profiles;
    CollectionsFixture collections;
    DocumentCopyMovePolicy policy;
    FiltersModel model;
    FolderSortModel sorted;
    // First of the widgets: it outlives those it holds.
    QWidget window;
    FiltersView view;
    FolderDocumentsFilter documents;
    GroupSettingsWidget header;
    QStackedWidget stack;
    QTabBar tabBar;
    QWidget documentsPage;
    FilterViewsController views;
    QAction newFolder {QStringLiteral("New Folder...")};
    QAction newGroup {QStringLiteral("New Group...")};
    QAction remove {QStringLiteral("Remove")};
    QAction rename {QStringLiteral("Rename")};
    QAction editSettings {QStringLiteral("Edit Settings")};
    QMenu menu;
    FakeEventLog log;
    // Declared last so that it is destroyed first, while the models, widgets and actions it points
    // to still exist.
    QScopedPointer<FolderPresenter> presenterObject;
    FolderPresenter &presenter() { return *presenterObject; }
};
