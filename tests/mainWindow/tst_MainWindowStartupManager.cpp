#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/MainWindowImportFixture.h"
#include "ui/StartupSurroundings.h"
#include "ui/StoredGlobalSetting.h"

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/EventLog.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "remote/ApplicationOAuth2.h"
#include "services/backup/BackupService.h"
#include "shared/account/OAuth2Session.h"
#include "shared/settings/Locations.h"
#include "shared/text/DateUtils.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "ui/startup/CommandLineOptions.h"
#include "ui/startup/ProgramStartup.h"
#include "ui/startup/SplashScreen.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/mainWindow/PdfViewerTab.h"
#include "ui/startup/StartupManager.h"
#include "ui/dialogs/RestoreBackupDialog.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/widgets/CustomLabelCheckBox.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QtTest>

#include <memory>

// Stands for a dialog that asks before it closes and is told no (the
// conflicts dialog, say).
class MainWindowRefusingDialog : public QDialog
{
public:
    using QDialog::QDialog;
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }
};

// The start-up manager with the program's own window maker: the window the
// widget factory makes over the signed-in account's library, the wizard
// after a sign-out or a restore.
class MainWindowStartupManagerTest : public QObject
{
    Q_OBJECT

private:
    // Declared in this order: the manager goes before the service's session.
    std::unique_ptr<StartupSurroundings> m_surroundings;
    std::unique_ptr<StartupSignInService> m_service;
    std::unique_ptr<StartupManager> m_manager;
    QTemporaryDir m_scratch;

    QString libraryPath() const
    {
        return Locations::localDatabaseFilePath(
                Locations::dataLocation(),
                Account::accountFromUserUuidServer(startupProfile,
                                                   QStringLiteral("dorazer.example.org"))
                        .newDatabaseKey());
    }

    // The titles in the library file, read with the account's key.
    QStringList libraryTitles() const
    {
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(startupProfile));
        SqliteDatabase::Pointer database
                = SqliteDatabase::create(libraryPath(), SqliteDatabase::ReadOnly, &key);
        QStringList titles;
        SqliteQuery query(database);
        query.exec(QStringLiteral("SELECT title FROM Documents ORDER BY title"));
        while (query.next())
            titles.append(query.value(0).toString());
        return titles;
    }

    // The Added time of the document in the library file.
    QDateTime addedOf(const QString &title) const
    {
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(startupProfile));
        SqliteDatabase::Pointer database
                = SqliteDatabase::create(libraryPath(), SqliteDatabase::ReadOnly, &key);
        SqliteQuery query(database);
        query.prepare(QStringLiteral("SELECT added FROM Documents WHERE title = ?"));
        query.bindValue(0, title);
        query.exec();
        return query.next() ? QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC)
                            : QDateTime();
    }

    // Starts as the program does after a sign-in was stored; the window.
    MainWindow *startSignedIn()
    {
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        m_manager->start(CommandLineOptions());
        return qobject_cast<MainWindow *>(m_manager->mainWindow());
    }

    // Two library documents with the same two-page PDF, each open in a
    // viewer tab of the window; the first tab is scrolled and annotated, the
    // second is current with the details pane beside it (closing the window
    // closes only the current tab). Watches the store's event log: *viewersGone
    // tells, when the log is deleted, whether both viewers had gone before.
    // The first viewer, or null when something did not open as it should.
    PdfViewer *openAnnotatedTabs(MainWindow *window, bool *viewersGone)
    {
        const QString path = m_scratch.filePath(QStringLiteral("tab.pdf"));
        {
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.drawText(QPointF(500, 500), QStringLiteral("page one"));
            writer.newPage();
            painter.drawText(QPointF(500, 500), QStringLiteral("page two"));
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
        QList<QPointer<PdfViewer>> viewers;
        for (const QString &title : {QStringLiteral("Read in a tab"), QStringLiteral("Beside")}) {
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, title);
            document->setFiles({DocumentFile(hash, QUrl::fromLocalFile(path))});
            window->dataStore()->groupFromId(0)->addDocuments({document});
            window->openViewerTabFromUuid(document->fieldValue<QString>(DocumentEnums::UuidField));
            viewers.append(window->tabViewController()->currentViewerTab());
            if (!viewers.last())
                return nullptr;
            if (viewers.size() == 1) {
                viewers.first()->pdfWidget()->goToPage(2);
                if (!viewers.first()->createNote(PdfPoint(2, QPointF(100, 100)),
                                                 QStringLiteral("noted")))
                    return nullptr;
            }
        }
        // The pane sits in the current tab's page beside its viewer.
        auto *pane = window->findChild<DetailsNotesPane *>(QStringLiteral("detailsNotesPane"));
        PdfViewerTab *page = nullptr;
        for (QWidget *up = viewers.last(); up && !page; up = up->parentWidget())
            page = qobject_cast<PdfViewerTab *>(up);
        if (!pane || !page || !page->isAncestorOf(pane) || !pane->isVisible())
            return nullptr;
        *viewersGone = false;
        QObject::connect(window->eventLog(), &QObject::destroyed, [viewersGone, viewers] {
            *viewersGone = viewers.first().isNull() && viewers.last().isNull();
        });
        return viewers.first();
    }

    static void addDocument(RemoteDataStore *store, const QString &title,
                            const QDateTime &added = QDateTime())
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        if (added.isValid())
            document->setFieldValue(DocumentEnums::AddedField, added);
        store->groupFromId(0)->addDocuments({document});
        store->commitAutoTransaction();
    }

private slots:
    void initTestCase() { QVERIFY(m_scratch.isValid()); }

    void init()
    {
        m_surroundings.reset(new StartupSurroundings);
        m_service.reset(new StartupSignInService);
        // A port of its own for the window's server, so that it never meets
        // another test's.
        Settings::global()->setValue(Settings::General_HttpServerPort,
                                     MainWindowFixture::freePort(), Settings::RunOnlyStorage);
        m_manager.reset(new StartupManager(&ProgramStartup::makeMainWindow));
    }

    void cleanup()
    {
        m_manager.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IDatabaseService::instance()->setErrorHandler(nullptr);
        IDatabaseService::instance()->setDataStore({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settings::global()->remove(Settings::General_HttpServerPort);
        m_service.reset();
        m_surroundings.reset();
    }

    void storedSignInOpensTheWindow()
    {
        Settings::global()->setValue(Settings::CorvantaWeb_OAuth2RefreshToken,
                                     QStringLiteral("old-refresh"));
        QPointer<MainWindow> window = startSignedIn();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(m_manager->onBoardingDialog(), nullptr);
        QCOMPARE(ApplicationOAuth2::session().refreshToken(), QStringLiteral("stored-refresh"));
        QVERIFY(!storedGlobalSetting("CorvantaWeb/oauth2RefreshToken").isValid());
        // The window opened the account's own library.
        QCOMPARE(window->dataStore()->account().profileUuid(), startupProfile);
        QVERIFY(QFile::exists(libraryPath()));
        // The splash says what happens until the window reports ready.
        QCOMPARE(m_manager->splashScreen()->statusText(), QStringLiteral("Loading main window..."));
        QVERIFY(TestTime::waitFor([&] { return !m_manager->splashScreen()->isVisible(); }, 10000));
    }

    void signOutFromTheWindowEndsInTheWizard()
    {
        QPointer<MainWindow> window = startSignedIn();
        QVERIFY(window);
        const QUuid identifier = ApplicationOAuth2::session().identifier();

        Settings::global()->setValue(Settings::CorvantaWeb_OAuth2AccessToken,
                                     QStringLiteral("old-access"));

        // Viewer tabs, the details pane beside one, go before the library
        // they show.
        bool viewerGone = false;
        QPointer<PdfViewer> viewer = openAnnotatedTabs(window, &viewerGone);
        QVERIFY(viewer);

        // What the window's sign-out command calls.
        IStartupManager::instance()->signOutAndRestart(false);
        QVERIFY(TestTime::waitFor([&] { return m_manager->onBoardingDialog() != nullptr; }, 10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(!viewer);
        QVERIFY(viewerGone);
        QCOMPARE(m_manager->mainWindow(), nullptr);
        QVERIFY(m_manager->onBoardingDialog()->isVisible());
        QCOMPARE(startupSignInLeftovers(identifier), QStringList());
        // The library stays on disk for the next sign-in.
        QVERIFY(QFile::exists(libraryPath()));

        // Signing in again opens a new window over the same library.
        startupSignIn(m_manager->onBoardingDialog());
        QVERIFY(TestTime::waitFor([&] { return m_manager->mainWindow() != nullptr; }, 15000));
        auto *again = qobject_cast<MainWindow *>(m_manager->mainWindow());
        QVERIFY(again && again->isVisible());
        QCOMPARE(again->dataStore()->account().profileUuid(), startupProfile);
    }

    // The import reports its end while its documents are still checked for
    // duplicates, then go into the lists a slice at a time: a sign-out right
    // then keeps every one of them in the library the next sign-in opens.
    void signOutRightAfterALargeImportKeepsEveryDocument()
    {
        QPointer<MainWindow> window = startSignedIn();
        QVERIFY(window);
        const int records = 2000;
        const QString path = m_scratch.filePath(QStringLiteral("large.ris"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(MainWindowImportFixture::risRecords(
                    records, QStringLiteral("Survey %1 of the tidal flats")));
        }
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        // While its duplicate search still runs: the window's teardown
        // waits for it.
        QVERIFY(MainWindowImportFixture::runUntilImportReported(window, true));

        // What the window's sign-out command calls.
        IStartupManager::instance()->signOutAndRestart(false);
        QVERIFY(TestTime::waitFor([&] { return m_manager->onBoardingDialog() != nullptr; }, 10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QCOMPARE(libraryTitles().size(), records);
    }

    // A dialog that asks before it closes and is told no keeps the window:
    // the sign-out stops there, and the window keeps the library its tabs
    // and panes show. A wizard opened under it would let the user sign in
    // again, and the next window would put a new library in its place.
    void signOutStopsWhileADialogWillNotClose()
    {
        QPointer<MainWindow> window = startSignedIn();
        QVERIFY(window);
        bool viewersGone = false;
        QPointer<PdfViewer> viewer = openAnnotatedTabs(window, &viewersGone);
        QVERIFY(viewer);
        QPointer<DataStore> store = window->dataStore();
        QPointer<MainWindowRefusingDialog> dialog = new MainWindowRefusingDialog(window);
        dialog->setModal(true);
        dialog->show();
        StartupBoxAnswer box {QMessageBox::Ok};

        IStartupManager::instance()->signOutAndRestart(false);
        QVERIFY(TestTime::waitFor(
                [&] { return box.count == 1 || m_manager->onBoardingDialog() != nullptr; },
                10000));
        if (OnBoardingDialog *wizard = m_manager->onBoardingDialog()) {
            // As a user could go on from there.
            startupSignIn(wizard);
            TestTime::waitFor([&] { return m_manager->mainWindow() != window.data(); }, 15000);
        }
        // The tab in the window that stayed scrolls and takes a note.
        QVERIFY(viewer);
        viewer->pdfWidget()->goToPage(1);
        QVERIFY(viewer->createNote(PdfPoint(1, QPointF(120, 120)), QStringLiteral("after")));
        QCOMPARE(box.title, QStringLiteral("Unable to close Corvanta Dorazer"));
        QVERIFY(window && window->isVisible());
        QCOMPARE(m_manager->mainWindow(), window.data());
        QCOMPARE(m_manager->onBoardingDialog(), nullptr);
        QVERIFY(store);
        QCOMPARE(IDatabaseService::instance()->dataStore().data(), store.data());

        // Once the dialog lets go, the sign-out ends in the wizard.
        dialog->refuse = false;
        IStartupManager::instance()->signOutAndRestart(false);
        QVERIFY(TestTime::waitFor([&] { return m_manager->onBoardingDialog() != nullptr; }, 10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(!viewer);
        QVERIFY(viewersGone);
    }

    // A restore keeps the way the user signed in and each document's Added
    // time: through the restore, and through the sync with the web service
    // that uploads the restored library afresh.
    void restoreKeepsTheSignInAndTheAddedTimes_data()
    {
        QTest::addColumn<bool>("stayed");
        QTest::newRow("stayed signed in") << true;
        QTest::newRow("signed in for the session") << false;
    }

    void restoreKeepsTheSignInAndTheAddedTimes()
    {
        QFETCH(bool, stayed);
        // The library with one document at the time of the backup and one
        // added after it.
        Account::setProfileUuidSession(startupProfile);
        Account::setEmailSession(startupEmail);
        const QString backup = m_scratch.filePath(QStringLiteral("backup.zip"));
        QFile::remove(backup);
        const QDateTime added(QDate(2019, 5, 6), QTime(7, 8, 9), Qt::UTC);
        {
            QSharedPointer<RemoteDataStore> store(
                    new RemoteDataStore(Locations::dataLocation(), Account::fromSettings()));
            IDatabaseService::instance()->setDataStore(store);
            addDocument(store.data(), QStringLiteral("Backed up"), added);
            QVERIFY(BackupService::instance()->createUserBackup(backup,
                                                                BackupProgressObserverInfo()));
            QVERIFY(TestTime::waitFor([] { return !BackupService::instance()->isBackupRunning(); },
                                      15000));
            addDocument(store.data(), QStringLiteral("After the backup"));
            IDatabaseService::instance()->setDataStore({});
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Account::deleteSession();
        m_service->web.putDocument({{"id", "w1"}, {"title", "On the web"}, {"type", "journal"}});

        QPointer<MainWindow> window = startSignedIn();
        QVERIFY(window);
        // Signed in for this run only: nothing kept for the next start.
        if (!stayed)
            DatabaseSettingStoreEncrypted().writeRefreshToken(QString());
        bool viewerGone = false;
        QPointer<PdfViewer> viewer = openAnnotatedTabs(window, &viewerGone);
        QVERIFY(viewer);
        QPointer<RestoreBackupDialog> dialog
                = new RestoreBackupDialog(BackupMetaData::forFileOrPath(backup));
        dialog->show();
        for (const char *name : {"checkBox1", "checkBox2"})
            QTest::mouseClick(
                    dialog->findChild<CustomLabelCheckBox *>(QLatin1String(name))->checkBox(),
                    Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")),
                          Qt::LeftButton);

        const QString said = OnBoardingMessage::textForMessage(OnBoardingMessage::BackupRestoreSuccess);
        QVERIFY(TestTime::waitFor(
                [&] {
                    return m_manager->onBoardingDialog()
                            || (m_manager->mainWindow() && m_manager->mainWindow() != window);
                },
                30000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(!viewer);
        QVERIFY(viewerGone);
        QCOMPARE(m_service->documentsKept(), 0);
        // The backup's library, without what came after it, and with the
        // time its document was added.
        QCOMPARE(libraryTitles(), QStringList {"Backed up"});
        QCOMPARE(addedOf(QStringLiteral("Backed up")), added);
        const DatabaseSettingStoreEncrypted credentials;
        if (stayed) {
            // No password asked: the restored library's window, with the
            // good news in it.
            QCOMPARE(m_manager->onBoardingDialog(), nullptr);
            QCOMPARE(credentials.readRefreshToken(), QStringLiteral("stored-refresh"));
            auto *bar = m_manager->mainWindow()->findChild<NotificationBar *>(
                    QStringLiteral("notificationBar"));
            QVERIFY(bar);
            QVERIFY(TestTime::waitFor(
                    [&] {
                        return bar->currentNotification()
                                && bar->currentNotification()->text() == said;
                    },
                    10000));
        } else {
            OnBoardingDialog *wizard = m_manager->onBoardingDialog();
            QVERIFY(wizard && wizard->isVisible());
            QCOMPARE(startupWizardMessage(wizard), said);
            QCOMPARE(credentials.readRefreshToken(), QString());
            QCOMPARE(credentials.readUserUuid(), QString());
            // The address is offered; the user gives the password again.
            wizard->findChild<QLineEdit *>(QStringLiteral("emailEdit"))->clear();
            startupSignIn(wizard);
            QVERIFY(TestTime::waitFor([&] { return m_manager->mainWindow() != nullptr; }, 30000));
        }
        QVERIFY(TestTime::waitFor([&] { return dialog.isNull(); }, 10000));

        // The sync uploads the restored document, and the next one reads
        // the library back: the service and the library keep the time it
        // was added.
        auto *restored = qobject_cast<MainWindow *>(m_manager->mainWindow());
        QVERIFY(restored);
        auto *store = qobject_cast<RemoteDataStore *>(restored->dataStore());
        QVERIFY(store);
        QVERIFY(TestTime::waitFor([&] { return !store->isSyncing(); }, 30000));
        restored->synchronize();
        QVERIFY(TestTime::waitFor(
                [&] { return m_service->documentsKept() == 1 && !store->isSyncing(); }, 30000));
        restored->synchronize();
        QVERIFY(TestTime::waitFor([&] { return !store->isSyncing(); }, 30000));
        QString created;
        for (const auto &stored : m_service->web.documents()) {
            if (!stored.deleted)
                created = stored.record.value(QStringLiteral("created")).toString();
        }
        QCOMPARE(DateUtils::fromISO8601(created), added);
        store->commitAutoTransaction();
        QCOMPARE(addedOf(QStringLiteral("Backed up")), added);
        if (stayed) {
            auto *bar = restored->findChild<NotificationBar *>(QStringLiteral("notificationBar"));
            QVERIFY(TestTime::waitFor([&] { return bar->isVisible(); }, 10000));
            QCOMPARE(bar->currentNotification()->text(), said);
        }
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            restored->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                  + QStringLiteral("/window-after-restore-%1.png")
                                            .arg(stayed ? "stayed" : "session"));
    }
};

CORVANTA_TEST_CLASS(MainWindowStartupManagerTest)

#include "tst_MainWindowStartupManager.moc"
