#pragma once

#include "common/StatefulWebService.h"
#include "common/TestHttpServer.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// The visible tool bar button of the window action of that name. The tool
// bar shows and hides its buttons when it lays itself out again after a mode
// change, so this waits a moment for the button.
inline QToolButton *toolBarButton(MainWindow *window, const QString &actionName)
{
    QToolButton *found = nullptr;
    TestTime::waitFor(
            [&] {
                for (QToolButton *button : window->findChildren<QToolButton *>()) {
                    if (button->isVisible() && button->defaultAction()
                        && button->defaultAction()->objectName() == actionName) {
                        found = button;
                        return true;
                    }
                }
                return false;
            },
            10000);
    return found;
}

// The synced store over a TestLibraryStore file, so that a test can fill the
// library the window opens, shared groups included.
class SyncedLibraryFileStore : public RemoteDataStore
{
public:
    SyncedLibraryFileStore(const QString &path, const Account &account, const QString &,
                           QObject *parent, const QSharedPointer<DatabaseLoader> &)
        : RemoteDataStore(path, account, parent)
    { }
};

// A main window over a real library file in a temporary folder, signed in as
// the file's account, with the tests' stateful web service as the server.
// The library is filled through `library` before open(); close() tears the
// window down as the application does, and the file can be read afterwards.
class MainWindowFixture
{
public:
    MainWindowFixture()
    {
        Account::setEmailSession(email);
        Account::setProfileUuidSession(library.account().profileUuid());
        Settings::global()->setValue(Settings::General_UserDataPath, library.folder(),
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::CorvantaWeb_UserEmail, email,
                                     Settings::RunOnlyStorage);
        // A free port of its own, so the window's server never meets another.
        Settings::global()->setValue(Settings::General_HttpServerPort, freePort(),
                                     Settings::RunOnlyStorage);
    }

    ~MainWindowFixture()
    {
        close();
        library.close();
        Account::setEmailSession(QString());
        Account::setProfileUuidSession(QString());
        for (Settings::Key key : {Settings::General_UserDataPath, Settings::CorvantaWeb_UserEmail,
                                  Settings::General_HttpServerPort})
            Settings::global()->remove(key);
    }

    // The library as the synced store sees it, for filling before open().
    RemoteDataStore *synced()
    {
        if (!library.store || !qobject_cast<RemoteDataStore *>(library.store.data()))
            library.openAs<SyncedLibraryFileStore>();
        return static_cast<RemoteDataStore *>(library.store.data());
    }
    LibraryGroup *personal() { return qobject_cast<LibraryGroup *>(synced()->groupFromId(0)); }

    Document::Pointer addDocument(Group *group, const QString &title, bool trashed = false)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        group->addDocuments({document});
        if (trashed)
            document->setFieldValue(DocumentEnums::DeletionPendingField, true);
        return document;
    }

    Folder *addFolder(Group *group, const QString &name, Folder *parent = nullptr)
    {
        auto *folder = new Folder(name, parent, group, synced(), false);
        group->addFolders({folder});
        return folder;
    }

    // A group of the user's on the service as in the library: a sync that
    // lists the user's groups and misses one the library holds takes it for
    // a group the user has left and removes it with its documents.
    SharedGroup *addSharedGroup(const QString &name)
    {
        auto *group = new SharedGroup(name, personal(), nullptr, synced());
        group->setName(name);
        synced()->addSharedGroupForTests(group);
        service.groups.append(StatefulWebService::groupRecord(
                group->remoteUuid(), name,
                service.selfProfile.value(QStringLiteral("id")).toString()));
        return group;
    }

    // Closes the test's own store and builds the window over the file.
    MainWindow *open()
    {
        library.close();
        window.reset(new MainWindow(nullptr));
        return window.data();
    }

    // Closes the window and opens another over a library folder of its own,
    // as the account's second machine does: same account and service, a
    // library that only its sync fills.
    MainWindow *showOnAnotherMachine(const QString &folder)
    {
        close();
        Settings::global()->setValue(Settings::General_UserDataPath, folder,
                                     Settings::RunOnlyStorage);
        return show();
    }

    // The same over a window class of the test's own.
    template<class Window>
    Window *openAs()
    {
        library.close();
        auto *opened = new Window();
        window.reset(opened);
        return opened;
    }

    MainWindow *show(const QSize &size = QSize(1280, 800))
    {
        if (!window)
            open();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.data(), TestTime::scaled(5000)))
            return nullptr;
        // After the first show and paint, which place the window where the
        // stored geometry says: painted here, so that a busy machine cannot
        // put that placement after what the test does next.
        window->repaint();
        QCoreApplication::processEvents();
        window->resize(size);
        QCoreApplication::processEvents();
        return window.data();
    }

    // Also delivers what was queued for the store, so that its last holder
    // lets it go and the file is closed.
    void close()
    {
        window.reset();
        IDatabaseService::instance()->setDataStore({});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A child widget of the window by its object name.
    template<class Widget = QWidget>
    Widget *find(const char *name) const
    {
        return window->findChild<Widget *>(QLatin1String(name));
    }

    // The row of the collections tree whose label (rich text stripped) is
    // the one given, depth first.
    static QModelIndex findCollection(const QAbstractItemModel *model, const QString &label,
                                      const QModelIndex &parent = QModelIndex())
    {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString().remove(QRegularExpression("<[^>]*>")).trimmed() == label)
                return index;
            const QModelIndex below = findCollection(model, label, index);
            if (below.isValid())
                return below;
        }
        return {};
    }

    // Clicks the collection of that label in the collections tree; false
    // when the tree has none.
    bool clickCollection(const QString &label)
    {
        auto *view = find<QTreeView>("foldersView");
        if (!view)
            return false;
        view->expandAll();
        const QModelIndex index = findCollection(view->model(), label);
        if (!index.isValid())
            return false;
        view->scrollTo(index);
        // The window takes the collection over a queued call after the tree
        // has changed; until then it may still rebuild the list (and drop a
        // selection the test makes), however loaded the machine is.
        auto *presenter = window ? window->findChild<FolderPresenter *>() : nullptr;
        const bool changes = presenter && view->currentIndex() != index;
        QScopedPointer<QSignalSpy> selected(
                changes ? new QSignalSpy(presenter, &FolderPresenter::filterSelected) : nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(index).center());
        if (selected && (!selected->isEmpty() || selected->wait(10000)))
            QCoreApplication::sendPostedEvents(window.data(), QEvent::MetaCall);
        return true;
    }

    // Clicks a table's first rows, the first plainly and the others with
    // Ctrl, in a wide text column: the narrow ones at the front toggle marks.
    static void clickRows(QTableView *view, int count)
    {
        int column = view->model()->columnCount() - 1;
        while (column > 0 && (view->isColumnHidden(column) || view->columnWidth(column) < 40))
            --column;
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = view->model()->index(row, column);
            QTest::mouseClick(view->viewport(), Qt::LeftButton,
                              row ? Qt::ControlModifier : Qt::NoModifier,
                              view->visualRect(index).center());
        }
    }

    static QModelIndex collectionIndex(const QAbstractItemModel *model, const QString &label,
                                       const QModelIndex &parent)
    {
        return findCollection(model, label, parent);
    }

    // Forgets the window state a closed window stored (geometry, view,
    // splitters) and the start-up settings a test set, so that the next
    // window starts as on a first run.
    static void forgetWindowState()
    {
        for (Settings::Key key : {Settings::MainWindow_Geometry, Settings::MainWindow_Maximized,
                                  Settings::View_SelectedView, Settings::Debug_DisableSyncOnStartup,
                                  Settings::CorvantaWeb_Server})
            Settings::global()->remove(key);
        QSettings plain(GlobalSettingStore::fileName(), QSettings::NativeFormat);
        for (const char *key : {"geometry/newLibrarySplitter", "geometry/horizontalSplitter",
                                "geometry/verticalSplitter"})
            plain.remove(QLatin1String(key));
    }

    static int freePort() { return TestHttpServer::freeListeningPort(); }

    const QString email = QStringLiteral("reader@example.org");
    StatefulWebService service;
    TestLibraryStore library;
    QScopedPointer<MainWindow> window;
};
