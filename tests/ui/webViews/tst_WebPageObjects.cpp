/*
 * Checks the objects that web pages use to talk to the application: sync state, group and folder
 * settings, native menus and prompts, drag and drop. Most tests call an object directly and watch
 * its signals or the library's data; some load a page that makes the same calls through the web
 * channel. WebPageLibrary supplies the ground for both, a synced library whose test server also
 * serves pages and converts group ids. An object needs its store set before it can find folders or
 * groups. Menus and prompts block their caller, so the answer is arranged before they are opened.
 */
#include "ui/WebDialogTesting.h"
#include "common/LogCapture.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/sync/FreshGroupServices.h"
#include "data/sync/SyncedLibrary.h"

#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/SharedGroup.h"
#include "data/sync/SyncNotification.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/settings/Settings.h"
#include "ui/webViews/JSDataStore.h"
#include "ui/webViews/JSDragDrop.h"
#include "ui/webViews/JSGroupSettings.h"
#include "ui/webViews/JSNativeUi.h"
#include "ui/webViews/WebView.h"

#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Registered below to run before main(), so the choice is made before any view is created.
static void useSoftwareRenderingForWebPageObjectTests()
{
    WebDialogTesting::useSoftwareRendering();
}
Q_CONSTRUCTOR_FUNCTION(useSoftwareRenderingForWebPageObjectTests)

// A synced library against the tests' service, whose server is also the
// account's web host: its pages get the root object. Fresh group services
// come first and go last.
struct WebPageLibrary : FreshGroupServices::Scope, SyncedLibrary::Library
{
    // The two bases are built before the members, so the service already exists when the host is
    // given its server.
    WebPageLibrary()
        : host(service.api.server)
    {
        // Returning true means that the response has been filled in here; false leaves the request
        // to the service behind. The lambda holds "this", so it reads the two maps as they are at
        // the time of each request and entries may be added later.
        service.intercept = [this](const TestHttpServer::Request &request,
                                   TestHttpServer::Response *response) {
            // The views renew the access token before loading the own pages.
            if (request.path() == ApiTestEnvironment::tokenPath()) {
                *response = ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                       QStringLiteral("refresh-2"));
                return true;
            }
            // Turns numeric group ids into uuids. A body listing id 42 is looked up as "g42" and
            // answered with {"g42": {"id": uuid}}. An id that is not in the map is left out of the
            // answer, which is how the tests get an unknown group.
            if (request.path() == "/ids/" && request.method == "POST") {
                QVariantMap converted;
                for (const QVariant &entry : JsonUtils::parse(request.body).toList()) {
                    const QString key = QStringLiteral("g")
                            + entry.toMap().value(QStringLiteral("id")).toString();
                    if (legacyGroups.contains(key))
                        converted.insert(key,
                                         QVariantMap {{QStringLiteral("id"), legacyGroups[key]}});
                }
                *response = ApiTestEnvironment::json(200, converted);
                return true;
            }
            // The script stands in the page's head and runs as soon as it is parsed. A page that
            // needs the root object must therefore define webChannelReadyCallback() itself.
            if (pages.contains(request.path())) {
                *response = TestHttpServer::text(
                        200,
                        "<html><head><title>page</title><script>" + pages.value(request.path())
                                + "</script></head><body>page</body></html>",
                        "text/html");
                response->header("Cache-Control", "no-store");
                return true;
            }
            return false;
        };
    }

    // A shared group of the library known to the server by the legacy id.
    SharedGroup *addLegacyGroup(quint64 legacyId, const QString &name)
    {
        // Returns null if the store does not take the group, and then no legacy id is registered.
        // Otherwise the id leads to the group's remote uuid, which is read after the group has
        // been added.
        auto *group = new SharedGroup(name, qobject_cast<LibraryGroup *>(library()), nullptr,
                                      store.data());
        group->setName(name);
        if (!store->addGroupForTests(group))
            return nullptr;
        legacyGroups.insert(QStringLiteral("g%1").arg(legacyId), group->remoteUuid());
        return group;
    }

    // A folder of the personal library synced under the uuid.
    Folder *addSyncedFolder(const QString &name, const QString &uuid)
    {
        // The folder joins the library before the map entry is made, because the entry is keyed by
        // the id that the store gives for the folder. The entry is what lets the folder be found
        // by the uuid.
        auto *folder = new Folder(name, nullptr, library(), nullptr, false);
        library()->addFolder(folder);
        store->folderSyncMap()->createCommitted(store->idFromFolder(folder), uuid, 1);
        return folder;
    }

    // Registers the script first and then returns the address, so the page is there before anyone
    // can load it. A second call with the same path replaces the script.
    QUrl page(const QByteArray &path, const QByteArray &script)
    {
        pages.insert(path, script);
        return service.api.server.url(QString::fromLatin1(path));
    }

    // Declared first among the members and therefore destroyed last of them, but still before the
    // service in the base class whose server it uses.
    WebDialogTesting::AccountWebHost host;
    QHash<QString, QString> legacyGroups; // "g<id>" to the group's uuid
    QHash<QByteArray, QByteArray> pages;
};

// The sync state and group switching of the data-store object.
class JSDataStoreTest : public QObject
{
    Q_OBJECT

private:
    // The state the object reads at each start and end of a sync, in order.
    static void recordStates(RemoteDataStore *store, JSDataStore *js, QStringList *states)
    {
        // Call this after setRemoteDataStore(): Qt runs slots in the order of their connection, so
        // the object has then updated its state before it is read here. With the object as context
        // the connection ends when the object does. The list is written through the pointer and
        // has to live as long as syncs are running.
        QObject::connect(store, &RemoteDataStore::synchronising, js,
                         [js, states](bool running, const SynchronizeJob::Pointer &) {
                             states->append(QStringLiteral("%1:%2").arg(running ? "start" : "end",
                                                                        js->syncState()));
                         });
    }

private slots:
    void statesOfSuccessfulSyncs()
    {
        WebPageLibrary l;
        JSDataStore js;
        // The state has to be readable before any store is set, and setting an idle store must not
        // change it.
        QCOMPARE(js.syncState(), QStringLiteral("NotSynced"));
        js.setRemoteDataStore(l.store.data());
        QCOMPARE(js.remoteDataStore(), l.store.data());
        QCOMPARE(js.syncState(), QStringLiteral("NotSynced"));
        QStringList states;
        recordStates(l.store.data(), &js, &states);
        QSignalSpy callbacks(&js, &JSDataStore::triggerPostSyncCallback);

        QVERIFY(l.sync(SyncManager::FullSync));
        // Each sync adds two entries, one when it starts and one when it ends, so two syncs leave
        // four.
        QCOMPARE(states, (QStringList {"start:Syncing", "end:SyncCompleted"}));
        QCOMPARE(js.syncState(), QStringLiteral("SyncCompleted"));
        QCOMPARE(callbacks.count(), 1);
        // The signal comes after a sync even when no callback was set; it then carries an empty
        // text.
        QCOMPARE(callbacks.at(0).at(0).toString(), QString());

        js.setPostSyncCallback(QStringLiteral("refreshGroups()"));
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(callbacks.count(), 2);
        QCOMPARE(callbacks.at(1).at(0).toString(), QStringLiteral("refreshGroups()"));
        QCOMPARE(states.size(), 4);
    }

    void aFailedSyncStaysFailedUntilTheNext()
    {
        WebPageLibrary l;
        JSDataStore js;
        js.setRemoteDataStore(l.store.data());
        QStringList states;
        QList<int> severities;
        QStringList statesAfterErrors;
        // Connected after the object got its store, so the state read here is the one that the
        // object has already set in reply to the error.
        connect(l.store.data(), &RemoteDataStore::firstError, &js,
                [&](const QSharedPointer<SyncNotification> &notification) {
                    severities.append(notification->severity());
                    statesAfterErrors.append(js.syncState());
                });
        recordStates(l.store.data(), &js, &states);
        // Makes the documents request fail with a server error in the first sync. The second sync
        // below succeeds without any change to the setup, so the fault must be used up by then.
        l.service.fault(StatefulWebService::documentsPath(), 1,
                        TestHttpServer::text(500, "{}", "application/json"));
        QVERIFY(!l.sync(SyncManager::FullSync));
        QVERIFY(!severities.isEmpty());
        // Smaller values are more serious. The first error must lie below UserWarningNotFatal, the
        // limit from which errors leave the state alone.
        QVERIFY(severities.first() < SyncNotification::UserWarningNotFatal);
        QCOMPARE(statesAfterErrors.first(), QStringLiteral("SyncFailed"));
        // The end of the sync must not cover up the failure: the state was SyncFailed before the
        // end was signalled and still is afterwards.
        QCOMPARE(states, (QStringList {"start:Syncing", "end:SyncFailed"}));
        QCOMPARE(js.syncState(), QStringLiteral("SyncFailed"));

        QVERIFY(l.sync(SyncManager::FullSync));
        // Skips the two entries of the failed sync. Starting anew is what clears the failure.
        QCOMPARE(states.mid(2), (QStringList {"start:Syncing", "end:SyncCompleted"}));
    }

    // The rows lie on both sides of the limit: UserWarning is the last severity that marks the
    // sync as failed, UserWarningNotFatal the first that does not.
    void errorsOfLowSeverityKeepTheState_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("state");
        QTest::newRow("Unexpected") << int(SyncNotification::Unexpected) << "SyncFailed";
        QTest::newRow("UserWarning") << int(SyncNotification::UserWarning) << "SyncFailed";
        QTest::newRow("UserWarningNotFatal")
                << int(SyncNotification::UserWarningNotFatal) << "Syncing";
        QTest::newRow("Info") << int(SyncNotification::Info) << "Syncing";
    }

    void errorsOfLowSeverityKeepTheState()
    {
        QFETCH(int, severity);
        QFETCH(QString, state);
        WebPageLibrary l;
        JSDataStore js;
        js.setRemoteDataStore(l.store.data());
        // Start and error are emitted by hand, so no real sync runs and nothing but the severity
        // decides the outcome. The job pointer is null, which the object has to cope with.
        emit l.store->synchronising(true, SynchronizeJob::Pointer());
        emit l.store->firstError(QSharedPointer<SyncNotification>(new SyncNotification(
                SyncNotification::Unknown, QStringLiteral("text"), QString(),
                SyncNotification::Severity(severity), SyncNotification::CorvantaProvider)));
        QCOMPARE(js.syncState(), state);
    }

    void aNewStoreStartsOverAndAGoneStoreIsLeft()
    {
        // Lives outside the inner block so that it outlasts the library and its store.
        JSDataStore js;
        {
            WebPageLibrary l;
            js.setRemoteDataStore(l.store.data());
            emit l.store->synchronising(true, SynchronizeJob::Pointer());
            QCOMPARE(js.syncState(), QStringLiteral("Syncing"));
            // The same store again changes nothing.
            js.setRemoteDataStore(l.store.data());
            QCOMPARE(js.syncState(), QStringLiteral("Syncing"));
        }
        // The store went with the inner block. The object must have noticed and give null, not a
        // pointer to something destroyed.
        QCOMPARE(js.remoteDataStore(), nullptr);
        // Without a store these do nothing.
        js.sync();
        js.pushSync();
        QSignalSpy switches(&js, &JSDataStore::switchToGroup);
        // The call must neither crash nor signal when there is no store to look the group up in.
        js.selectGroup(42);
        QCOMPARE(switches.count(), 0);
    }

    void selectGroup()
    {
        LogCapture log;
        WebPageLibrary l;
        // Registers the group under "g42", so the number given by a page can be converted to the
        // uuid by which the store knows the group.
        SharedGroup *lab = l.addLegacyGroup(42, QStringLiteral("Lab"));
        QVERIFY(lab);
        JSDataStore js;
        js.setRemoteDataStore(l.store.data());
        QSignalSpy switches(&js, &JSDataStore::switchToGroup);
        js.selectGroup(42);
        QCOMPARE(switches.count(), 1);
        // The signal carries a Group pointer; the cast gives both sides of the comparison the same
        // type.
        QCOMPARE(switches.first().at(0).value<Group *>(), static_cast<Group *>(lab));

        // Id 77 is missing from the server's answer. The earlier count of 1 must stay and the
        // request must leave a warning that names the id.
        js.selectGroup(77);
        QCOMPARE(switches.count(), 1);
        QVERIFY(log.text().contains(
                QLatin1String("Web requested client to switch to non-existent group ")));
        QVERIFY(log.text().contains(QLatin1String("77")));
    }

    // The page of the account's own server reads the state and switches
    // groups through the web channel.
    void pageUsesTheObject()
    {
        WebPageLibrary l;
        SharedGroup *lab = l.addLegacyGroup(42, QStringLiteral("Lab"));
        auto *js = new JSDataStore;
        js->setRemoteDataStore(l.store.data());
        QSignalSpy switches(js, &JSDataStore::switchToGroup);
        WebView view;
        view.replaceCorvantaScriptObject(js, QString());
        view.resize(400, 300);
        view.show();
        // Calls through the channel answer by callback, so the page writes the state into its
        // title first and selects the group from inside that callback. Seeing the title therefore
        // means that the group request is on its way.
        view.load(l.page("/state",
                         "function webChannelReadyCallback(o) {"
                         " o.syncState(function(s) { document.title = s;"
                         " o.selectGroup(42); }); }"));
        QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("NotSynced"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(switches.count(), 1, 10000);
        QCOMPARE(switches.first().at(0).value<Group *>(), static_cast<Group *>(lab));
    }
};

// The group-settings object over folders and groups of a synced library.
class JSGroupSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Keys are written in different cases on purpose, since their case must not matter. Downloads
    // are on for SyncAllFiles and off for the other two.
    void folderSyncPolicyByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("SyncNoFiles in lower case")
                << "syncnofiles" << int(SyncedFilter::SyncNoFiles) << false;
        QTest::newRow("SyncAllFiles") << "SyncAllFiles" << int(SyncedFilter::SyncAllFiles) << true;
        QTest::newRow("selected collections in capitals")
                << "SYNCFILESINSELECTEDCOLLECTIONS"
                << int(SyncedFilter::SyncFilesInSelectedCollections) << false;
    }

    // Follows one policy all the way: set by uuid and key, seen on the folder, read back by name
    // and found again after the library was reopened.
    void folderSyncPolicyByKey()
    {
        QFETCH(QString, key);
        QFETCH(int, policy);
        QFETCH(bool, downloads);
        const QString uuid = QStringLiteral("f-reading");
        WebPageLibrary l;
        Folder *folder = l.addSyncedFolder(QStringLiteral("Reading"), uuid);
        // The opposite first, so that the switch must change.
        folder->setSyncDownloadFiles(!downloads);
        JSGroupSettings js;
        js.setRemoteDataStore(l.store.data());
        // The uuid must lead to the very same folder object, not to an equal one.
        QCOMPARE(js.syncedFilterFromFolderId(uuid), static_cast<SyncedFilter *>(folder));
        js.setFolderSyncPolicy(uuid, key);
        QCOMPARE(int(folder->syncPolicy()), policy);
        QCOMPARE(folder->syncDownloadFiles(), downloads);
        // The expected name comes from the enum itself, so reading back gives the declared
        // spelling: "syncnofiles" goes in and "SyncNoFiles" comes out.
        const QString keyName = QString::fromLatin1(
                QMetaEnum::fromType<SyncedFilter::SyncPolicy>().valueToKey(policy));
        QCOMPARE(js.getFolderSyncPolicy(uuid), keyName);

        // Kept in the library file.
        l.open();
        // Looked up afresh by its uuid, because the library was opened again and the former
        // pointer belongs to the time before.
        Folder *reopened = l.store->folderFromRemoteUuid(uuid);
        QVERIFY(reopened);
        QCOMPARE(int(reopened->syncPolicy()), policy);
        QCOMPARE(reopened->syncDownloadFiles(), downloads);
    }

    void unknownTargetsAndKeysChangeNothing()
    {
        LogCapture log;
        const QString uuid = QStringLiteral("f-kept");
        WebPageLibrary l;
        Folder *folder = l.addSyncedFolder(QStringLiteral("Kept"), uuid);
        // Fixed starting values, chosen so that each refused call below would have changed
        // something had it been accepted.
        folder->setSyncPolicy(SyncedFilter::SyncAllFiles);
        folder->setSyncDownloadFiles(true);
        folder->setAccessType(SyncedFilter::PrivateAccess);
        SharedGroup *lab = l.addLegacyGroup(42, QStringLiteral("Lab"));
        lab->setSyncPolicy(SyncedFilter::SyncAllFiles);
        JSGroupSettings js;
        js.setRemoteDataStore(l.store.data());
        // Created after the setup so that the changes made there are not counted.
        QSignalSpy folderChanges(folder, &SyncedFilter::syncDataChanged);

        // The calls pair one bad part with good ones: an unknown policy for a known folder, a
        // known policy for an unknown folder, an unknown access type, and a group id that the
        // server cannot convert.
        js.setFolderSyncPolicy(uuid, QStringLiteral("SyncSomeFiles"));
        js.setFolderSyncPolicy(QStringLiteral("f-missing"), QStringLiteral("SyncNoFiles"));
        js.setFolderAccessType(uuid, QStringLiteral("HiddenAccess"));
        js.setGroupUploadAttachedFiles(99, false);
        js.setGroupDownloadAttachedFiles(99, true);
        QCOMPARE(folderChanges.count(), 0);
        QCOMPARE(folder->syncPolicy(), SyncedFilter::SyncAllFiles);
        QVERIFY(folder->syncDownloadFiles());
        QCOMPARE(lab->syncPolicy(), SyncedFilter::SyncAllFiles);
        // Reading from unknown targets gives neutral values, an empty text or false, and not an
        // error.
        QCOMPARE(js.getFolderSyncPolicy(QStringLiteral("f-missing")), QString());
        QVERIFY(!js.getGroupUploadAttachedFiles(99));
        // Each refused request must name its bad part in the log, be it the key, the uuid or the
        // group id.
        QVERIFY(log.text().contains(QLatin1String("SyncSomeFiles")));
        QVERIFY(log.text().contains(QLatin1String("f-missing")));
        QVERIFY(log.text().contains(QLatin1String("HiddenAccess")));
        QVERIFY(log.text().contains(QLatin1String("unknown group 99")));

        // A good key for the same folder must still work after the refusals, which shows that they
        // were due to the values and not to a folder that cannot be changed.
        js.setFolderAccessType(uuid, QStringLiteral("publicaccess"));
        QCOMPARE(folder->accessType(), SyncedFilter::PublicAccess);
        QCOMPARE(js.getFolderAccessType(uuid), QStringLiteral("PublicAccess"));
    }

    void groupUploadAndDownload()
    {
        WebPageLibrary l;
        SharedGroup *lab = l.addLegacyGroup(42, QStringLiteral("Lab"));
        lab->setSyncPolicy(SyncedFilter::SyncAllFiles);
        JSGroupSettings js;
        js.setRemoteDataStore(l.store.data());
        // Uploading is not a flag of its own but read from the policy: SyncAllFiles counts as on.
        QVERIFY(js.getGroupUploadAttachedFiles(42));

        // Off becomes SyncFilesInSelectedCollections and not SyncNoFiles; on goes back to
        // SyncAllFiles.
        js.setGroupUploadAttachedFiles(42, false);
        QCOMPARE(lab->syncPolicy(), SyncedFilter::SyncFilesInSelectedCollections);
        QVERIFY(!js.getGroupUploadAttachedFiles(42));
        js.setGroupUploadAttachedFiles(42, true);
        QCOMPARE(lab->syncPolicy(), SyncedFilter::SyncAllFiles);

        // Downloading is a separate flag on the group and is switched both ways.
        js.setGroupDownloadAttachedFiles(42, true);
        QVERIFY(lab->syncDownloadFiles());
        QVERIFY(js.getGroupDownloadAttachedFiles(42));
        js.setGroupDownloadAttachedFiles(42, false);
        QVERIFY(!js.getGroupDownloadAttachedFiles(42));
    }

    void libraryAndPublicationsPolicies()
    {
        WebPageLibrary l;
        auto *library = qobject_cast<LibraryGroup *>(l.library());
        QVERIFY(library);
        JSGroupSettings js;
        js.setRemoteDataStore(l.store.data());
        // These two have no uuid or legacy id that a page could name, so the object is given their
        // filters directly and has methods of its own for each.
        js.setAllDocumentsFilter(library->allDocumentsFilter());
        js.setMyPublicationsFilter(library->myPublicationsFilter());

        // The policy set for the whole library must arrive at the library group itself, together
        // with its download flag.
        js.setFolderSyncPolicyMyLibrary(QStringLiteral("syncnofiles"));
        QCOMPARE(library->syncPolicy(), SyncedFilter::SyncNoFiles);
        QVERIFY(!library->syncDownloadFiles());
        QCOMPARE(js.getFolderSyncPolicyMyLibrary(), QStringLiteral("SyncNoFiles"));

        js.setFolderSyncPolicyMyPublications(QStringLiteral("SyncAllFiles"));
        QCOMPARE(library->myPublicationsFilter()->syncPolicy(), SyncedFilter::SyncAllFiles);
        QVERIFY(library->myPublicationsFilter()->syncDownloadFiles());
        QCOMPARE(js.getFolderSyncPolicyMyPublications(), QStringLiteral("SyncAllFiles"));
    }

    // No store is set: these calls merely keep a value or emit a signal, and carrying out the
    // request is left to whoever listens.
    void requestsOfThePage()
    {
        JSGroupSettings js;
        QSignalSpy modified(&js, &JSGroupSettings::modified);
        QSignalSpy closed(&js, &JSGeneral::closeSignal);
        QSignalSpy changeFolder(&js, &JSGroupSettings::changeFolderSignal);
        QSignalSpy deleteGroup(&js, &JSGroupSettings::deleteCurrentLocalSharedGroupSignal);
        js.setSettingsChanged(true);
        js.closeView();
        js.setChangeFolderCallback(QStringLiteral("pick()"));
        js.changeFolder();
        js.setDeleteCallback(QStringLiteral("gone()"));
        js.deleteCurrentLocalSharedGroup();
        // Two reports: true from setSettingsChanged(), then a false one, although the test does
        // not pass false anywhere.
        QCOMPARE(modified.count(), 2);
        QCOMPARE(modified.at(0).at(0).toBool(), true);
        QCOMPARE(modified.at(1).at(0).toBool(), false);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(changeFolder.count(), 1);
        QCOMPARE(deleteGroup.count(), 1);
        // The callbacks are kept as script text and are not run by the object.
        QCOMPARE(js.changeFolderCallback(), QStringLiteral("pick()"));
        QCOMPARE(js.deleteCallback(), QStringLiteral("gone()"));
    }
};

// Native menus and prompts for pages, run as the user answers them.
class JSNativeUiTest : public QObject
{
    Q_OBJECT

private:
    // Runs the answer on the first popup menu that opens.
    static void answerMenu(const std::function<void(QMenu *)> &answer)
    {
        QTimer::singleShot(20, [answer] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                answer(menu);
                return;
            }
            answerMenu(answer);
        });
    }

private slots:
    void enumsAreProperties()
    {
        QWidget widget;
        JSNativeUi ui(&widget);
        // Pages see the enum values as plain numbers, so the numbers themselves are part of the
        // interface. 1024 and 4194304 are Qt's own values for OK and Cancel, which allows them to
        // pass between page and message box unchanged.
        QCOMPARE(ui.property("OkButton").toInt(), 1024);
        QCOMPARE(ui.property("CancelButton").toInt(), 4194304);
        QCOMPARE(ui.property("WarningMessage").toInt(), 2);
    }

    void promptWithoutButtonsHasOk()
    {
        QWidget widget;
        widget.show();
        JSNativeUi ui(&widget);
        QStringList buttonTexts;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString informative;
        // Must be in place before showPrompt(), which returns only when the box is answered. The
        // box is read inside the lambda while it is still open.
        WebDialogTesting::ModalAnswerer<QMessageBox> answer([&](QMessageBox *box) {
            for (QAbstractButton *button : box->buttons())
                buttonTexts.append(button->text());
            icon = box->icon();
            informative = box->informativeText();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        // With an empty list and no default, the box must still offer a way out: a single OK
        // button, reported as 1024. Message type 2 shows as the warning icon.
        QCOMPARE(ui.showPrompt(2, QStringLiteral("Title"), QStringLiteral("Text"),
                               QStringLiteral("More"), {}, 0),
                 1024);
        QCOMPARE(buttonTexts.size(), 1);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(informative, QStringLiteral("More"));
    }

    void promptAnswersWithThePressedButton()
    {
        QWidget widget;
        JSNativeUi ui(&widget);
        int buttons = 0;
        bool noIsDefault = false;
        WebDialogTesting::ModalAnswerer<QMessageBox> answer([&](QMessageBox *box) {
            buttons = box->buttons().size();
            // The default button is compared by identity, so the last argument of showPrompt() has
            // to select the button that was made for NoButton and not add another.
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            // No is pressed and No must be returned, the page's own constant for that button.
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        QCOMPARE(ui.showPrompt(1, QStringLiteral("Title"), QStringLiteral("Keep?"), QString(),
                               {JSNativeUi::YesButton, JSNativeUi::NoButton}, JSNativeUi::NoButton),
                 int(JSNativeUi::NoButton));
        QCOMPARE(buttons, 2);
        QVERIFY(noIsDefault);
    }

    // The page's list of buttons crosses the web channel as a list of
    // numbers.
    void pagePromptsThroughTheChannel()
    {
        WebPageLibrary l;
        WebView view;
        // Declared after the view it is built on, so it is destroyed before the view.
        JSNativeUi ui(&view);
        view.corvantaScriptObject()->addModule(QStringLiteral("nativeUi"), &ui);
        view.resize(400, 300);
        view.show();
        int buttons = 0;
        WebDialogTesting::ModalAnswerer<QMessageBox> answer([&](QMessageBox *box) {
            buttons = box->buttons().size();
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        // 16384 is Yes and 65536 is No, which is also the default here. The answer returns through
        // the callback, so pressing No must give the title "answer 65536".
        view.load(l.page("/prompt",
                         "function webChannelReadyCallback(o) {"
                         " o.module('nativeUi', false, function(ui) {"
                         "  ui.showPrompt(1, 'Title', 'Keep?', '', [16384, 65536], 65536,"
                         "   function(r) { document.title = 'answer ' + r; }); }); }"));
        QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("answer 65536"), 20000);
        QCOMPARE(buttons, 2);
    }

    // A chosen entry is reported by its index, counted from 0; a menu closed without a choice
    // gives -1.
    void menus_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("result");
        QTest::newRow("first chosen") << true << 0;
        QTest::newRow("dismissed") << false << -1;
    }

    void menus()
    {
        QFETCH(bool, choose);
        QFETCH(int, result);
        QWidget widget;
        widget.resize(300, 200);
        widget.show();
        // The menu's place is worked out from the widget's place on the screen, so the window has
        // to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        JSNativeUi ui(&widget);
        QStringList texts;
        QList<bool> checkable;
        QList<bool> checked;
        QPoint at;
        // Everything is copied from the menu before it is answered, since the answer closes it and
        // its actions may be gone once showMenu() has returned.
        answerMenu([&](QMenu *menu) {
            at = menu->pos();
            for (QAction *action : menu->actions()) {
                texts.append(action->text());
                checkable.append(action->isCheckable());
                checked.append(action->isChecked());
            }
            // Clicks the middle of the first entry, although the second one is marked as current:
            // the result must follow the click and not the mark.
            if (choose)
                QTest::mouseClick(menu, Qt::LeftButton, {},
                                  menu->actionGeometry(menu->actions().first()).center());
            else
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        // The last argument is the index of the current entry. With 1, "Year" alone is checkable
        // and checked, and the other two stay plain.
        QCOMPARE(ui.showMenu(10, 20, {"Title", "Year", "Author"}, 1), result);
        QCOMPARE(texts, (QStringList {"Title", "Year", "Author"}));
        QCOMPARE(checkable, (QList<bool> {false, true, false}));
        QCOMPARE(checked, (QList<bool> {false, true, false}));
        // The position is given relative to the widget, so 10, 20 has to be converted to screen
        // coordinates for the comparison.
        QCOMPARE(at, widget.mapToGlobal(QPoint(10, 20)));
        // No answer is prepared for this call, so an empty list must return -1 at once without
        // opening a menu that would block.
        QCOMPARE(ui.showMenu(10, 20, {}, -1), -1);
    }
};

// The drag-and-drop object tells the page each hovered item once.
class JSDragDropTest : public QObject
{
    Q_OBJECT

private slots:
    void hoverAndDrop()
    {
        JSDragDrop js;
        QSignalSpy hovers(&js, &JSDragDrop::hover);
        QSignalSpy drops(&js, &JSDragDrop::drop);
        // The very first call is reported even though its text is empty. The five calls give three
        // signals, for the empty text, "a" and "b"; the repeated ones are swallowed.
        js.setHovering(QString());
        js.setHovering(QString());
        js.setHovering(QStringLiteral("a"));
        js.setHovering(QStringLiteral("a"));
        js.setHovering(QStringLiteral("b"));
        QCOMPARE(hovers.count(), 3);
        QCOMPARE(hovers.at(2).at(0).toString(), QStringLiteral("b"));
        // Unlike hovering, dropping the same item twice is two events, and both are signalled.
        js.setDrop(QStringLiteral("b"));
        js.setDrop(QStringLiteral("b"));
        QCOMPARE(drops.count(), 2);
        js.setPathItems(QStringLiteral("root/child"));
        QCOMPARE(js.pathItems(), QStringLiteral("root/child"));
    }
};

// Calls of a page made before the web channel is up, replayed by the
// proxy script.
class GroupSettingsProxyTest : public QObject
{
    Q_OBJECT

private slots:
    void callsBeforeTheChannelAreReplayed()
    {
        auto *js = new JSDataStore;
        // What each resize found already set shows the order of the replay.
        QStringList calls;
        // Connected before the page is loaded so that no replayed resize is missed. The text takes
        // in the post-sync callback as it is at that moment, which reveals what was replayed
        // before.
        connect(js, &JSGeneral::resizeRequested, js, [&](QSize size) {
            calls.append(QStringLiteral("resize %1x%2 after '%3'")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(js->postSyncCallback()));
        });
        js->setCanResize(true);
        QFile script(QStringLiteral(":/src/ui/GroupSettingsProxy.js"));
        QVERIFY(script.open(QIODevice::ReadOnly));

        WebPageLibrary l;
        WebView view;
        // The proxy script is handed over together with the object, before the load, since the
        // page uses CorvantaDorazer as soon as it is parsed.
        view.replaceCorvantaScriptObject(js, QString::fromUtf8(script.readAll()));
        view.resize(400, 300);
        view.show();
        // The page calls at once, long before the channel is ready.
        view.load(l.page("/proxy",
                         "CorvantaDorazer.resize(10, 10);"
                         "CorvantaDorazer.setPostSyncCallback('first()');"
                         "CorvantaDorazer.setOnShowCallback('shown()');"
                         "CorvantaDorazer.setPostSyncCallback('second()');"
                         "CorvantaDorazer.resize(30, 40);"));
        // The on-show callback is the last of the three methods to be called for the first time,
        // so once it is set, the resize and the post-sync callback have been replayed too.
        QTRY_VERIFY_WITH_TIMEOUT(!js->onShowCallback().isEmpty(), 20000);
        QTRY_COMPARE(calls.size(), 1);
        QCOMPARE(js->postSyncCallback(), QStringLiteral("second()"));
        QCOMPARE(js->onShowCallback(), QStringLiteral("shown()"));
        // Replayed once each, with the last arguments, in the order of the
        // first calls.
        QCOMPARE(calls, QStringList {QStringLiteral("resize 30x40 after ''")});
        // Leaves time for a second, unwanted replay to show itself before the count is checked
        // again.
        QTest::qWait(300);
        QCOMPARE(calls.size(), 1);

        // Once the channel is up, calls go straight through.
        WebDialogTesting::evaluate(&view, QStringLiteral("CorvantaDorazer.resize(5, 6);"));
        // The post-sync callback has been set by now, so this resize reports 'second()', the later
        // of the page's two values.
        QTRY_COMPARE(calls.size(), 2);
        QCOMPARE(calls.last(), QStringLiteral("resize 5x6 after 'second()'"));
    }
};

CORVANTA_TEST_CLASS(JSDataStoreTest)
CORVANTA_TEST_CLASS(JSGroupSettingsTest)
CORVANTA_TEST_CLASS(JSNativeUiTest)
CORVANTA_TEST_CLASS(JSDragDropTest)
CORVANTA_TEST_CLASS(GroupSettingsProxyTest)
#include "tst_WebPageObjects.moc"
