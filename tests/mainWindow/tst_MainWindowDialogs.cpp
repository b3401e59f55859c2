/*
 * Opens a real main window and works its dialogs as a user would, then checks what they leave in
 * the settings, the import menu, the folder monitor, the external group and the plug-in server. A
 * modal dialog blocks the call that opens it, so a MainWindowModalAnswer with a callback has to
 * exist before that call; the callback must close the dialog, and the `seen` count shows
 * afterwards that it came up. The citation style dialog does not block, and its test polls for it
 * instead. Tests share the global settings, which init() and cleanup() handle, and the LibreOffice
 * search patterns, which their one user saves and puts back.
 */
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"
#include "common/ZoteroApiHost.h"

#include "citationFormat/CitationsDocumentsModel.h"
#include "importExport/FolderManagerImport.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ZoteroApiSync.h"
#include "data/ExternalLibraryGroup.h"
#include "services/database/IDatabaseService.h"
#include "ui/preferences/ZoteroApiConfiguration.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "importExport/watchFolders/MonitoredFolders.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "ui/onboarding/WelcomeAndCitationPluginDialog.h"
#include "ui/preferences/PreferencesDialog.h"
#include "wordPluginInstaller/OpenOfficeLocator.h"
#include "wordPluginInstaller/OpenOfficePluginInstallerThread.h"
#include "wordProcessorIntegration/PluginServer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The window's dialogs and their wiring: preferences, citation styles, the
// welcome after the first sign-in, and the import set-up.
class MainWindowDialogsTest : public QObject
{
    Q_OBJECT

    static QAbstractButton *button(QWidget *dialog, const QString &text)
    {
        // The ampersand that marks a shortcut letter is dropped before comparing, so "&Enable"
        // matches "Enable"; text() gives a copy, so the button keeps its own. Hidden buttons are
        // passed over because a page that is not showing can hold one with the same text.
        for (QAbstractButton *candidate : dialog->findChildren<QAbstractButton *>()) {
            if (candidate->text().remove('&') == text && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    static void clickTab(QWidget *dialog, const QString &label)
    {
        // Without a tab widget the loop condition is false from the start, and an unknown label
        // leaves the current tab as it is.
        auto *tabs = dialog->findChild<QTabWidget *>();
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (tabs->tabText(i) == label)
                tabs->setCurrentIndex(i);
        }
    }

    // The window with an import provider of the test's, as the widget
    // factory hands one over.
    struct ProvidedWindow
    {
        ProvidedWindow()
            : provider(&manager)
        { }

        MainWindow *open()
        {
            // The provider is set once the window is shown. A null window is handed back as it is,
            // so callers check the result before using it.
            MainWindow *window = fixture.show();
            if (window)
                window->setImportExportDialogProvider(&provider);
            return window;
        }

        // The order of these members matters. They are built from top to bottom, so the provider
        // gets a pointer to a finished manager, and destroyed from bottom to top, so the fixture
        // goes before the provider and manager that its window was given.
        ImportExportManager manager;
        ImportExportDialogProvider provider;
        MainWindowFixture fixture;
    };

    static void writeExecutable(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        // This replaces the whole mode: the owner may read, write and run the file, others
        // nothing. The file is closed when the function returns, so a script is complete before a
        // test lets it be run.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void init()
    {
        // QtTest calls init() before each test and each data row, so the value is there before a
        // window is built.
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
    }

    void cleanup()
    {
        // QtTest also runs cleanup() after a failed check has left a test early, which is why keys
        // are removed here and not at the end of each test. A test that sets another global key
        // needs it in this list. The Zotero credentials are not here because they go into the data
        // store.
        for (Settings::Key key :
             {Settings::Debug_DisableSyncOnStartup, Settings::FolderMonitoring_Enabled,
              Settings::Feature_ZoteroImportWithApi, Settings::CorvantaWeb_ProxyServer,
              Settings::Feature_WelcomeAndCitationPluginDialog})
            Settings::global()->remove(key);
    }

    // The second opening shows the stored settings again, not what the
    // user typed and cancelled the first time.
    void preferencesOpenedTwiceReuseOneDialogAndReload()
    {
        Settings::global()->setValue(Settings::CorvantaWeb_ProxyServer,
                                     QStringLiteral("stored.example.org"));
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);

        QList<QWidget *> dialogs;
        QStringList shown;
        // Run for both openings. It notes what the field shows before typing, so the second entry
        // in `shown` tells whether the typed text survived the cancel. The text "no field" turns a
        // missing field into a readable mismatch in the final comparison.
        auto cancelAfterTyping = [&](QWidget *dialog) {
            dialogs.append(dialog);
            clickTab(dialog, QStringLiteral("Connection"));
            auto *server = dialog->findChild<QLineEdit *>(QStringLiteral("serverField"));
            shown.append(server ? server->text() : QStringLiteral("no field"));
            if (server) {
                server->clear();
                QTest::keyClicks(server, QStringLiteral("typed.example.org"));
            }
            // Escape cancels the dialog and lets the blocked showPreferencesDialog() call return.
            QTest::keyClick(dialog, Qt::Key_Escape);
        };
        {
            // Each answer lives in a block of its own, so the first is gone before the second is
            // set up and each counts one opening.
            MainWindowModalAnswer first("PreferencesDialog", cancelAfterTyping);
            window->showPreferencesDialog();
            QCOMPARE(first.seen, 1);
        }
        {
            MainWindowModalAnswer second("PreferencesDialog", cancelAfterTyping);
            window->showPreferencesDialog();
            QCOMPARE(second.seen, 1);
        }
        QCOMPARE(dialogs.size(), 2);
        // The addresses are only compared, so the dialog need not be open here. The child count
        // adds that no second dialog is left under the window.
        QCOMPARE(dialogs.at(0), dialogs.at(1));
        QCOMPARE(window->findChildren<PreferencesDialog *>().size(), 1);
        QCOMPARE(shown, (QStringList {"stored.example.org", "stored.example.org"}));
        QCOMPARE(Settings::global()->value(Settings::CorvantaWeb_ProxyServer).toString(),
                 QStringLiteral("stored.example.org"));
    }

    void importMenuOffersTheFormats_data()
    {
        QTest::addColumn<bool>("zoteroWithApi");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("Zotero through its web API")
                << true << QStringList {"bibtex", "endnote-xml", "ris"};
        QTest::newRow("Zotero from its local database")
                << false << QStringList {"bibtex", "endnote-xml", "ris", "zotero"};
    }

    void importMenuOffersTheFormats()
    {
        QFETCH(bool, zoteroWithApi);
        QFETCH(QStringList, formats);
        // Set before the manager, provider and window are built, so all of them start with this
        // row's value.
        Settings::global()->setValue(Settings::Feature_ZoteroImportWithApi, zoteroWithApi,
                                     Settings::RunOnlyStorage);
        ProvidedWindow provided;
        MainWindow *window = provided.open();
        QVERIFY(window);
        QAction *importMenuAction = provided.fixture.find<QAction>("actionImportMenu");
        QVERIFY(importMenuAction && importMenuAction->menu());
        QStringList shownFormats;
        QStringList texts;
        for (QAction *action : importMenuAction->menu()->actions()) {
            // An entry without the property gives an empty text, so an extra or unmarked entry
            // fails the comparison below. The lists are compared in order, which fixes the order
            // of the menu too.
            shownFormats.append(action->property("importFilter").toString());
            texts.append(action->text());
            // Reachable by its shortcut anywhere in the window.
            QVERIFY(window->actions().contains(action));
        }
        QCOMPARE(shownFormats, formats);
        // Both lists grew together and shownFormats equals formats by now, so at(i) stays in
        // range.
        for (int i = 0; i < formats.size(); ++i)
            QCOMPARE(texts.at(i), provided.manager.importNameFilterByFormat(formats.at(i)));
        // The loop compares the menu with the manager's own names; this checks one against a fixed
        // word, so that a wrong name used on both sides is noticed.
        QVERIFY(texts.first().contains(QLatin1String("BibTeX"), Qt::CaseInsensitive));
    }

    // Watching starts only when the user enables it; then the file that
    // waited in the watched folder is taken.
    void watchedFolderImportsOnlyOnceEnabled()
    {
        Settings::global()->setValue(Settings::FolderMonitoring_Enabled, false);
        // Declared before the window, so the folder is removed only after the window and its
        // monitor have gone.
        QTemporaryDir watched;
        ProvidedWindow provided;
        // The signed-in account's watched folders, as an earlier run left them.
        MonitoredFolders(Locations::dataLocation(), Account::fromSettings(),
                         Account::fromSettings().profileUuid() + QStringLiteral("-monitor"))
                .setFolderStatusList({{watched.path(), 2}});
        MainWindow *window = provided.open();
        QVERIFY(window);
        FolderManagerImport *monitor = window->folderManagerImport();
        QVERIFY(monitor);
        // The stored folder is known to the monitor although watching is off: the list of folders
        // and the switch are separate.
        QVERIFY(!monitor->isStarted());
        QCOMPARE(monitor->checkedFolders().keys(), QStringList {watched.path()});
        monitor->setSettleTime(0);
        QStringList imported;
        connect(monitor, &FolderManagerImport::importJobsStarted, this,
                [&](const QList<ImportJob::Pointer> &jobs) {
                    for (const ImportJob::Pointer &job : jobs)
                        imported.append(job->url(false).toLocalFile());
                });

        const QString pdf = QDir(watched.path()).filePath(QStringLiteral("dropped.pdf"));
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n%%EOF\n");
        }
        // There is no signal for "nothing was imported", so the test gives the monitor a fixed
        // time in which a wrong import would show up.
        QTest::qWait(1500);
        QCOMPARE(imported, QStringList());

        // The watched-folders page's notice enables it.
        MainWindowModalAnswer enable("PreferencesDialog", [](QWidget *dialog) {
            // If the button is missing, the dialog is still closed and the isStarted() check below
            // fails. Escape comes after the click, so enabling has to hold although the dialog is
            // cancelled.
            if (QAbstractButton *enableButton = button(dialog, QStringLiteral("Enable")))
                QTest::mouseClick(enableButton, Qt::LeftButton);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window->showPreferencesDialog(PreferencesDialog::FolderMonitoringTab);
        QCOMPARE(enable.seen, 1);
        QVERIFY(monitor->isStarted());
        // The file was written before watching began, so starting has to pick up what is already
        // in the folder, not only later changes.
        QTRY_COMPARE_WITH_TIMEOUT(imported, QStringList {pdf}, 15000);
    }

    // The Zotero page's import request starts a pass of the window's web
    // library sync, which fills the external group.
    void zoteroImportRequestCopiesTheWebLibrary()
    {
        // The library and its host are declared before the fixture, so they outlive the window
        // whose sync talks to them.
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        web.addItem({{"itemType", "book"}, {"title", "From Zotero"}});
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        ZoteroApiSync *sync = window->zoteroApiSync();
        QVERIFY(sync);
        const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
        // The credentials must be stored before the import request below, which starts the pass
        // that needs them.
        store->writeSetting(Settings::Zotero_ApiUserId, web.userId());
        store->writeSetting(Settings::Zotero_ApiKey, web.apiKey().toUtf8());
        // The spy is connected before the request, so a quick pass cannot end unnoticed.
        QSignalSpy passes(sync, &ZoteroApiSync::success);
        // Written only when a pass starts with a job. The signal at the end of the pass leaves it
        // alone, so it can still be read after the job has left the tracker.
        bool running = false;
        connect(sync, &ZoteroApiSync::synchronising, window,
                [&running, window](bool on, ZoteroApiSyncJob::Pointer job) {
                    if (on && job)
                        running = window->jobTracker()->activeJobs() > 0;
                });

        MainWindowModalAnswer answer("PreferencesDialog", [&](QWidget *dialog) {
            auto *page = dialog->findChild<ZoteroApiConfiguration *>();
            // A failed check in this callback leaves the callback only, but still marks the test
            // as failed.
            QVERIFY(page);
            emit page->importRequested();
            QTest::keyClick(dialog, Qt::Key_Escape);
            // Queued: no pass starts while the dialog runs.
            QVERIFY(!sync->isSyncing());
        });
        window->showPreferencesDialog(PreferencesDialog::ZoteroSettingsTab);
        QCOMPARE(answer.seen, 1);
        QTRY_COMPARE_WITH_TIMEOUT(passes.size(), 1, 30000);
        // The tracker listed the pass's job while it ran.
        QVERIFY(running);
        // The size check comes first because the next one dereferences begin(), which needs a
        // document to be there.
        QCOMPARE(window->externalGroup()->documents().size(), 1);
        QCOMPARE((*window->externalGroup()->documents().begin())
                         ->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("From Zotero"));
    }

    // The connection to sendStyleToPlugin below stands for a waiting plug-in request. The count of
    // sent styles is then read three times: 0 after a preview, 1 after Done, and still 1 after a
    // second Done.
    void pluginStyleAnswerTakesOnlyTheCommittedChoice()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QSignalSpy sent(window->pluginServer(), &PluginServer::citationStyleSelected);

        window->showCitationStyleDialog(CitationStyleDialog::InstalledTab);
        CitationStyleDialog *dialog = window->citationStyleDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // The plug-in's request waits for the answer.
        connect(dialog,
                QOverload<CslStyles::StyleConfig, CslStyles::ActionPostSelect>::of(
                        &CitationStyleDialog::styleChanged),
                window, &MainWindow::sendStyleToPlugin);

        auto *list = dialog->findChild<QListView *>(QStringLiteral("styleNameList"));
        QVERIFY(list && list->currentIndex().isValid());
        // The style in use is the list's current row.
        const QString styleName = list->currentIndex().data().toString();
        // Another language applies at once, as a preview only.
        auto *language = dialog->findChild<QComboBox *>(QStringLiteral("languageComboBox"));
        // Index 2 is chosen next, so at least three entries are needed.
        QVERIFY(language && language->count() > 2);
        QSignalSpy previews(dialog, QOverload<CslStyles::StyleConfig, CslStyles::ActionPostSelect>::of(
                                            &CitationStyleDialog::styleChanged));
        language->setCurrentIndex(2);
        // Compared without waiting, so the dialog has to emit during setCurrentIndex() itself.
        // Argument 1 of the signal is the action, which tells a preview from a commit.
        QCOMPARE(previews.count(), 1);
        QCOMPARE(previews.first().at(1).value<CslStyles::ActionPostSelect>(),
                 CslStyles::PreviewSelection);
        // Runs the event loop for a moment, so that a style sent through a queued call would be
        // counted before the check for zero.
        QTest::qWait(100);
        QCOMPARE(sent.count(), 0);

        // Done commits it: the plug-in gets it once.
        QAbstractButton *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("doneButton"));
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(sent.count(), 1);
        const QString styleId = sent.first().first().toString();
        QCOMPARE(styleId, dialog->selectedStyle());
        QCOMPARE(CslStyles::instance()->getSelectedStyle() != nullptr, true);

        // The citation column's header names the style.
        auto *model = window->findChild<CitationsDocumentsModel *>();
        QVERIFY(model);
        const int column = model->columnForField(DocumentEnums::CitationField);
        // The name was read before the language changed, and the header must show it unaltered: a
        // style listed as "Sample" gives "Formatted Citation - Sample".
        QTRY_COMPARE(model->headerData(column, Qt::Horizontal).toString(),
                     QStringLiteral("Formatted Citation - ") + styleName);

        // A later choice in the same dialog is no answer to that request.
        window->showCitationStyleDialog(CitationStyleDialog::InstalledTab);
        QTRY_VERIFY(dialog->isVisible());
        ok = dialog->findChild<QAbstractButton *>(QStringLiteral("doneButton"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::qWait(100);
        // The test never undoes its own connection, so the count stays at 1 only if the program
        // ends the request after the first answer.
        QCOMPARE(sent.count(), 1);
    }

    // The welcome dialog waits until the LibreOffice installer has looked,
    // then shows what it found; Word never runs here.
    void welcomeDialogWaitsForTheLibreOfficeCheck_data()
    {
        QTest::addColumn<bool>("withOffice");
        QTest::newRow("LibreOffice whose tool answers late") << true;
        // Its check reports nothing at all: there is nothing to wait for.
        QTest::newRow("no LibreOffice") << false;
    }

    void welcomeDialogWaitsForTheLibreOfficeCheck()
    {
        QFETCH(bool, withOffice);
        Settings::global()->setValue(Settings::Feature_WelcomeAndCitationPluginDialog, true,
                                     Settings::RunOnlyStorage);
        // Declared before the fixture, so the folder with the fake tool is still there while the
        // window closes.
        QTemporaryDir office;
        if (withOffice) {
            QVERIFY(QDir(office.path()).mkpath(QStringLiteral("libreoffice/program")));
            writeExecutable(office.filePath("libreoffice/program/bootstraprc"),
                            "[Bootstrap]\nProductKey=LibreOffice 7.4\n");
            // The tool answers once the test lets it (or after a minute), so
            // that a slow start of the window cannot outlast its delay.
            writeExecutable(office.filePath("libreoffice/program/unopkg"),
                            "#!/bin/sh\ni=0\nwhile [ ! -e '" + office.filePath("answer").toUtf8()
                                    + "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                                      "echo 'All deployed user extensions:'\necho\n"
                                      "echo '<none>'\n");
        }
        const QStringList patterns = OpenOfficeLocator::installationPatterns();
        // The patterns are static and the window starts its check when it opens, so they are
        // replaced before the fixture exists. The row without an office uses this path too: it
        // points to a folder that was never made, which keeps a LibreOffice installed on the
        // machine out of the test.
        OpenOfficeLocator::setInstallationPatterns({office.filePath("libreoffice")});
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        OpenOfficePluginInstallerThread *thread = window->openOfficePluginInstallerThread();
        QVERIFY(thread);
        // The Tools menu's office entries start the check with the window:
        // without an office it may have ended already.
        if (withOffice)
            QVERIFY(!thread->installPossible().hasValue());

        int shown = 0;
        QStringList texts;
        WordPluginWidget::CitationPluginStates states;
        MainWindowModalAnswer welcome("WelcomeAndCitationPluginDialog", [&](QWidget *dialog) {
            ++shown;
            // States and texts are copied out while the dialog is open, because it is destroyed
            // after closing, as the last check confirms.
            states = static_cast<WelcomeAndCitationPluginDialog *>(dialog)->getPluginStates();
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                // Hidden labels are left out, so the text of a card that is not offered does not
                // count as shown.
                if (label->isVisible())
                    texts.append(label->text());
            }
            static_cast<QDialog *>(dialog)->reject();
        });
        window->displayWelcomeAndCitationPluginDialog();
        if (withOffice) {
            // The check is still held up by the missing answer file, so a dialog within this time
            // would mean that the window had not waited.
            QTest::qWait(300);
            QCOMPARE(shown, 0);
            QFile answer(office.filePath("answer"));
            // The script tests only whether the file exists, so an empty one ends its loop at the
            // next turn, about 0.1 seconds later.
            QVERIFY(answer.open(QIODevice::WriteOnly));
            answer.close();
            QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 10000);
            // valueOr(false) makes a check that is still without a result fail here as well.
            QCOMPARE(thread->installPossible().valueOr(false), true);
        } else {
            // Compared without waiting: with nothing to wait for, the dialog has come and gone
            // before displayWelcomeAndCitationPluginDialog() returns.
            QCOMPARE(shown, 1);
        }
        OpenOfficeLocator::setInstallationPatterns(patterns);

        // No Word here: its card is never offered; LibreOffice's is when
        // one is found, to install.
        if (withOffice) {
            // The whole set of flags is compared, so any flag besides LibreOfficeFound would fail,
            // not just a missing one.
            QCOMPARE(states,
                     WordPluginWidget::CitationPluginStates(WordPluginWidget::LibreOfficeFound));
            QVERIFY2(texts.join('|').contains(QLatin1String("Citation Plugin for LibreOffice")),
                     qPrintable(texts.join('|')));
        } else {
            QCOMPARE(states, WordPluginWidget::CitationPluginStates());
        }
        // Polled because the dialog may be deleted only once the event loop runs again.
        QTRY_VERIFY(window->findChildren<WelcomeAndCitationPluginDialog *>().isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included below, after the
// class is defined.
CORVANTA_TEST_CLASS(MainWindowDialogsTest)
#include "tst_MainWindowDialogs.moc"
