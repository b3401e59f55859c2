/*
 * Drives the preferences dialog with simulated clicks and key presses, then checks button states,
 * tab order, what gets saved and how the hourly sync and automatic backups are suspended around
 * the Zotero page. Each test builds its dialog through makeDialog(), finds widgets by object name
 * and makes its changes through edit(), whose results storedValues() reads back past the dialog.
 * The global settings, the extra document fields, the application proxy, the backup service and
 * the current data store are process-wide. init() therefore sets them to a known state before a
 * test, and cleanup() takes them down in an order that lets running work end before the objects it
 * uses are deleted.
 */
#include "common/MessageBoxWatcher.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "common/ThreadGate.h"
#include "data/sync/SyncedLibrary.h"
#include "organizer/OrganizerTestLibrary.h"
#include "ui/FormField.h"
#include "ui/StoredGlobalSetting.h"

#include "data/FieldDescriptor.h"
#include "data/ServiceScheduler.h"
#include "importExport/BibtexSyncService.h"
#include "importExport/FolderManagerImport.h"
#include "libCorvanta/Uuid.h"
#include "network/ConnectionTester.h"
#include "organizer/Organizer.h"
#include "services/backup/BackupCreator.h"
#include "services/backup/BackupService.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "ui/preferences/AbstractPreferencesWidget.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/ZoteroApiConfiguration.h"
#include "ui/preferences/ZoteroCiteULikeForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkProxy>
#include <QPushButton>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// A backup that holds its thread until the test lets it end, so that the
// real backup service reports one running.
class PreferencesHeldBackup : public BackupCreator
{
public:
    // The gate is borrowed, not owned. It has to outlive the backup's run, which cleanup() ensures
    // by opening it and waiting for the backup before the next init() replaces it.
    explicit PreferencesHeldBackup(ThreadGate *gate)
        : BackupCreator(QString())
        , m_gate(gate)
    { }
    // Waiting is the whole backup: nothing is opened or written, so how long the service reports a
    // backup depends on the gate and not on the amount of data.
    void exec() override { m_gate->wait(30000); }

protected:
    // Fixed answers that complete the interface; exec() above uses none of these four.
    bool open(const QString &) override { return false; }
    bool close() override { return true; }
    bool addFile(const QString &, QIODevice *) override { return false; }
    bool addBlob(const QString &, QByteArray) override { return false; }

private:
    ThreadGate *m_gate;
};

// The preferences dialog as the user works it, over a synced library store
// against the tests' web service (made the open library), an organiser on
// the global settings in the test's own home, the real watched-folder
// importer, a scheduler running the BibTeX sync service and the real backup
// service. What was saved is read back from the settings file and the
// library's own setting store.
class PreferencesDialogTest : public QObject
{
    Q_OBJECT

    QScopedPointer<QTemporaryDir> m_data;
    // Holds the organiser's folders: "Current", set in init(), and "Chosen", which one test types
    // into the dialog.
    QScopedPointer<QTemporaryDir> m_root;
    // Sole owner of the store that the database service, the scheduler and the dialogs are given.
    QScopedPointer<SyncedLibrary::Library> m_library;
    // Works on the store inside m_library, so it has to be gone before the library is.
    QScopedPointer<ServiceScheduler> m_scheduler;
    QScopedPointer<FolderManagerImport> m_importer;
    // Holds a backup started by a test until cleanup at the latest.
    QScopedPointer<ThreadGate> m_gate;
    // Lives as long as the test object, unlike the members above that init() makes anew, so its
    // settings must be put back before each test.
    Organizer m_organizer {Settings::global()};
    // The extra fields of each type as they were before the test. They are held statically by
    // FieldDescriptor, so cleanup() writes them back from here.
    QHash<DocumentEnums::Type, QList<DocumentEnums::Field>> m_userFields;

    // Reduces the descriptors to their field ids, which can be compared as a plain list and
    // printed as numbers.
    static QList<DocumentEnums::Field> extraFields(DocumentEnums::Type type)
    {
        QList<DocumentEnums::Field> fields;
        for (const FieldDescriptor &descriptor : FieldDescriptor::userFieldsForType(type))
            fields.append(descriptor.field());
        return fields;
    }

    // Reads the library's own store directly, not through the dialog. A key that was never stored
    // gives an invalid QVariant, which differs from a stored false.
    QVariant librarySetting(Settings::Key key) const
    {
        return m_library->store->settingStore()->value(Settings::keyName(key), QVariant());
    }

    // The caller owns the dialog. The type is selected first and pending events are run before the
    // reload, so a test starts on freshly loaded pages showing the type whose extra fields init()
    // cleared.
    PreferencesDialog *makeDialog()
    {
        auto *dialog = new PreferencesDialog(m_importer.data(), m_scheduler.data(), &m_organizer,
                                             m_library->store->eventLog());
        dialog->selectType(DocumentEnums::JournalArticle);
        QApplication::processEvents();
        dialog->reloadSettings();
        return dialog;
    }

    // Shown as the main window shows it, without blocking the test.
    static void show(PreferencesDialog *dialog)
    {
        // open() makes the dialog modal but returns at once, unlike exec(). The wait matters
        // because clicks are aimed at widget positions, which are settled only when the window is
        // on screen.
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, TestTime::scaled(5000)));
    }

    static QPushButton *button(PreferencesDialog *dialog, QDialogButtonBox::StandardButton which)
    {
        // Looks the button up by its role, so the tests do not depend on its caption or on the
        // platform's button order.
        return formField<QDialogButtonBox>(dialog, "buttonBox")->button(which);
    }
    static QTabWidget *tabs(PreferencesDialog *dialog)
    {
        return formField<QTabWidget>(dialog, "tabWidget");
    }
    static AbstractPreferencesWidget *pageAt(PreferencesDialog *dialog, int index)
    {
        // Gives null if the widget at that index is not a preferences page.
        return qobject_cast<AbstractPreferencesWidget *>(tabs(dialog)->widget(index));
    }
    static QString currentTab(PreferencesDialog *dialog)
    {
        return tabs(dialog)->tabText(tabs(dialog)->currentIndex());
    }
    // Clicks the tab of that label in the tab bar.
    static AbstractPreferencesWidget *chooseTab(PreferencesDialog *dialog, const QString &label)
    {
        // The tab is found by its label and clicked in the middle of its rectangle, so the change
        // takes the same path as a user's click instead of setCurrentIndex(). The page at that
        // index is returned for the caller to work on.
        QTabWidget *widget = tabs(dialog);
        for (int i = 0; i < widget->count(); ++i) {
            if (widget->tabText(i) != label)
                continue;
            QTabBar *bar = widget->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            QApplication::processEvents();
            return pageAt(dialog, i);
        }
        // A wrong label is a mistake in the test itself, so the run is aborted; the return after
        // it only satisfies the compiler.
        qFatal("no tab %s", qPrintable(label));
        return nullptr;
    }

    // One edit on a page, as a user makes it.
    static void edit(PreferencesDialog *dialog, const QString &label)
    {
        // Knows four pages; any other label aborts the run. The edits to the first three are
        // toggles counted from the state init() sets, so making one twice on the same dialog would
        // undo it.
        AbstractPreferencesWidget *page = chooseTab(dialog, label);
        if (label == QLatin1String("Document Details")) {
            auto *view = formField<QListView>(page, "listView");
            QAbstractItemModel *model = view->model();
            for (int i = 0; i < model->rowCount(); ++i) {
                const QModelIndex index = model->index(i, 0);
                // The ISBN row is recognised by the field stored in its user data, so neither its
                // position nor its text matters.
                if (index.data(Qt::UserRole).value<DocumentEnums::Field>()
                    != DocumentEnums::IsbnField)
                    continue;
                // Without scrolling, the row could lie outside the viewport and the click would
                // miss it.
                view->scrollTo(index);
                const QRect rect = view->visualRect(index);
                // Ten pixels in from the row's left edge, at half its height, is where the tick
                // box is drawn. A click further right would land on the text.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(rect.left() + 10, rect.center().y()));
            }
            // The page hears of the tick one turn of the event loop later.
            QApplication::processEvents();
        } else if (label == QLatin1String("File Organizer")) {
            // Space toggles a checkable group box. It starts ticked, so this turns the option off,
            // and a save then stores Organiser/MoveEnabled as false.
            QTest::keyClick(formField<QGroupBox>(page, "groupSortFiles"), Qt::Key_Space);
        } else if (label == QLatin1String("BibTeX")) {
            auto *box = formField<QCheckBox>(page, "usePublicationAbbreviationsBox");
            // Aims at the indicator near the left edge. A check box reacts only over its indicator
            // and text, so the centre of a widely stretched one could miss.
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        } else if (label == QLatin1String("Connection")) {
            // SOCKS 5 with a server: a valid edit. Its connection test goes to
            // a port on this machine where nothing listens.
            QTest::keyClick(formField<QComboBox>(page, "proxyTypeField"), Qt::Key_Down);
            // Starting from No Proxy, the first press reaches HTTP Proxy and this second one SOCKS
            // 5, which is stored as "Socks5Proxy".
            QTest::keyClick(formField<QComboBox>(page, "proxyTypeField"), Qt::Key_Down);
            // The server is needed as well: with a proxy type chosen and this field empty, OK and
            // Apply are disabled.
            QTest::keyClicks(formField<QLineEdit>(page, "serverField"),
                             QStringLiteral("127.0.0.1"));
        } else {
            qFatal("no edit for %s", qPrintable(label));
        }
    }

    // Which pages saved, in order, by their tab labels.
    static void recordSaves(PreferencesDialog *dialog, QStringList *saves)
    {
        // Call this before the edits are saved, since earlier saves are not seen. The dialog is
        // the connections' context, so they end with it; the list has to stay alive for as long as
        // pages may save.
        for (int i = 0; i < tabs(dialog)->count(); ++i) {
            AbstractPreferencesWidget *page = pageAt(dialog, i);
            connect(page, &AbstractPreferencesWidget::settingsSaved, dialog,
                    [page, saves] { saves->append(page->label()); });
        }
    }

    // Everything the edits above may have written, as stored.
    QVariantList storedValues() const
    {
        // The field ids become strings so that the whole list fits into one QVariant. The result
        // always has five entries in a fixed order, so two snapshots can be compared with one
        // QCOMPARE.
        QStringList fields;
        for (DocumentEnums::Field field : extraFields(DocumentEnums::JournalArticle))
            fields.append(QString::number(field));
        return {fields, storedGlobalSetting("Organiser/MoveEnabled"),
                librarySetting(Settings::Bibtex_UsePublicationAbbreviations),
                storedGlobalSetting("CorvantaWeb/proxyType"),
                storedGlobalSetting("CorvantaWeb/proxyServer")};
    }

    ZoteroApiConfiguration *zoteroPage(PreferencesDialog *dialog)
    {
        // Index 4 is the Zotero tab, counting Document Details as 0. It holds this page class
        // unless Feature_ZoteroImportWithApi was set to false before the dialog was built, so this
        // must not be called in that case.
        auto *page = qobject_cast<ZoteroApiConfiguration *>(pageAt(dialog, 4));
        if (!page)
            qFatal("the Zotero tab is not the web library page");
        return page;
    }

    // A backup that runs until the gate opens.
    void startHeldBackup()
    {
        // The service shares ownership of the backup but not of the gate inside it. A failed check
        // here leaves only this helper, and the calling test goes on with the failure recorded.
        QVERIFY(BackupService::instance()->startBackup(
                QSharedPointer<BackupCreator>(new PreferencesHeldBackup(m_gate.data()))));
        QVERIFY(BackupService::instance()->isBackupRunning());
    }

    // The hourly sync of the library and the automatic backups, running as
    // while the main window shows.
    RemoteDataStore *startHourlySyncAndBackups()
    {
        // Returns the store so that a test can watch its timer; m_library still owns it. cleanup()
        // removes the setting and stops the automatic backups again.
        Settings::global()->setValue(Settings::Feature_SyncEveryHour, true,
                                     Settings::RunOnlyStorage);
        RemoteDataStore *store = m_library->store.data();
        store->resumeAutoHourlySync(true);
        BackupService::instance()->startAutoBackups();
        return store;
    }

private slots:
    void initTestCase()
    {
        // Runs once for the whole class. The account session made here is shared by all tests and
        // ends in cleanupTestCase(); the profile id is new in each run.
        Document::initClass();
        Account::setEmailSession(QStringLiteral("prefs@example.org"));
        Account::setProfileUuidSession(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    }

    void cleanupTestCase() { Account::deleteSession(); }

    void init()
    {
        // The snapshot has to be taken before the journal article's fields are cleared below, or
        // cleanup() would restore the cleared list. With none set, the ISBN tick made by edit() is
        // the one extra field a save may store.
        m_userFields.clear();
        for (DocumentEnums::Type type : DocumentEnums::typeIds())
            m_userFields.insert(type, extraFields(type));
        FieldDescriptor::setUserFieldsForType(DocumentEnums::JournalArticle, {});

        m_data.reset(new QTemporaryDir);
        m_root.reset(new QTemporaryDir);
        // The data path and the folder monitoring switch are in place before the importer is
        // constructed, so it never sees the values of an earlier test.
        Settings::global()->setValue(Settings::General_UserDataPath, m_data->path(),
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::FolderMonitoring_Enabled, true);
        m_importer.reset(new FolderManagerImport({}, nullptr, nullptr, nullptr));

        // Drops whatever an earlier test saved. The setters below then write known values, and the
        // file name format, which has no setter call here, falls back to its default.
        for (Settings::Key key :
             {Settings::Organiser_Enabled, Settings::Organiser_RenameEnabled,
              Settings::Organiser_SubFoldersEnabled, Settings::Organiser_OrganiseFilesFormat,
              Settings::Organiser_OrganiseFoldersFormat, Settings::Organiser_OrganiserLocation})
            Settings::global()->remove(key);
        m_organizer.setOrganizerLocation(m_root->filePath(QStringLiteral("Current")));
        m_organizer.setCopyToCollectionEnabled(true);
        m_organizer.setRenameEnabled(true);
        m_organizer.setSubFoldersEnabled(true);
        m_organizer.setOrganizeFolderFormat(QStringLiteral("%a/%p"));

        // The .invalid domain is reserved and never resolves, so a connection check started by the
        // dialog cannot reach a real host.
        ConnectionTester::setTestUrls({QUrl(QStringLiteral("http://connection-check.invalid/"))});
        // The starting point for the key presses on the proxy type field, which count from No
        // Proxy with an empty server.
        Settings::global()->setValue(Settings::CorvantaWeb_ProxyType, QStringLiteral("NoProxy"));
        Settings::global()->setValue(Settings::CorvantaWeb_ProxyServer, QString());

        m_library.reset(new SyncedLibrary::Library);
        // The deleter does nothing because m_library owns the store. The shared pointer merely
        // lends it out, so dropping the pointer in cleanup() deletes nothing.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(m_library->store.data(), [](DataStore *) {}));
        // Needs the library to exist. The BibTeX service is added so that a save on that page has
        // a running service to notify, which shows in pendingChangeCount().
        m_scheduler.reset(new ServiceScheduler);
        m_scheduler->setDataStore(m_library->store.data());
        m_scheduler->addService(new BibtexSyncService);
        // This deletes the gate of the previous test, which is possible because cleanup() has
        // already waited for the backup that used it.
        m_gate.reset(new ThreadGate);
    }

    void cleanup()
    {
        // The scheduler finishes and goes first, while the store it works on still exists.
        m_scheduler->waitForIdle();
        m_scheduler.reset();
        // The gate must open before the wait below, which would otherwise sit there until the held
        // backup gave up by itself. Tests that opened it already lose nothing.
        m_gate->open();
        BackupService::instance()->waitForBackupDone();
        BackupService::instance()->stopAutoBackups();
        // The service lets go of the store before the library deletes it; the other way round it
        // would keep a dangling pointer.
        IDatabaseService::instance()->setDataStore({});
        m_library.reset();
        m_importer.reset();
        for (Settings::Key key :
             {Settings::Feature_SyncEveryHour, Settings::Feature_ZoteroImportWithApi,
              Settings::FolderMonitoring_Enabled, Settings::CorvantaWeb_ProxyType,
              Settings::CorvantaWeb_ProxyServer, Settings::CorvantaWeb_ProxyPort})
            Settings::global()->remove(key);
        // The path pointed into a temporary folder that the next init() deletes.
        Settings::global()->setValue(Settings::General_UserDataPath, QString(),
                                     Settings::RunOnlyStorage);
        ConnectionTester::setTestUrls(ConnectionTester::defaultTestUrls());
        // The application proxy applies to the whole process. A SOCKS proxy left over from a saved
        // edit would send the requests of later tests to a port where nothing listens.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // Writes back all types, not just the journal article, so changes to any of them end with
        // the test.
        for (auto it = m_userFields.cbegin(); it != m_userFields.cend(); ++it)
            FieldDescriptor::setUserFieldsForType(it.key(), it.value());
    }

    void pagesInTabOrder()
    {
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(dialog->size(), QSize(700, 519));
        QStringList labels;
        for (int i = 0; i < tabs(dialog.data())->count(); ++i)
            labels.append(tabs(dialog.data())->tabText(i));
        // The helpers rely on this order: zoteroPage() takes index 4, which the last check of this
        // test ties to the dialog's own accessor.
        QCOMPARE(labels,
                 (QStringList {"Document Details", "File Organizer", "Watched Folders", "BibTeX",
                               "Zotero", "Connection"}));
        QCOMPARE(currentTab(dialog.data()), QStringLiteral("Document Details"));
        QCOMPARE(dialog->zoteroApiConfiguration(), zoteroPage(dialog.data()));
    }

    void firstEditEnablesApply_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("document details") << "Document Details";
        QTest::newRow("file organiser") << "File Organizer";
        QTest::newRow("BibTeX") << "BibTeX";
        QTest::newRow("connection") << "Connection";
    }

    // Runs once for each page with a new dialog, so one page's edit alone must switch Apply on. OK
    // and Cancel are available before any edit; Apply follows hasChanges().
    void firstEditEnablesApply()
    {
        QFETCH(QString, page);
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        show(dialog.data());
        QPushButton *apply = button(dialog.data(), QDialogButtonBox::Apply);
        QVERIFY(!apply->isEnabled());
        QVERIFY(button(dialog.data(), QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(button(dialog.data(), QDialogButtonBox::Cancel)->isEnabled());
        QVERIFY(!dialog->hasChanges());

        edit(dialog.data(), page);
        QVERIFY(dialog->hasChanges());
        QVERIFY(apply->isEnabled());
        QVERIFY(button(dialog.data(), QDialogButtonBox::Ok)->isEnabled());

        // Apply saves and keeps the dialog open, with Apply off again.
        QSignalSpy saved(dialog.data(), &PreferencesDialog::changesSaved);
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->hasChanges());
        QVERIFY(!apply->isEnabled());
    }

    void proxyWithoutServerDisablesOkAndApply()
    {
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        show(dialog.data());
        AbstractPreferencesWidget *page = chooseTab(dialog.data(), QStringLiteral("Connection"));
        // One press gives HTTP Proxy while the server is still empty, a combination that cannot be
        // saved. Cancel has to stay available so that the user can leave.
        QTest::keyClick(formField<QComboBox>(page, "proxyTypeField"), Qt::Key_Down);
        QCOMPARE(formField<QComboBox>(page, "proxyTypeField")->currentText(),
                 QStringLiteral("HTTP Proxy"));
        QVERIFY(!button(dialog.data(), QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!button(dialog.data(), QDialogButtonBox::Apply)->isEnabled());
        QVERIFY(button(dialog.data(), QDialogButtonBox::Cancel)->isEnabled());

        // A single character is enough to enable both buttons: the page asks for a server that is
        // not empty, not for a complete address. Backspace empties the field and disables OK
        // again.
        QTest::keyClicks(formField<QLineEdit>(page, "serverField"), QStringLiteral("1"));
        QVERIFY(button(dialog.data(), QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(button(dialog.data(), QDialogButtonBox::Apply)->isEnabled());
        QTest::keyClick(formField<QLineEdit>(page, "serverField"), Qt::Key_Backspace);
        QVERIFY(!button(dialog.data(), QDialogButtonBox::Ok)->isEnabled());
    }

    void cancelSavesNothingAndTheNextShowingReloads()
    {
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        show(dialog.data());
        // Taken before the first edit, so that comparing it later shows whether anything reached
        // the settings file or the library.
        const QVariantList before = storedValues();
        QStringList saves;
        recordSaves(dialog.data(), &saves);
        QSignalSpy saved(dialog.data(), &PreferencesDialog::changesSaved);
        for (const char *page : {"Document Details", "File Organizer", "BibTeX", "Connection"})
            edit(dialog.data(), QLatin1String(page));

        QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(saved.count(), 0);
        // The dialog's signal and the stored values could both miss a page that saved what was
        // there already; this list would still name it.
        QCOMPARE(saves, QStringList());
        QCOMPARE(storedValues(), before);
        // The edits wait in the pages until the next showing reloads them.
        QVERIFY(dialog->hasChanges());

        // The reload is a separate call that comes before showing, since show() here only opens
        // the window. Without it the cancelled edits would still be in the pages.
        dialog->reloadSettings();
        show(dialog.data());
        QVERIFY(!dialog->hasChanges());
        QVERIFY(!button(dialog.data(), QDialogButtonBox::Apply)->isEnabled());
        // From here on each page is checked against what init() stored: abbreviations off, sorting
        // on, no proxy, and no extra field ticked.
        QVERIFY(!formField<QCheckBox>(dialog.data(), "usePublicationAbbreviationsBox")
                         ->isChecked());
        QVERIFY(formField<QGroupBox>(dialog.data(), "groupSortFiles")->isChecked());
        QCOMPARE(formField<QComboBox>(dialog.data(), "proxyTypeField")->currentText(),
                 QStringLiteral("No Proxy"));
        QAbstractItemModel *fields = formField<QListView>(dialog.data(), "listView")->model();
        for (int i = 0; i < fields->rowCount(); ++i)
            QVERIFY(fields->index(i, 0).data(Qt::CheckStateRole).toInt() != Qt::Checked);
        QCOMPARE(storedValues(), before);
    }

    void okSavesEachChangedPageOnceOrganiserFirst()
    {
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        QStringList saves;
        // Connected before the dialog runs, because all saving happens inside exec() below.
        recordSaves(dialog.data(), &saves);
        QSignalSpy saved(dialog.data(), &PreferencesDialog::changesSaved);
        QSignalSpy fields(dialog.data(), &PreferencesDialog::documentDetailsFieldsChanged);
        QSignalSpy organiser(dialog.data(), &PreferencesDialog::organizerSettingsChanged);
        QSignalSpy proxy(dialog.data(), &PreferencesDialog::proxySettingsChanged);
        int result = -1;
        // The user edits inside the modal run and presses OK.
        QTimer::singleShot(0, dialog.data(), [&] {
            // The pages are edited in an order that matches neither the tabs nor the expected
            // saves. Connection is edited first but saved last, so the order checked below can
            // only come from the dialog.
            for (const char *page : {"Connection", "BibTeX", "File Organizer", "Document Details"})
                edit(dialog.data(), QLatin1String(page));
            QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Ok), Qt::LeftButton);
        });
        // exec() returns only when the dialog closes. If the edits or the OK click fail to close
        // it, this rejects it after 20 seconds so that the run does not hang.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, dialog.data(), &QDialog::reject);
        watchdog.start(20000);
        result = dialog->exec();
        // A single-shot timer that is still active has not fired, so it was the click that closed
        // the dialog and not the watchdog.
        QVERIFY(watchdog.isActive());
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());

        // The organiser goes before Document Details although its tab comes second; the other
        // pages follow in tab order.
        QCOMPARE(saves,
                 (QStringList {"File Organizer", "Document Details", "BibTeX", "Connection"}));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(fields.count(), 1);
        QCOMPARE(organiser.count(), 1);
        QCOMPARE(proxy.count(), 1);
        QVERIFY(!dialog->hasChanges());

        QCOMPARE(extraFields(DocumentEnums::JournalArticle),
                 QList<DocumentEnums::Field> {DocumentEnums::IsbnField});
        QCOMPARE(storedGlobalSetting("Organiser/MoveEnabled").toBool(), false);
        QCOMPARE(librarySetting(Settings::Bibtex_UsePublicationAbbreviations), QVariant(true));
        QCOMPARE(storedGlobalSetting("CorvantaWeb/proxyType").toString(),
                 QStringLiteral("Socks5Proxy"));
        QCOMPARE(storedGlobalSetting("CorvantaWeb/proxyServer").toString(),
                 QStringLiteral("127.0.0.1"));
        // The BibTeX page told the running sync service.
        QCOMPARE(m_scheduler->pendingChangeCount(), 1);
    }

    void declinedFolderQuestionSavesTheOtherPages()
    {
        const QString chosen = m_root->filePath(QStringLiteral("Chosen"));
        // Puts a file below the folder that is typed in later, so that the organiser is offered a
        // folder with something in it.
        OrganizerTestLibrary::write(chosen + QStringLiteral("/paper.pdf"), "x");
        // Remembered as stored, to show at the end that the declined folder never replaced it.
        const QVariant location = storedGlobalSetting("Organiser/OrganiserLocation");
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        show(dialog.data());
        QStringList saves;
        recordSaves(dialog.data(), &saves);
        edit(dialog.data(), QStringLiteral("BibTeX"));
        edit(dialog.data(), QStringLiteral("Connection"));
        AbstractPreferencesWidget *organiser
                = chooseTab(dialog.data(), QStringLiteral("File Organizer"));
        // The watcher closes each question, which answers No.
        MessageBoxWatcher watcher;
        // Selecting all first makes the typed path replace the current one instead of being added
        // to it.
        auto *folder = formField<QLineEdit>(organiser, "storageLocationEdit");
        folder->setFocus();
        folder->selectAll();
        QTest::keyClicks(folder, chosen);
        // Tab leaves the edit; Return would press OK, the dialog's default.
        QTest::keyClick(folder, Qt::Key_Tab);
        QVERIFY(organiser->isChanged());
        // Leaving the field marks the page as changed but asks nothing yet; the questions come
        // with OK.
        QCOMPARE(watcher.count(), 0);
        QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Ok), Qt::LeftButton);
        // Both questions are answered No, yet the dialog closes and the other two changed pages
        // are saved. The organiser is absent from the list and keeps its change.
        QCOMPARE(watcher.count(), 2);
        QCOMPARE(watcher.title(), QStringLiteral("File Organizer"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(saves, (QStringList {"BibTeX", "Connection"}));
        QCOMPARE(librarySetting(Settings::Bibtex_UsePublicationAbbreviations), QVariant(true));
        QCOMPARE(storedGlobalSetting("CorvantaWeb/proxyType").toString(),
                 QStringLiteral("Socks5Proxy"));
        QCOMPARE(storedGlobalSetting("Organiser/OrganiserLocation"), location);
        QVERIFY(organiser->isChanged());

        // The next showing shows the stored folder again.
        dialog->reloadSettings();
        QVERIFY(!dialog->hasChanges());
        // The field may show the path with the platform's separators, while filePath() uses
        // forward slashes, so both are brought to one form before comparing.
        QCOMPARE(QDir::fromNativeSeparators(folder->text()),
                 m_root->filePath(QStringLiteral("Current")));
    }

    void selectTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("shown");
        // The numbers are the values of PreferencesDialog::Tab, not tab positions: 0 selects
        // Connection, the last tab. The rows -1 and 5 lie just outside the valid range 0 to 4.
        QTest::newRow("proxy settings") << 0 << "Connection";
        QTest::newRow("folder monitoring") << 1 << "Watched Folders";
        QTest::newRow("metadata fields") << 2 << "Document Details";
        QTest::newRow("zotero settings") << 3 << "Zotero";
        QTest::newRow("bibtex settings") << 4 << "BibTeX";
        QTest::newRow("below") << -1 << "File Organizer";
        QTest::newRow("above") << 5 << "File Organizer";
    }

    void selectTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, shown);
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        show(dialog.data());
        // Starts on the one tab that no value selects. A valid value must therefore move away from
        // it, and one out of range must leave it showing.
        chooseTab(dialog.data(), QStringLiteral("File Organizer"));
        dialog->selectTab(PreferencesDialog::Tab(tab));
        QCOMPARE(currentTab(dialog.data()), shown);
    }

    void noValueSelectsTheOrganiserTab()
    {
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        const QMetaEnum tabs = QMetaEnum::fromType<PreferencesDialog::Tab>();
        QCOMPARE(tabs.keyCount(), 5);
        // Goes through the enum's own values, so a value added later that led to the organiser tab
        // would fail here. The start tab in selectTab() depends on this.
        for (int i = 0; i < tabs.keyCount(); ++i) {
            dialog->selectTab(PreferencesDialog::Tab(tabs.value(i)));
            QVERIFY(currentTab(dialog.data()) != QLatin1String("File Organizer"));
        }
    }

    void databaseZoteroPageSuspendsNothing()
    {
        // Has to be set before the dialog is built, because the kind of Zotero page is chosen
        // then.
        Settings::global()->setValue(Settings::Feature_ZoteroImportWithApi, false,
                                     Settings::RunOnlyStorage);
        RemoteDataStore *store = startHourlySyncAndBackups();
        BackupService::Pointer backups = BackupService::instance();
        // With a backup running, the web library page would be disabled. Here the same state must
        // leave the page usable.
        startHeldBackup();

        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        QVERIFY(qobject_cast<ZoteroCiteULikeForm *>(pageAt(dialog.data(), 4)));
        QCOMPARE(tabs(dialog.data())->tabText(4), QStringLiteral("Zotero"));
        QVERIFY(!dialog->zoteroApiConfiguration());
        QSignalSpy dbSaved(dialog.data(), &PreferencesDialog::zoteroDbSyncSettingsChanged);

        // The same call that suspends sync and backups for the web library page; with this page it
        // must change nothing.
        dialog->setZoteroApiConfigurationPane();
        show(dialog.data());
        QVERIFY(store->autoSyncTimer()->isActive());
        QVERIFY(!backups->isAutoBackupSuspended());
        AbstractPreferencesWidget *zotero = chooseTab(dialog.data(), QStringLiteral("Zotero"));
        QVERIFY(zotero->isEnabled());
        // A hidden label may carry the warning text; only one the user can see counts as a
        // failure.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            QVERIFY2(!label->isVisible()
                             || !label->text().contains(QLatin1String("temporarily disabled")),
                     qPrintable(label->text()));
        QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(store->autoSyncTimer()->isActive());
        QVERIFY(!backups->isAutoBackupSuspended());
        QCOMPARE(dbSaved.count(), 0);
        m_gate->open();
    }

    void eachCloseResumesOnce()
    {
        RemoteDataStore *store = startHourlySyncAndBackups();
        BackupService::Pointer backups = BackupService::instance();
        // Milliseconds left before anything is suspended, kept to compare with the time left after
        // the three closes.
        const int hourlyBefore = store->autoSyncTimer()->remainingTime();
        QVERIFY(hourlyBefore > 0);

        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        // The three ways to close: Cancel, OK without changes, and Escape. All of them must undo
        // the suspension.
        const QList<std::function<void()>> closes {
                [&] {
                    QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Cancel),
                                      Qt::LeftButton);
                },
                [&] {
                    QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Ok), Qt::LeftButton);
                },
                [&] { QTest::keyClick(dialog.data(), Qt::Key_Escape); },
        };
        // The same dialog is used for all rounds, so a suspension left over from one close would
        // show in the next round. Each round prepares the page before showing, as the suspension
        // is checked right after.
        for (const auto &close : closes) {
            dialog->reloadSettings();
            dialog->setZoteroApiConfigurationPane();
            show(dialog.data());
            QVERIFY(!store->autoSyncTimer()->isActive());
            QVERIFY(backups->isAutoBackupSuspended());
            QVERIFY(zoteroPage(dialog.data())->isEnabled());
            close();
            QVERIFY(!dialog->isVisible());
            QVERIFY(store->autoSyncTimer()->isActive());
            QVERIFY(!backups->isAutoBackupSuspended());
            QVERIFY(backups->autoBackupTimer()->isActive());
        }
        // The hour goes on from where it was, not from the start.
        QVERIFY(store->autoSyncTimer()->remainingTime() <= hourlyBefore);
        // Allows up to a minute for the test itself. With 3,599,000 ms left before, the timer must
        // now show more than 3,539,000 and at most 3,599,000.
        QVERIFY(store->autoSyncTimer()->remainingTime() > hourlyBefore - 60000);
        // Suspended again by something else, the backups stay so: no close
        // above resumed more than it suspended.
        backups->suspendAutoBackups();
        QVERIFY(backups->isAutoBackupSuspended());
        backups->resumeAutoBackups();
        QVERIFY(!backups->isAutoBackupSuspended());
    }

    void preparedTwiceStillResumedByOneClose()
    {
        RemoteDataStore *store = startHourlySyncAndBackups();
        BackupService::Pointer backups = BackupService::instance();
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        // Two preparations are followed by one close. If each call added a suspension, one resume
        // would leave the backups suspended, so the second call must not add another.
        dialog->setZoteroApiConfigurationPane();
        dialog->setZoteroApiConfigurationPane();
        show(dialog.data());
        QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!backups->isAutoBackupSuspended());
        QVERIFY(backups->autoBackupTimer()->isActive());
        QVERIFY(store->autoSyncTimer()->isActive());
    }

    void withoutASyncedStoreOnlyTheBackupsWait()
    {
        // Without a data store there is no hourly sync to hold back. The page must still open
        // enabled, with the backups suspended until Escape closes the dialog.
        IDatabaseService::instance()->setDataStore({});
        BackupService::Pointer backups = BackupService::instance();
        backups->startAutoBackups();
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        dialog->setZoteroApiConfigurationPane();
        show(dialog.data());
        QVERIFY(backups->isAutoBackupSuspended());
        QVERIFY(zoteroPage(dialog.data())->isEnabled());
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        QVERIFY(!backups->isAutoBackupSuspended());
    }

    void runningSyncOrBackupDisablesTheZoteroPage_data()
    {
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("warning");
        // In this row both are running, and the text names the sync: it takes precedence over the
        // backup in the warning.
        QTest::newRow("sync and backup") << true
                                         << "Zotero import/export is temporarily disabled because "
                                            "Corvanta is syncing. Please wait.";
        QTest::newRow("backup only") << false
                                     << "Zotero import/export is temporarily disabled because "
                                        "Corvanta is backing up. Please wait.";
    }

    void runningSyncOrBackupDisablesTheZoteroPage()
    {
        QFETCH(bool, syncing);
        QFETCH(QString, warning);
        RemoteDataStore *store = m_library->store.data();
        // Built before the sync and the backup start, so the page has to pick up their state when
        // it is prepared and not when it is constructed.
        QScopedPointer<PreferencesDialog> dialog(makeDialog());
        // The server holds its first answer on the documents a while.
        const auto held = std::make_shared<bool>(false);
        // Returning false leaves the request to the service's normal handling; returning true
        // sends the response filled in here. The flag is a shared pointer so that copies of the
        // lambda see the same value, and only the first documents request is held.
        m_library->service.intercept = [this, held](const TestHttpServer::Request &request,
                                                    TestHttpServer::Response *response) {
            if (*held || request.path() != StatefulWebService::documentsPath())
                return false;
            *held = true;
            *response = ApiTestEnvironment::response(m_library->service.WebServiceLibrary::answer(
                    ApiTestEnvironment::call(request)));
            // The answer is the ordinary one, sent three seconds late, which keeps the sync
            // running while the disabled page is checked.
            response->delayMs = 3000;
            return true;
        };
        BackupService::Pointer backups = BackupService::instance();
        // Started in both rows, so the syncing row has a backup running underneath the sync.
        startHeldBackup();
        // Created before the sync starts, so that its end cannot be missed.
        QSignalSpy syncEnded(store, &RemoteDataStore::syncFinished);
        if (syncing) {
            store->syncAll();
            QVERIFY(store->isSyncing());
        }

        dialog->setZoteroApiConfigurationPane();
        show(dialog.data());
        ZoteroApiConfiguration *zotero = zoteroPage(dialog.data());
        chooseTab(dialog.data(), QStringLiteral("Zotero"));
        auto *shown = formField<QLabel>(zotero, "warningLabel");
        QVERIFY(!zotero->isEnabled());
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), warning);

        if (syncing) {
            QVERIFY(syncEnded.wait(TestTime::scaled(30000)));
            QTRY_VERIFY(zotero->isEnabled());
            // The end of the sync enables the page even though the backup is still held, so the
            // backup need not end first in this row.
            QVERIFY(backups->isBackupRunning());
            QVERIFY(!shown->isVisible());
            m_gate->open();
        } else {
            // Runs the event loop briefly with the gate still closed, to show that the page stays
            // disabled for as long as the backup runs. Opening the gate is then what enables it.
            QTest::qWait(50);
            QVERIFY(!zotero->isEnabled());
            m_gate->open();
            QTRY_VERIFY(zotero->isEnabled());
            QVERIFY(!shown->isVisible());
        }
        QTest::mouseClick(button(dialog.data(), QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!backups->isAutoBackupSuspended());
        // The lambda uses m_library through this, so it is removed while the library still exists.
        m_library->service.intercept = nullptr;
    }
};

// Qt Test finds the tests through the meta-object's private slots. Because the Q_OBJECT class is
// defined in a .cpp file, the generated .moc has to be included after it.
CORVANTA_TEST_CLASS(PreferencesDialogTest)
#include "tst_PreferencesDialog.moc"
