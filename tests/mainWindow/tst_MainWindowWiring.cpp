#include "common/TestRegistry.h"
#include "common/FileWebService.h"
#include "common/QtWarningCapture.h"
#include "common/TestTime.h"
#include "common/WebPageClicks.h"
#include "mainWindow/DocumentCommandsFixture.h"
#include "mainWindow/MainWindowImportFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"
#include "mainWindow/RelatedDocumentsService.h"

#include "data/FavouritesFilter.h"
#include "data/NotificationTemplateMap.h"
#include "data/ResourceMapper.h"
#include "importExport/FolderManagerImport.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "organizer/Organizer.h"
#include "remote/WebServiceAccount.h"
#include "shared/log/LogMessageProcessor.h"
#include "shared/settings/Locations.h"
#include "importExport/watchFolders/MonitoredFolders.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentSimpleActionPanel.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/lists/FolderPresenter.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "data/LibraryGroup.h"
#include "ui/webViews/WebView.h"
#include "ui/dialogs/DebugDialog.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/menus/OpenOfficePluginMenus.h"
#include "ui/preferences/FolderMonitorForm.h"
#include "ui/preferences/PreferencesDialog.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The parts made elsewhere that the window hands its library, menus and
// commands to: the library's file organiser, the preferences and watched
// folders, the about box, the office plug-in menus and the view mode's
// usage event.
class MainWindowWiringTest : public QObject
{
    Q_OBJECT

    // Routes the fixture's server to a whole web service account.
    static void serve(MainWindowFixture &fixture, WebServiceAccount &account)
    {
        fixture.service.api.server.setHandler([&account](const TestHttpServer::Request &request) {
            return ApiTestEnvironment::response(account.answer(ApiTestEnvironment::call(request)));
        });
    }

    // Runs one sync of the window's library to its end; empty on success.
    static QString syncOnce(MainWindow *window)
    {
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        if (!store)
            return QStringLiteral("no synced store");
        QSignalSpy running(store, &RemoteDataStore::synchronising);
        window->synchronize();
        if (!TestTime::waitFor([&] { return !running.isEmpty(); }, 30000))
            return QStringLiteral("no sync started");
        if (!TestTime::waitFor(
                    [&] { return !running.last().first().toBool() && !store->isSyncing(); }, 60000))
            return QStringLiteral("the sync did not end");
        return QString();
    }

    // The Help menu's entry whose text holds the word.
    static QAction *helpEntry(MainWindow *window, const QString &word)
    {
        for (QAction *action : window->findChild<QMenu *>(QStringLiteral("helpMenu"))->actions())
            if (action->text().contains(word))
                return action;
        return nullptr;
    }

    // A page with one big link to the library document of that uuid.
    static QByteArray linkingPage(const QString &uuid)
    {
        return QStringLiteral("<html><body><a id=\"target\" style=\"display:block;"
                              "width:150px;height:80px\" href=\"corvanta://library/"
                              "document/%1\">Elsewhere</a></body></html>")
                .arg(uuid)
                .toUtf8();
    }

    // The window's own copy of a folder, read from the library file.
    static Folder *windowFolder(MainWindow *window, const QString &name)
    {
        for (Folder *folder : window->libraryGroup()->allFolders())
            if (folder->name() == name)
                return folder;
        return nullptr;
    }

    static QStringList selectedTitles(MainWindow *window)
    {
        QStringList titles;
        for (const Document::Pointer &document : window->documentsView()->selectedDocuments())
            titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
        return titles;
    }

    // Clicks the page's link once the page shows it; the document it names
    // is then selected.
    static bool clickDocumentLink(MainWindow *window, WebView *view)
    {
        if (!TestTime::waitFor(
                    [view] {
                        return WebPageClicks::evaluate(
                                       *view, QStringLiteral("!!document.getElementById('target')"))
                                .toBool();
                    },
                    20000))
            return false;
        if (selectedTitles(window) == QStringList {"Elsewhere"})
            return false;
        return WebPageClicks::clickElement(*view, QStringLiteral("target"));
    }

private slots:
    void init()
    {
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
    }

    void cleanup() { MainWindowFixture::forgetWindowState(); }

    // The window, the document editor's renames and the sync's downloads
    // use the library's own organiser, hooked to its store.
    void theLibrarysOrganiserIsTheWindows()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(store);
        const QSharedPointer<Organizer> organizer = store->organizer();
        QVERIFY(organizer);
        QCOMPARE(organizer->dataStore(), static_cast<DataStore *>(store));

        // Its settings are the library's: what the window's preferences
        // change is what the store's organiser reads.
        organizer->setRenameFileFormat(QStringLiteral("%t (%y)"));
        QCOMPARE(store->settings()->value(Settings::Organiser_RenameFilesFormat).toString(),
                 QStringLiteral("%t (%y)"));

        // The preferences dialog shows the library's organiser.
        MainWindowModalAnswer answer("PreferencesDialog", [](QWidget *dialog) {
            static_cast<QDialog *>(dialog)->reject();
        });
        window->findChild<QAction *>(QStringLiteral("actionOptions"))->trigger();
        QCOMPARE(answer.seen, 1);
        QVERIFY(window->preferencesDialog());
    }

    // Saving the organiser page with copying on puts the library's existing
    // files into the organiser folder.
    void savedOrganiserSettingsOrganiseTheExistingFiles()
    {
        QTemporaryDir files;
        QTemporaryDir organised;
        MainWindowFixture fixture;
        const QString pdf = writeDocumentCommandsPdf(files.filePath(QStringLiteral("kelp.pdf")));
        const Document::Pointer document
                = fixture.addDocument(fixture.personal(), QStringLiteral("Kelp forests"));
        document->setFiles({documentCommandsFileOf(pdf)});
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(store && store->organizer());
        store->organizer()->setOrganizerLocation(organised.path());
        store->organizer()->setCopyToCollectionEnabled(false);

        MainWindowModalAnswer answer("PreferencesDialog", [](QWidget *dialog) {
            auto *box = dialog->findChild<QGroupBox *>(QStringLiteral("groupOrganizeMyFiles"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            if (!box || !buttons) {
                static_cast<QDialog *>(dialog)->reject();
                return;
            }
            box->setChecked(true);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        // Tools → Options.
        window->findChild<QAction *>(QStringLiteral("actionOptions"))->trigger();
        QCOMPARE(answer.seen, 1);
        QVERIFY(store->organizer()->copyToCollectionEnabled());

        const auto organisedPdfs = [&] {
            QStringList found;
            QDirIterator it(organised.path(), {QStringLiteral("*.pdf")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found.append(QFileInfo(it.next()).fileName());
            return found;
        };
        QVERIFY2(TestTime::waitFor([&] { return !organisedPdfs().isEmpty(); }, 20000),
                 "no file reached the organiser folder");
        QVERIFY(QFile::exists(pdf));
    }

    // A file the sync downloads into a second home is named by the
    // library's rename pattern, not by the built-in one.
    void syncDownloadsAreNamedByTheLibrarysRenamePattern()
    {
        QTemporaryDir content;
        QTemporaryDir files;
        WebServiceAccount account(content.path());
        const QString pdf = writeDocumentCommandsPdf(files.filePath(QStringLiteral("upload.pdf")));
        {
            MainWindowFixture first;
            serve(first, account);
            const Document::Pointer document
                    = first.addDocument(first.personal(), QStringLiteral("Tidal gardens"));
            document->setFiles({documentCommandsFileOf(pdf)});
            MainWindow *window = first.show();
            QVERIFY(window);
            QCOMPARE(syncOnce(window), QString());
            // Uploaded: the window's copy of the attachment has the
            // service's id.
            const auto uploaded = [window] {
                for (const Document::Pointer &shown : window->libraryGroup()->documents())
                    for (const DocumentFile &file : shown->files())
                        if (!file.remoteFileUuid().isEmpty())
                            return true;
                return false;
            };
            if (!TestTime::waitFor(uploaded, 15000))
                QCOMPARE(syncOnce(window), QString());
            QTRY_VERIFY_WITH_TIMEOUT(uploaded(), 30000);
        }
        MainWindowFixture second;
        serve(second, account);
        MainWindow *window = second.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(store && store->organizer());
        store->organizer()->setRenameFileFormat(QStringLiteral("%t"));
        QCOMPARE(syncOnce(window), QString());

        const auto localPath = [&]() -> QString {
            for (const Document::Pointer &document : window->libraryGroup()->documents()) {
                for (const DocumentFile &file : document->files()) {
                    if (file.localFileState() == DocumentFile::Set)
                        return file.localFilePath();
                }
            }
            return QString();
        };
        // The files follow the documents in the same sync or the next.
        if (!TestTime::waitFor([&] { return !localPath().isEmpty(); }, 15000))
            QCOMPARE(syncOnce(window), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!localPath().isEmpty(), 30000);
        QCOMPARE(QFileInfo(localPath()).fileName(), QStringLiteral("Tidal gardens.pdf"));
    }

    // Tools → Options, File → Watch Folder… and the tool bar menu's entry
    // open the preferences; the watched-folder commands on their page.
    void optionsAndWatchFolderOpenThePreferences_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("watchedFolders");
        QTest::newRow("Tools > Options") << "actionOptions" << false;
        QTest::newRow("File > Watch Folder") << "actionWatchFolder" << true;
        QTest::newRow("tool bar's Watch Folder") << "watchFolderAction" << true;
    }

    void optionsAndWatchFolderOpenThePreferences()
    {
        QFETCH(QString, action);
        QFETCH(bool, watchedFolders);
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QAction *command = window->windowAction(action);
        if (!command)
            command = fixture.find<QAction>(action.toLatin1().constData());
        QVERIFY(command);
        QString page;
        MainWindowModalAnswer answer("PreferencesDialog", [&page](QWidget *dialog) {
            if (auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget")))
                page = QLatin1String(tabs->currentWidget()->metaObject()->className());
            static_cast<QDialog *>(dialog)->reject();
        });
        command->trigger();
        QCOMPARE(answer.seen, 1);
        if (watchedFolders)
            QCOMPARE(page, QStringLiteral("FolderMonitorForm"));
    }

    void aboutOpensTheAboutBox()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QAction *about = helpEntry(window, QStringLiteral("About"));
        QVERIFY(about);
        MainWindowModalAnswer answer("AboutDialog", [](QWidget *dialog) {
            static_cast<QDialog *>(dialog)->grab().save(
                    QDir::temp().filePath(QStringLiteral("corvanta-about.png")));
            static_cast<QDialog *>(dialog)->reject();
        });
        about->trigger();
        QCOMPARE(answer.seen, 1);
    }

    // The office suites' entries go in front of the citation plug-in's
    // separator, and an installer's report shows them.
    void toolsMenuHoldsTheOfficePluginEntries()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *menus = window->findChild<OpenOfficePluginMenus *>();
        QVERIFY(menus);
        QVERIFY(window->openOfficePluginInstallerThread());
        const QList<QAction *> tools
                = window->findChild<QMenu *>(QStringLiteral("menuSettings"))->actions();
        const int cite
                = tools.indexOf(window->findChild<QAction *>(QStringLiteral("actionCorvantaCite")));
        QVERIFY(cite > 0);
        QVERIFY(tools.at(cite - 1)->isSeparator());
        for (int i = 0; i < tools.size(); ++i) {
            if (tools.at(i)->objectName().endsWith(QLatin1String("PluginInstall")))
                QVERIFY2(i < cite - 1, qPrintable(tools.at(i)->objectName()));
        }
    }

    // Switching the list's view from the View menu records the setting.
    void switchingTheViewModeRecordsItsUsageEvent()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        EventLog *log = window->eventLog();
        QVERIFY(log);
        const auto recorded = [log] {
            QStringList values;
            for (const Event &event : log->eventsOfType(Event::SettingChanged))
                if (event.get(Event::SettingKey).toString() == QLatin1String("View_SelectedView"))
                    values.append(event.get(Event::SettingValue).toString());
            return values;
        };
        const QStringList before = recorded();
        window->findChild<QAction *>(QStringLiteral("actionViewAsCitations"))->trigger();
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
        const QStringList first = before + QStringList {QStringLiteral("CitationsView")};
        QTRY_COMPARE(recorded(), first);
        QVERIFY(window->findChild<QAction *>(QStringLiteral("actionViewAsCitations"))->isChecked());
        window->findChild<QAction *>(QStringLiteral("actionViewAsEntries"))->trigger();
        const QStringList both = before
                + QStringList {QStringLiteral("CitationsView"), QStringLiteral("EntryDocView")};
        QTRY_COMPARE(recorded(), both);
    }

    // Ctrl+Shift+D opens the debug console over the open library: what is
    // logged afterwards shows in it, and its tools reach the library.
    void debugDialogShowsTheLogAndReachesTheLibrary()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        DebugDialog *dialog = window->debugDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());

        // The program's messages, as its start installs their processor.
        const QtMessageHandler previous = qInstallMessageHandler(nullptr);
        LogMessageProcessor::install();
        qWarning() << "Console check line" << 4711;
        qInstallMessageHandler(previous);
        QTRY_VERIFY(
                dialog->logView()->toPlainText().contains(QStringLiteral("Console check line")));

        QtWarningCapture warnings;
        QPushButton *reset = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Reset Import History"))
                reset = button;
        QVERIFY(reset);
        QTest::mouseClick(reset, Qt::LeftButton);
        for (const QString &warning : QtWarningCapture::messages())
            QVERIFY2(!warning.contains(QStringLiteral("No import history manager")),
                     qPrintable(warning));
        dialog->close();
    }

    // A link handed over before the window first shows (a collection to
    // select) still holds after the first show.
    void aCollectionLinkFromStartUpStaysSelected()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kelp forests"));
        MainWindow *window = fixture.open();
        window->handleLink(QStringLiteral("corvanta://library/filter/favorites"));
        QVERIFY(fixture.show());
        auto *presenter = window->findChild<FolderPresenter *>();
        QVERIFY(presenter);
        Filter *favourites = window->libraryGroup()->favouritesFilter();
        QTRY_COMPARE(presenter->currentFilter(), favourites);
        QTest::qWait(300);
        QCOMPARE(presenter->currentFilter(), favourites);
    }

    // Closing with the style dialog open and a folder watched leaves
    // nothing behind that reaches the freed window: the monitor goes with
    // it, and the import manager (which outlives it) and the folder can be
    // used afterwards.
    void closingLeavesNothingThatReachesTheWindow()
    {
        QTemporaryDir watched;
        MainWindowImportFixture imports;
        Settings::global()->setValue(Settings::FolderMonitoring_Enabled, true,
                                     Settings::RunOnlyStorage);
        MonitoredFolders(Locations::dataLocation(), Account::fromSettings(),
                         Account::fromSettings().profileUuid() + QStringLiteral("-monitor"))
                .setFolderStatusList({{watched.path(), 2}});
        MainWindow *window = imports.show();
        QVERIFY(window);
        QPointer<FolderManagerImport> monitor = window->folderManagerImport();
        QVERIFY(monitor);
        QVERIFY(monitor->isStarted());
        window->showCitationStyleDialog(CitationStyleDialog::InstalledTab);
        QPointer<CitationStyleDialog> styles = window->citationStyleDialog();
        QVERIFY(styles);
        QTRY_VERIFY(styles->isVisible());

        imports.fixture.close();
        Settings::global()->remove(Settings::FolderMonitoring_Enabled);
        QVERIFY(monitor.isNull());
        QVERIFY(styles.isNull());

        // A new file in the folder and an import of the manager: nothing
        // of the window is left to hear of them.
        imports.writePdf(QStringLiteral("late.pdf"));
        QFile::copy(imports.dir.filePath(QStringLiteral("late.pdf")),
                    QDir(watched.path()).filePath(QStringLiteral("late.pdf")));
        const QList<ImportJob::Pointer> jobs = imports.manager.importFiles(
                {QFileInfo(imports.dir.filePath(QStringLiteral("late.pdf")))}, false, true);
        QCOMPARE(jobs.size(), 1);
        // Time for the import and the folder's change to be reported; a
        // report to the freed window shows under the address sanitizer.
        QTest::qWait(1500);
    }

    // The pictures of the server's messages kept in the library reach the
    // notifications when the window opens it.
    void syncNotificationsHaveTheLibrarysPictures()
    {
        MainWindowFixture fixture;
        QPixmap picture(12, 12);
        picture.fill(Qt::darkGreen);
        Resource resource;
        resource.m_id = QStringLiteral("storage-full");
        resource.m_type = RemoteEnums::ImageType;
        resource.m_icon = picture;
        ResourceMapper(TestLibraryStoreInternals::database(fixture.synced()), nullptr)
                .save(resource);
        NotificationTemplateMap::setMessagesResources({});
        QVERIFY(NotificationTemplateMap::icon(QStringLiteral("storage-full")).isNull());
        QVERIFY(fixture.show());
        const QPixmap shown = NotificationTemplateMap::icon(QStringLiteral("storage-full"));
        QCOMPARE(shown.size(), QSize(12, 12));
        QCOMPARE(shown.toImage().pixelColor(3, 3), QColor(Qt::darkGreen));
    }

    // A program link clicked in a collection's web page goes through the
    // window's own link handling: here a document link selects that document.
    void aLinkInACollectionPageReachesTheWindow()
    {
        MainWindowFixture fixture;
        Folder *reading = fixture.addFolder(fixture.personal(), QStringLiteral("Reading"));
        fixture.addDocument(fixture.personal(), QStringLiteral("Inside"))->addToFolder(reading);
        const QString uuid = fixture.addDocument(fixture.personal(), QStringLiteral("Elsewhere"))
                                     ->fieldValue<QString>(DocumentEnums::UuidField);
        MainWindow *window = fixture.show();
        QVERIFY(window);
        Folder *shown = windowFolder(window, QStringLiteral("Reading"));
        QVERIFY(shown);
        QTemporaryDir pages;
        QFile pageFile(pages.filePath(QStringLiteral("linking-page.html")));
        QVERIFY(pageFile.open(QIODevice::WriteOnly));
        pageFile.write(linkingPage(uuid));
        pageFile.close();
        shown->setViews({Filter::View(Filter::View::DocumentList, QStringLiteral("Documents"),
                                      QUrl()),
                         Filter::View(Filter::View::WebPage, QStringLiteral("Overview"),
                                      QUrl::fromLocalFile(pageFile.fileName()))});
        QVERIFY(fixture.clickCollection(QStringLiteral("Reading")));
        auto *tabs = fixture.find<QTabBar>("filterViewsBar");
        QTRY_COMPARE(tabs->count(), 2);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());

        WebView *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (WebView *candidate : window->findChildren<WebView *>())
                        if (candidate->isVisible()
                            && candidate->url().path().endsWith(
                                    QLatin1String("/linking-page.html")))
                            view = candidate;
                    return view != nullptr;
                }(),
                TestTime::scaled(20000));
        QVERIFY(clickDocumentLink(window, view));
        QTRY_COMPARE_WITH_TIMEOUT(selectedTitles(window), QStringList {"Elsewhere"},
                                  TestTime::scaled(10000));
    }

    // A program link clicked in a page of the details pane (a web-page tab
    // the collection's view names, served by the account's server) goes
    // through the window's own link handling as well.
    void aLinkInTheDetailsPanesPageReachesTheWindow()
    {
        MainWindowFixture fixture;
        Folder *reading = fixture.addFolder(fixture.personal(), QStringLiteral("Reading"));
        fixture.addDocument(fixture.personal(), QStringLiteral("Inside"))->addToFolder(reading);
        const QString uuid = fixture.addDocument(fixture.personal(), QStringLiteral("Elsewhere"))
                                     ->fieldValue<QString>(DocumentEnums::UuidField);
        const QByteArray page = linkingPage(uuid);
        fixture.service.intercept = [page](const TestHttpServer::Request &request,
                                           TestHttpServer::Response *response) {
            // The page is loaded with a renewed access token.
            if (request.path() == ApiTestEnvironment::tokenPath())
                *response = ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                       QStringLiteral("refresh-2"));
            else if (request.path() == "/detail-page/")
                *response = TestHttpServer::text(200, page, "text/html");
            else
                return false;
            return true;
        };
        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        // The pane's pages come from the account's server: the tests' one
        // (the library was opened under the account's own server first).
        Settings::global()->setValue(
                Settings::CorvantaWeb_Server,
                QStringLiteral("127.0.0.1:%1").arg(fixture.service.api.server.serverPort()),
                Settings::RunOnlyStorage);
        Folder *shown = windowFolder(window, QStringLiteral("Reading"));
        QVERIFY(shown);
        const QUrl pageUrl = fixture.service.api.server.url(QStringLiteral("/detail-page/"));
        shown->setViews({Filter::View(Filter::View::DocumentList, QStringLiteral("Documents"),
                                      QUrl(),
                                      {Filter::DetailView(1, QStringLiteral("Details")),
                                       Filter::DetailView(2, QStringLiteral("Notes")),
                                       Filter::DetailView(0, QStringLiteral("Related"), pageUrl)})});
        QVERIFY(fixture.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(window->documentsView()->rowCount(), 1);
        MainWindowFixture::clickRows(fixture.find<QTableView>("documentsTableView"), 1);
        QTRY_COMPARE(selectedTitles(window), QStringList {"Inside"});

        // The pane's own tab, clicked as a user does.
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        auto *tabs = pane->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        int related = -1;
        QTRY_VERIFY([&] {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == QLatin1String("Related"))
                    related = i;
            return related >= 0;
        }());
        // The pane takes the selection a moment after the list.
        QTRY_VERIFY(tabs->tabBar()->isEnabled());
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          tabs->tabBar()->tabRect(related).center());
        QCOMPARE(tabs->currentIndex(), related);
        WebView *view = nullptr;
        for (WebView *candidate : pane->findChildren<WebView *>())
            if (candidate->isVisible())
                view = candidate;
        QVERIFY(view);
        QVERIFY(clickDocumentLink(window, view));
        QTRY_COMPARE_WITH_TIMEOUT(selectedTitles(window), QStringList {"Elsewhere"},
                                  TestTime::scaled(10000));
    }

    // A new recently-added duration (a sync brings the account's) shows at
    // once in Recently Added: the window re-filters the list when the
    // library tells it, not when some other change to the rows happens to.
    void recentlyAddedFollowsANewDuration()
    {
        MainWindowFixture fixture;
        const QDateTime now = QDateTime::currentDateTime();
        fixture.addDocument(fixture.personal(), QStringLiteral("Last week"))
                ->setFieldValue(DocumentEnums::AddedField, now.addDays(-8));
        fixture.addDocument(fixture.personal(), QStringLiteral("Yesterday"))
                ->setFieldValue(DocumentEnums::AddedField, now.addDays(-1));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        LibraryGroup *library = window->libraryGroup();
        library->setRecentlyAddedDuration(30);
        QVERIFY(fixture.clickCollection(QStringLiteral("Recently Added")));
        QTRY_COMPARE(window->documentsView()->rowCount(), 2);

        library->setRecentlyAddedDuration(3);
        // Only the calls queued for the window are delivered: a row change
        // queued elsewhere (the citation column restyled once the style has
        // loaded) also makes the list look at its rows again.
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        QCOMPARE(window->documentsView()->rowCount(), 1);
        QCOMPARE(window->documentsView()->documentForRow(0)->fieldValue<QString>(
                         DocumentEnums::TitleField),
                 QStringLiteral("Yesterday"));
    }

    // A shared group shown while the user's role in it changes (a sync
    // brings the new role): it stays the shown collection, though the tree
    // re-sorts its row, and the list and the commands turn read-only.
    void aShownGroupFollowsItsNewPermissions()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.addSharedGroup(QStringLiteral("Lab")),
                            QStringLiteral("Lab paper"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        Group *lab = nullptr;
        for (Group *group : window->dataStore()->groups())
            if (group->name() == QLatin1String("Lab"))
                lab = group;
        QVERIFY(lab);
        lab->setPermissions(Group::ReadWrite);
        QVERIFY(fixture.clickCollection(QStringLiteral("Lab")));
        QTRY_VERIFY(!window->documentsView()->isReadOnlyMode());
        QVERIFY(window->actionStateManager().stateEnabled(
                ActionStateManager::WritableGroupSelected));

        auto *folders = window->findChild<FolderPresenter *>();
        QCOMPARE(folders->currentFilter(), static_cast<Filter *>(lab));

        lab->setPermissions(Group::ReadOnly);
        QTRY_VERIFY(window->documentsView()->isReadOnlyMode());
        QVERIFY(!window->actionStateManager().stateEnabled(
                ActionStateManager::WritableGroupSelected));
        QCOMPARE(folders->currentFilter(), static_cast<Filter *>(lab));
        QCOMPARE(window->documentsView()->rowCount(), 1);
        window->grab().save(QDir::temp().filePath(QStringLiteral("corvanta-group-read-only.png")));
    }

    // The collections tree's "Edit Settings" opens the group's sync settings
    // in the collection header, and the same entry ("Hide Settings") closes
    // them; either way the tree gives up its selection.
    void editSettingsOpensAndClosesTheSyncSettings()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.addSharedGroup(QStringLiteral("Lab")),
                            QStringLiteral("Lab paper"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QVERIFY(fixture.clickCollection(QStringLiteral("Lab")));
        auto *header = fixture.find<GroupSettingsWidget>("headerWidget");
        auto *tree = fixture.find<QTreeView>("foldersView");
        QVERIFY(header && tree);
        QVERIFY(!header->settingsVisible());
        QAction *edit = window->windowAction(QStringLiteral("editSettingsAction"));
        QVERIFY(edit);

        edit->trigger();
        QTRY_VERIFY(header->settingsVisible());
        QCOMPARE(header->currentAction(), WebEnums::EditGroupSettings);
        QVERIFY(tree->selectionModel()->selectedIndexes().isEmpty());

        edit->trigger();
        QTRY_VERIFY(!header->settingsVisible());
        QVERIFY(tree->selectionModel()->selectedIndexes().isEmpty());
    }

    // Find Duplicates in the window: the details pane speaks of the set the
    // search selected as soon as the result is in, and the pane's "Not a
    // Duplicate" takes a picked document out of its set for good.
    void duplicatesPaneFollowsTheResultAndNotADuplicate()
    {
        DocumentCommandsLibrary library;
        Group *personal = library.fixture.personal();
        library.add(personal, QStringLiteral("Alpha"));
        const QString twin = library.fixture.addDocument(personal, QStringLiteral("Twin"))
                                     ->fieldValue<QString>(DocumentEnums::UuidField);
        library.fixture.addDocument(personal, QStringLiteral("Twin"));
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));

        auto *pane = library.fixture.find<DetailsNotesPane>("detailsNotesPane");
        DocumentDetailsDeduplicationPanel *panel = pane->detailsDeduplicationPanel();
        QVERIFY(panel);
        auto *title = panel->findChild<QLabel *>(QStringLiteral("titleLabel"));
        auto *notADuplicate = panel->findChild<QPushButton *>(QStringLiteral("notADuplicate"));
        QVERIFY(title && notADuplicate);

        QAction *find = library.fixture.find<QAction>("actionDeduplication");
        QTRY_VERIFY(find->isEnabled());
        find->trigger();
        DeduplicationView *duplicates = library.duplicates();
        QTRY_VERIFY_WITH_TIMEOUT(duplicates->isVisible() && duplicates->model()
                                         && duplicates->model()->rowCount() == 1,
                                 TestTime::scaled(20000));
        // The one set is selected and the pane tells about it, without
        // another row being picked first.
        QTRY_COMPARE(title->text(), QStringLiteral("No conflicting fields"));
        QVERIFY(panel->isVisible());
        QVERIFY(!notADuplicate->isVisible());

        const QModelIndex row = library.duplicateRow(twin);
        QVERIFY(row.isValid());
        duplicates->scrollTo(row);
        QTest::mouseClick(duplicates->viewport(), Qt::LeftButton, Qt::NoModifier,
                          duplicates->visualRect(row).center());
        QTRY_VERIFY(title->text().startsWith(QStringLiteral("Duplicate document ")));
        QTRY_VERIFY(notADuplicate->isVisible());
        const auto decisions = [window]() {
            return window->eventLog()->eventsOfType(Event::DocumentNotADuplicate).size();
        };
        QCOMPARE(decisions(), 0);

        QTest::mouseClick(notADuplicate, Qt::LeftButton);
        QTRY_VERIFY(!library.duplicateRow(twin).isValid());
        QCOMPARE(decisions(), 1);
        library.fixture.close();
        QVERIFY(library.fixture.library
                        .one(QStringLiteral("SELECT count(*) FROM NotDuplicates WHERE uuid1 = '%1'")
                                     .arg(twin))
                        .toInt()
                > 0);
    }

    // Related Documents for a collection, one result selected in the list
    // and saved with the details pane's button: the saved copy in the library
    // gets the result's file, downloaded from the catalogue, as its own.
    void savingARelatedDocumentCopiesItsFile()
    {
        QTemporaryDir files;
        QFile written(writeDocumentCommandsPdf(files.filePath(QStringLiteral("related.pdf"))));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray pdf = written.readAll();
        const QString hash = FetcherTesting::hashOf(pdf);
        MainWindowFixture fixture;
        Folder *reading = fixture.addFolder(fixture.personal(), QStringLiteral("Reading"));
        fixture.addDocument(fixture.personal(), QStringLiteral("Tidal pools"))->addToFolder(reading);
        // Of the two related documents only the first has a public file,
        // which the catalogue lists under its id.
        fixture.service.intercept = [&pdf, &hash](const TestHttpServer::Request &request,
                                                  TestHttpServer::Response *response) {
            const QByteArray path = request.path();
            if (path == "/files/") {
                const QVariantList listed
                        = request.target.contains("catalog_id=rel-1")
                        ? QVariantList {QVariantMap {{"id", "fi-rel"}, {"filehash", hash}}}
                        : QVariantList();
                *response = ApiTestEnvironment::json(200, listed);
                return true;
            }
            if (path == "/files/fi-rel/") {
                *response = TestHttpServer::text(200, pdf, "application/pdf");
                return true;
            }
            return answerRelatedDocuments(
                    request, response, {{QStringLiteral("rel-1"), {{"public_file_hash", hash}}}});
        };
        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QVERIFY(fixture.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(window->documentsView()->rowCount(), 1);

        // Tools' Related Documents for the collection.
        window->findChildren<QAction *>(QStringLiteral("recommendAction"),
                                        Qt::FindDirectChildrenOnly)
                .at(1)
                ->trigger();
        auto *notices = fixture.find<NotificationBar>("libraryNotificationBar");
        QTRY_VERIFY2_WITH_TIMEOUT(window->documentsView()->rowCount() == 2,
                                  qPrintable(notices->currentNotification()
                                                     ? notices->currentNotification()->text()
                                                     : QStringLiteral("no notice")),
                                  TestTime::scaled(20000));
        int row = -1;
        for (int i = 0; i < 2; ++i)
            if (window->documentsView()->documentForRow(i)->fieldValue<QString>(
                        DocumentEnums::TitleField)
                == QLatin1String("Related rel-1"))
                row = i;
        QVERIFY(row >= 0);

        // The user clicks the result; the pane's panel offers its PDF.
        auto *table = fixture.find<QTableView>("documentsTableView");
        int column = table->model()->columnCount() - 1;
        while (column > 0 && table->isColumnHidden(column))
            --column;
        const QModelIndex cell = table->model()->index(row, column);
        table->scrollTo(cell);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(cell).center());
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        DocumentSimpleActionPanel *panel = pane->simpleActionPanel();
        auto *save = panel->findChild<QPushButton *>(QStringLiteral("actionButton"));
        QVERIFY(save);
        QTRY_VERIFY(panel->isVisible() && save->isVisible());
        QCOMPARE(save->text(), QStringLiteral("Save PDF"));
        window->grab().save(QDir::temp().filePath(QStringLiteral("corvanta-related-save.png")));

        QTest::mouseClick(save, Qt::LeftButton);
        const auto savedCopy = [window]() -> Document::Pointer {
            for (const Document::Pointer &document : window->libraryGroup()->documents())
                if (document->fieldValue<QString>(DocumentEnums::TitleField)
                    == QLatin1String("Related rel-1"))
                    return document;
            return {};
        };
        QTRY_VERIFY(savedCopy());
        const auto localFile = [&]() -> QString {
            for (const DocumentFile &file : savedCopy()->files())
                if (file.hash() == hash && !file.localFile().isEmpty())
                    return file.localFilePath();
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!localFile().isEmpty(), TestTime::scaled(20000));
        QFile copied(localFile());
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), pdf);
        QTRY_COMPARE(save->isVisible(), false);
        window->grab().save(QDir::temp().filePath(QStringLiteral("corvanta-related-saved.png")));
    }

    // A file the window cannot fetch says so in the notification bar.
    void aFileThatCannotBeFetchedIsReported()
    {
        MainWindowFixture fixture;
        fixture.service.intercept
                = [](const TestHttpServer::Request &request, TestHttpServer::Response *response) {
                      if (!request.path().startsWith("/files/"))
                          return false;
                      *response = TestHttpServer::text(404, "no such file", "text/plain");
                      return true;
                  };
        const Document::Pointer document
                = fixture.addDocument(fixture.personal(), QStringLiteral("Remote only"));
        document->setFiles({FetcherTesting::remoteOnly("%PDF-1.4 gone", QStringLiteral("fi-404"))});
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *bar = fixture.find<NotificationBar>("notificationBar");
        QVERIFY(bar);
        QVERIFY(!bar->currentNotification());
        window->openDocumentFile(document);
        QTRY_VERIFY_WITH_TIMEOUT(bar->currentNotification(), 20000);
    }
};

CORVANTA_TEST_CLASS(MainWindowWiringTest)
#include "tst_MainWindowWiring.moc"
