#include "common/LogCapture.h"
#include "common/MessageBoxWatcher.h"
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroOAuthSite.h"
#include "common/ZoteroWebLibrary.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/ZoteroPreferencesHost.h"

#include "data/Folder.h"
#include "data/Group.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "ui/preferences/ZoteroApiConfiguration.h"

#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// Stands for the export's notifier: the test emits what the export reports.
class ZoteroExportReports : public QObject
{
    Q_OBJECT

signals:
    // Range and value end up in the progress bar of the page's dialog: after progressRange(0, 8)
    // and progressValue(3) the bar stands at 3 with a maximum of 8.
    void progressRange(int minimum, int maximum);
    void progressValue(int value);
    // Each text is shown in a message box of its own, and a success() that comes after an error()
    // still gets its box.
    void error(const QString &text);
    void success(const QString &text);
    // Tells the page that the export is over: the progress dialog is expected to be deleted after
    // it, while the preferences dialog stays open.
    void done();
};

// The Zotero web library page in the real preferences dialog over a real
// library store, whose settings and the credential store keep the Zotero
// credentials; CONNECT runs the real authoriser against the stand-in Zotero
// web site on 127.0.0.1, the test acting as the browser.
class ZoteroApiConfigurationTest : public QObject
{
    Q_OBJECT

    static QPushButton *pageButton(QWidget *page, const char *name)
    {
        return formField<QPushButton>(page, name);
    }

    // Joins the captions in the order left, right, far right and marks a disabled button with "
    // (off)". An unconnected page gives "CONNECT, IMPORT (off), EXPORT (off)", so one comparison
    // covers captions and enabled states together. Whether a button is visible does not show in
    // the result.
    static QString buttons(QWidget *page)
    {
        QStringList shown;
        for (const char *name : {"leftButton", "rightButton", "farRightButton"}) {
            QPushButton *button = pageButton(page, name);
            shown.append(button->text() + (button->isEnabled() ? "" : " (off)"));
        }
        return shown.join(QLatin1String(", "));
    }

    // Looks past the page into the library's own setting store, after a syncSettings(). A missing
    // key gives the invalid QVariant passed as the default, and so a removed setting can be told
    // from one stored as false.
    static QVariant storedSetting(ZoteroPreferencesHost &host, Settings::Key key)
    {
        host.library->syncSettings();
        return host.library->settingStore()->value(Settings::keyName(key), QVariant());
    }
    // Opens a store of its own for the read, so the answer does not come from anything the page
    // holds. The tests take an invalid value to mean that no key is kept.
    static QVariant storedSecret()
    {
        return DatabaseSettingStoreEncrypted().readSecret(Settings::Zotero_ApiKey);
    }

    // Clicks through the window system, where a modal dialog blocks it.
    static void userClick(QWidget *widget)
    {
        // The event goes to the top-level QWindow, so the widget's centre has to be mapped into
        // that window's coordinates. QTest::mouseClick on the widget itself would deliver the
        // event straight to it, past a modal dialog. The window must have been shown before, since
        // windowHandle() is null until the native window exists.
        QWidget *top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          widget->mapTo(top, widget->rect().center()));
    }

private slots:
    // QtTest runs this after each test function, also after one that failed. The hooks are static
    // and may hold lambdas with references to the locals of the test that just ended, so they are
    // emptied here and not at the end of the tests.
    void cleanup()
    {
        ZoteroApiConfiguration::setExportStarter({});
        ZoteroApiConfiguration::setFolderChooser({});
        // Settings::global() is shared by all the tests of the process; a folder left in it would
        // fill the field that linkedFilesFolderIsChosenOnThePage expects to be empty.
        Settings::global()->remove(Settings::Zotero_LinkedAttachmentsFolder);
        // The API key is kept in the credential store, outside the library.
        DatabaseSettingStoreEncrypted credentials;
        credentials.removeSecret(Settings::Zotero_ApiKey);
        credentials.sync();
    }

    // The page counts as connected when it has both a user id and an API key. With the id alone it
    // looks as it does before a grant, hides the sync check box and has nothing to save.
    void aUserIdAloneIsNotAConnection()
    {
        // The argument true brings up ZoteroApiConfiguration under the Zotero tab, as the cast
        // below confirms. Settings are written before open(), so that the page finds them when it
        // loads.
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, QStringLiteral("77"));
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QVERIFY(qobject_cast<ZoteroApiConfiguration *>(page));
        QCOMPARE(buttons(page), QStringLiteral("CONNECT, IMPORT (off), EXPORT (off)"));
        QVERIFY(!formField<QCheckBox>(page, "keepInSyncCheck")->isVisible());
        QVERIFY(!page->isChanged());
    }

    // Follows one grant from end to end: the click leads to an authorize address for the browser,
    // visit() stands for the user's consent and returns the callback link, and the page turns that
    // link into a stored user id and key.
    void connectRunsTheGrantInTheBrowser()
    {
        ZoteroWebLibrary site;
        const ZoteroApiHost apiHost(site);
        const ZoteroOAuthSite oauth(site);
        // Collects the addresses the page hands to the desktop, so it has to exist before the
        // click.
        RecordingDesktopOpener desktop;
        ZoteroPreferencesHost host(true);
        host.open();
        auto *page
                = qobject_cast<ZoteroApiConfiguration *>(host.chooseTab(QStringLiteral("Zotero")));
        QVERIFY(page);
        QCOMPARE(buttons(page), QStringLiteral("CONNECT, IMPORT (off), EXPORT (off)"));

        QTest::mouseClick(pageButton(page, "leftButton"), Qt::LeftButton);
        // The address is not there when the click returns: the site has to answer a first request
        // before it can be opened. A refused request opens nothing, as
        // aFailedGrantSaysSoAndSwitchesTheSyncOff checks.
        QTRY_COMPARE(desktop.opened.size(), 1);
        const QUrl authorize = desktop.opened.first();
        QCOMPARE(authorize.path(), QStringLiteral("/oauth/authorize"));
        const QString link = ZoteroOAuthSite::visit(authorize);
        const QString prefix = QStringLiteral("corvanta://zoteroapiauthentication");
        QVERIFY2(link.startsWith(prefix), qPrintable(link));
        // The page is given just the part after the prefix: of a link that ends in
        // "zoteroapiauthentication?x=1" it receives "?x=1". The check above makes sure that the
        // cut falls in the right place.
        page->receivedOAuth1Callback(link.mid(prefix.size()));
        QTRY_COMPARE(buttons(page), QStringLiteral("DISCONNECT, IMPORT, EXPORT"));
        // The two halves of the credentials are kept apart, the user id with the library's
        // settings and the key in the credential store, so each is looked up in its own place.
        QCOMPARE(storedSetting(host, Settings::Zotero_ApiUserId).toString(), site.userId());
        QCOMPARE(storedSecret().toString(), site.apiKey());
        QVERIFY(formField<QLabel>(page, "errorDescription")->text().isEmpty());
    }

    // The grant fails before a browser comes into play, so the page must explain itself by its
    // error label alone and end up where it began, with CONNECT on offer.
    void aFailedGrantSaysSoAndSwitchesTheSyncOff()
    {
        ZoteroWebLibrary site;
        const ZoteroApiHost apiHost(site);
        // A client the site does not know: the first request is refused.
        const ZoteroOAuthSite oauth(site, QStringLiteral("00000000000000000000"));
        RecordingDesktopOpener desktop;
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiSyncEnabled, true);
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QTest::mouseClick(pageButton(page, "leftButton"), Qt::LeftButton);
        auto *error = formField<QLabel>(page, "errorDescription");
        QTRY_COMPARE(error->text(),
                     QStringLiteral("Authorization with Zotero failed. Please try again.\nIf it "
                                    "keeps failing contact Corvanta Support."));
        // Neither OK nor Apply has been clicked, so the false found here was written by the failed
        // grant itself.
        QCOMPARE(storedSetting(host, Settings::Zotero_ApiSyncEnabled), QVariant(false));
        QCOMPARE(buttons(page), QStringLiteral("CONNECT, IMPORT (off), EXPORT (off)"));
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(!storedSecret().isValid());
    }

    // A Zotero web site that takes the connection and never answers, as
    // without a network: the page says at once that it is connecting, and
    // within its wait how it ended; both are logged. The page's text starts
    // at its top.
    void connectWithoutAnswerSaysSoPromptly()
    {
        // Nothing reads from the connections this server takes, so the TLS handshake of the https
        // address below never gets its answer. Called without a port, listen() picks a free one,
        // and the address is therefore built from serverPort().
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Settings::global()->setValue(Settings::Zotero_OAuthServer,
                                     QStringLiteral("https://127.0.0.1:%1/")
                                             .arg(silent.serverPort()),
                                     Settings::RunOnlyStorage);
        // Shortens the page's wait, which the guard below sets back to 15000, so that the test
        // need not sit through it. It has to be in place before the click that starts connecting.
        ZoteroApiConfiguration::setConnectTimeout(TestTime::scaled(1500));
        // A failed QVERIFY or QCOMPARE returns from the function at once. Restoring in a scope
        // guard still happens then; statements at the end would be skipped and later tests would
        // inherit the silent server and the short wait.
        const auto restore = qScopeGuard([] {
            Settings::global()->remove(Settings::Zotero_OAuthServer);
            ZoteroApiConfiguration::setConnectTimeout(15000);
        });
        // Begins before the page exists, so that the messages of the whole attempt are caught.
        LogCapture log;
        RecordingDesktopOpener desktop;
        ZoteroPreferencesHost host(true);
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        auto *error = formField<QLabel>(page, "errorDescription");

        QTest::mouseClick(pageButton(page, "leftButton"), Qt::LeftButton);
        // Compared without a retry: the text has to stand when the click returns, not some time
        // later.
        QCOMPARE(error->text(), QStringLiteral("Connecting to Zotero..."));
        QVERIFY(log.text().contains(QLatin1String("Zotero: connecting")));
        // Names a folder for pictures of the dialog. Without it none are saved, and a picture that
        // cannot be written does not fail the test.
        const QString picture = qEnvironmentVariable("CORVANTA_TEST_PICTURES");
        if (!picture.isEmpty())
            host.dialog->grab().save(QDir(picture).filePath(QStringLiteral("zotero-connecting.png")));
        // Either the page gives up waiting or the request fails first: the
        // user is told, within the page's wait, and the page can start over.
        const QString unreached = QStringLiteral(
                "Zotero could not be reached. Please check your internet connection and try "
                "again.");
        const QString failed = QStringLiteral("Authorization with Zotero failed. Please try "
                                              "again.\nIf it keeps failing contact Corvanta "
                                              "Support.");
        // The limit is far above the page's own wait, 10000 against 1500 before scaling, so it
        // leaves a slow machine room and stops a page that never gives up.
        QTRY_VERIFY_WITH_TIMEOUT(error->text() == unreached || error->text() == failed,
                                 TestTime::scaled(10000));
        // The log has to tell the same ending as the label, so the expected words depend on which
        // text the page shows.
        QVERIFY(log.text().contains(error->text() == unreached
                                            ? QLatin1String("connecting given up")
                                            : QLatin1String("authorization failed")));
        QCOMPARE(buttons(page), QStringLiteral("CONNECT, IMPORT (off), EXPORT (off)"));
        QVERIFY(desktop.opened.isEmpty());
        if (!picture.isEmpty())
            host.dialog->grab().save(QDir(picture).filePath(QStringLiteral("zotero-unreached.png")));

        // The page's text starts at its top, not below an empty band.
        auto *instructions = formField<QLabel>(page, "instructions");
        // mapTo() gives the label's top in page coordinates, however deeply the layouts nest it.
        // On failure the y that was found is printed.
        QVERIFY2(error->mapTo(page, QPoint()).y() < 40,
                 qPrintable(QString::number(error->mapTo(page, QPoint()).y())));
        QVERIFY(instructions->mapTo(page, QPoint()).y() < page->height() / 2);
    }

    // QtTest runs the test of the same name without _data once for each row added here.
    void instructionsNameOnlyWhatIsShown_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("before connecting") << false;
        QTest::newRow("connected") << true;
    }

    // The instructions speak of a check box only where the page shows one.
    void instructionsNameOnlyWhatIsShown()
    {
        QFETCH(bool, connected);
        ZoteroPreferencesHost host(true);
        // Both values are needed for the page to open connected. The key is written like an
        // ordinary setting but lands in the credential store, which disconnectTakesEffectAtOnce
        // checks.
        if (connected) {
            host.library->writeSetting(Settings::Zotero_ApiUserId, QStringLiteral("77"));
            host.library->writeSetting(Settings::Zotero_ApiKey, QStringLiteral("k3yOfTheUser"));
        }
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        auto *instructions = formField<QLabel>(page, "instructions");
        QTRY_VERIFY(instructions->isVisible());
        // Expected in both rows, also on a connected page, where the left button reads DISCONNECT.
        QVERIFY(instructions->text().contains(QLatin1String("click CONNECT below")));
        const bool boxShown = formField<QCheckBox>(page, "keepInSyncCheck")->isVisible();
        // Fails in both directions: when the text speaks of a box the page does not show, and when
        // a shown check box goes unmentioned.
        QCOMPARE(instructions->text().contains(QLatin1String("box")), boxShown);
    }

    // Disconnecting does not wait for OK. The dialog is left with Cancel, and still the user id
    // and the key must be gone and the sync switch stored as off.
    void disconnectTakesEffectAtOnce()
    {
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, QStringLiteral("77"));
        host.library->writeSetting(Settings::Zotero_ApiKey, QStringLiteral("k3yOfTheUser"));
        host.library->writeSetting(Settings::Zotero_ApiSyncEnabled, true);
        // Confirms the starting point; without it, the missing key at the end would not prove that
        // disconnecting removed it.
        QCOMPARE(storedSecret().toString(), QStringLiteral("k3yOfTheUser"));
        PreferencesDialog *dialog = host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QCOMPARE(buttons(page), QStringLiteral("DISCONNECT, IMPORT, EXPORT"));
        QVERIFY(formField<QCheckBox>(page, "keepInSyncCheck")->isChecked());

        QTest::mouseClick(pageButton(page, "leftButton"), Qt::LeftButton);
        QCOMPARE(buttons(page), QStringLiteral("CONNECT, IMPORT (off), EXPORT (off)"));
        QTest::mouseClick(host.button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // The id is removed, which reads back as an invalid value, whereas the sync switch further
        // down stays in the store as false.
        QVERIFY(!storedSetting(host, Settings::Zotero_ApiUserId).isValid());
        QVERIFY(!storedSecret().isValid());
        QCOMPARE(storedSetting(host, Settings::Zotero_ApiSyncEnabled), QVariant(false));
    }

    // A sync that is stored as on but has no credentials is corrected by the page: it opens as
    // changed, and OK writes the switch as off.
    void aStoredSyncSwitchWithoutCredentialsIsSavedOff()
    {
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiSyncEnabled, true);
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        // Nobody has touched the page yet; the stored true alone makes it differ from what it
        // would save.
        QVERIFY(page->isChanged());
        QVERIFY(host.button(QDialogButtonBox::Apply)->isEnabled());
        QTest::mouseClick(host.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(storedSetting(host, Settings::Zotero_ApiSyncEnabled), QVariant(false));
        QVERIFY(!page->isChanged());
    }

    // The page does not import by itself: its click comes out as the dialog's
    // zoteroImportRequested signal, which the spy counts.
    void importAsksTheWindowOnce()
    {
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, QStringLiteral("77"));
        host.library->writeSetting(Settings::Zotero_ApiKey, QStringLiteral("k3yOfTheUser"));
        PreferencesDialog *dialog = host.open();
        QSignalSpy imports(dialog, &PreferencesDialog::zoteroImportRequested);
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        QTest::mouseClick(pageButton(page, "rightButton"), Qt::LeftButton);
        QTRY_COMPARE(imports.count(), 1);
        // QTRY_COMPARE stops at the first signal and would miss a second one still on its way
        // through the event loop. The short wait gives it time to arrive before the count is
        // checked again.
        QTest::qWait(20);
        QCOMPARE(imports.count(), 1);
    }

    // With reports in place of a real export, the signals are sent one by one and the dialog and
    // the message boxes can be checked after each.
    void anExportShowsItsProgressAndOutcome()
    {
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, QStringLiteral("77"));
        host.library->writeSetting(Settings::Zotero_ApiKey, QStringLiteral("k3yOfTheUser"));
        int started = 0;
        ZoteroExportReports reports;
        // The page gets a plain QObject and does not know the class defined above, so it can reach
        // the signals only by name. Renaming one in ZoteroExportReports would break the link
        // without a compile error. The object is a local of this test, which also counts the calls
        // in started.
        ZoteroApiConfiguration::setExportStarter([&]() -> QObject * {
            ++started;
            return &reports;
        });
        PreferencesDialog *dialog = host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        userClick(pageButton(page, "farRightButton"));
        QCOMPARE(started, 1);
        // The progress dialog is modal, yet the click has already returned, so it must not run a
        // blocking event loop of its own inside the click.
        auto *progress = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(progress);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Exporting"));
        QCOMPARE(progress->parentWidget(), static_cast<QWidget *>(dialog));
        QVERIFY(progress->findChild<QLabel *>()->text() == QLatin1String("Exporting to Zotero"));
        auto *bar = progress->findChild<QProgressBar *>();
        QVERIFY(bar);
        // The next click is meant to be stopped by the dialog, so the test waits until it is
        // really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(progress, TestTime::scaled(5000)));
        // A QPointer becomes null when its object is destroyed, so !watched proves that the dialog
        // was deleted and not merely hidden.
        const QPointer<QDialog> watched(progress);

        // While it shows, the page cannot start another export.
        userClick(pageButton(page, "farRightButton"));
        QCOMPARE(started, 1);

        // The range goes first because QProgressBar ignores a value outside its range. Once the
        // value 3 has arrived the range has too, and the maximum can be compared without another
        // wait.
        emit reports.progressRange(0, 8);
        emit reports.progressValue(3);
        QTRY_COMPARE(bar->value(), 3);
        QCOMPARE(bar->maximum(), 8);
        // The picture is optional, but where a folder is given, failing to save it fails the test.
        const QString folder = qEnvironmentVariable("CORVANTA_BUILD_DIR");
        if (!folder.isEmpty())
            QVERIFY(progress->grab().save(folder + QStringLiteral("/zotero-exporting.png")));

        // count() grows with each message box, while title() and text() speak of the latest one.
        MessageBoxWatcher boxes;
        emit reports.error(QStringLiteral("Zotero refused the items (status 413)."));
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Error while exporting"));
        QCOMPARE(boxes.text(), QStringLiteral("Zotero refused the items (status 413)."));
        emit reports.success(QStringLiteral("Zotero export completed successfully."));
        QTRY_COMPARE(boxes.count(), 2);
        QCOMPARE(boxes.title(), QStringLiteral("Zotero export success"));
        QCOMPARE(boxes.text(), QStringLiteral("Zotero export completed successfully."));
        emit reports.done();
        QTRY_VERIFY(!watched);
        QVERIFY(dialog->isVisible());
    }

    void exportRunsAgainstTheWebLibrary()
    {
        LogCapture log;
        ZoteroWebLibrary site;
        site.servePublishedSchema();
        const ZoteroApiHost apiHost(site);
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, site.userId());
        host.library->writeSetting(Settings::Zotero_ApiKey, site.apiKey().toUtf8());
        // A folder holding one article with a note and a small attached file.
        QTemporaryDir files;
        const QByteArray pdf = "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n";
        const QString pdfPath = files.filePath(QStringLiteral("paper.pdf"));
        QFile written(pdfPath);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write(pdf) == pdf.size());
        // Closing flushes the buffered bytes, so that the export finds the complete file.
        written.close();
        Group *library = host.library->groupFromId(0);
        auto *folder = new Folder(QStringLiteral("Reading"), nullptr, library,
                                  host.library.store.data(), false);
        library->addFolders({folder});
        Document::Pointer article = Document::create();
        article->setType(DocumentEnums::JournalArticle);
        article->setFieldValue(DocumentEnums::TitleField, QStringLiteral("On export"));
        article->setFieldValue(DocumentEnums::NoteField, QStringLiteral("Read it twice"));
        article->setFiles({DocumentFile(QStringLiteral("ab12"), QUrl::fromLocalFile(pdfPath))});
        library->addDocuments({article});
        folder->addDocument(article);

        PreferencesDialog *dialog = host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        // Has to be watching before the click, as the success box may come at any time after it.
        MessageBoxWatcher boxes;
        userClick(pageButton(page, "farRightButton"));
        auto *progress = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(progress);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Exporting"));
        const QPointer<QDialog> watched(progress);
        // The dialog goes without a click when the export has ended. The box is waited for
        // separately, since it may show a little later.
        QTRY_VERIFY_WITH_TIMEOUT(!watched, TestTime::scaled(30000));
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Zotero export success"));
        QCOMPARE(boxes.text(), QStringLiteral("Zotero export completed successfully."));
        QVERIFY(dialog->isVisible());

        // The web library holds the export's root, the folder under it, and
        // the article with its note and its file.
        const QMap<QString, QVariantMap> collections = site.collections();
        QCOMPARE(collections.size(), 2);
        // The keys are not known beforehand, so the collections are told apart by name: "Reading"
        // is the folder, and the other must be the root.
        QString rootKey;
        QString folderKey;
        for (auto it = collections.cbegin(); it != collections.cend(); ++it) {
            if (it.value().value("name") == QLatin1String("Reading"))
                folderKey = it.key();
            else
                rootKey = it.key();
        }
        QVERIFY(!rootKey.isEmpty() && !folderKey.isEmpty());
        QCOMPARE(collections.value(folderKey).value("parentCollection").toString(), rootKey);
        const QMap<QString, QVariantMap> items = site.items();
        // One article gives three items, because its note and its file become items of their own.
        QCOMPARE(items.size(), 3);
        QString articleKey;
        QStringList children;
        // The map is ordered by key, so a child may come before the article. This pass finds the
        // article's key and gathers the types of the others; the parents are checked in a second
        // pass, when the key is known.
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const QString type = it.value().value("itemType").toString();
            if (type == QLatin1String("journalArticle")) {
                articleKey = it.key();
                QCOMPARE(it.value().value("title").toString(), QStringLiteral("On export"));
                // The article belongs to the root as well as to the folder. Both lists are sorted,
                // since the order of the keys carries no meaning.
                QStringList in = it.value().value("collections").toStringList();
                in.sort();
                QStringList expected {rootKey, folderKey};
                expected.sort();
                QCOMPARE(in, expected);
            } else {
                children.append(type);
            }
        }
        children.sort();
        QCOMPARE(children, (QStringList {"attachment", "note"}));
        // Each child must name the article as its parent. For the attachment the bytes are
        // compared too, which shows that the file itself was uploaded and not just an item
        // describing it.
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (it.key() == articleKey)
                continue;
            QCOMPARE(it.value().value("parentItem").toString(), articleKey);
            if (it.value().value("itemType") == QLatin1String("attachment"))
                QCOMPARE(site.file(it.key()), pdf);
        }
        // The log has been recording since the start of the test, so this covers setup, export and
        // result alike.
        QVERIFY(!log.text().contains(site.apiKey()));
    }

    // The export's dialog cancels it: a call the web library never answers
    // ends at once, the dialog goes and the user reads that it was
    // cancelled.
    void cancelEndsAnExportAtOnce()
    {
        ZoteroWebLibrary site;
        site.servePublishedSchema();
        TestHttpServer::Response hang;
        hang.hang = true;
        // Scripts an answer that never comes for this one path, which holds the export at a known
        // point.
        site.api.script("/itemTypes", {hang});
        const ZoteroApiHost apiHost(site);
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, site.userId());
        host.library->writeSetting(Settings::Zotero_ApiKey, site.apiKey().toUtf8());
        PreferencesDialog *dialog = host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        MessageBoxWatcher boxes;
        userClick(pageButton(page, "farRightButton"));
        auto *progress = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(progress);
        const QPointer<QDialog> watched(progress);
        // Cancelling must meet a call under way, not an export that has yet to send it, hence the
        // wait for the request to reach the site.
        QTRY_VERIFY_WITH_TIMEOUT(!site.api.requestsTo("/itemTypes").isEmpty(),
                                 TestTime::scaled(10000));
        // This local hides the helper buttons(QWidget *) for the rest of the test.
        auto *buttons = progress->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QElapsedTimer clock;
        clock.start();
        userClick(buttons->button(QDialogButtonBox::Cancel));
        QTRY_VERIFY_WITH_TIMEOUT(!watched, TestTime::scaled(5000));
        QTRY_COMPARE(boxes.count(), 1);
        // The waits above would let a slow cancel pass, so the clock sets the real limit: dialog
        // gone and message shown within 1500 ms of the click, before scaling.
        QVERIFY2(clock.elapsed() < TestTime::scaled(1500),
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(boxes.title(), QStringLiteral("Error while exporting"));
        QVERIFY2(boxes.text().contains(QStringLiteral("The Zotero export was cancelled.")),
                 qPrintable(boxes.text()));
        QVERIFY(dialog->isVisible());
        // Still a single request: the cancelled call was not tried again.
        QCOMPARE(site.api.requestsTo("/itemTypes").size(), 1);
    }

    // A starter that returns null stands for an export that could not begin. The page must report
    // it in a message box and not leave a progress dialog behind.
    void anExportThatCannotStartSaysSo()
    {
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, QStringLiteral("77"));
        host.library->writeSetting(Settings::Zotero_ApiKey, QStringLiteral("k3yOfTheUser"));
        ZoteroApiConfiguration::setExportStarter([]() -> QObject * { return nullptr; });
        PreferencesDialog *dialog = host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        MessageBoxWatcher boxes;
        QTest::mouseClick(pageButton(page, "farRightButton"), Qt::LeftButton);
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Error while exporting"));
        // When the box has gone, the preferences dialog is the active modal widget again. A
        // progress dialog would be its child, so searching the children for a bar would find one
        // left over.
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(dialog));
        QVERIFY(dialog->findChildren<QProgressBar *>().isEmpty());
    }

    // The folder linked Zotero files must lie in is chosen on the page: the
    // chooser starts at the home folder (what an empty setting stands for),
    // a choice marks the page changed, a cancelled dialog changes nothing,
    // and OK stores the folder where the sync reads it.
    void linkedFilesFolderIsChosenOnThePage()
    {
        Settings::global()->remove(Settings::Zotero_LinkedAttachmentsFolder);
        QTemporaryDir papers;
        QVERIFY(papers.isValid());
        ZoteroPreferencesHost host(true);
        host.open();
        AbstractPreferencesWidget *page = host.chooseTab(QStringLiteral("Zotero"));
        auto *edit = formField<QLineEdit>(page, "linkedFolderEdit");
        QPushButton *choose = pageButton(page, "linkedFolderButton");
        QVERIFY(edit->isVisible() && choose->isVisible() && choose->isEnabled());
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!page->isChanged());

        QStringList startedAt;
        QString answer;
        // answer is captured by reference: while it is empty the lambda plays a cancelled chooser,
        // and once set, a choice. A call with the wrong parent widget gets a path that fails the
        // comparisons below.
        ZoteroApiConfiguration::setFolderChooser([&](QWidget *parent, const QString &start) {
            startedAt.append(start);
            return parent == page ? answer : QStringLiteral("/wrong/parent");
        });
        QTest::mouseClick(choose, Qt::LeftButton); // cancelled
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!page->isChanged());
        answer = papers.path();
        QTest::mouseClick(choose, Qt::LeftButton);
        // Both openings began at the home folder, so the cancelled one left nothing behind that
        // would move the next start.
        QCOMPARE(startedAt, (QStringList {QDir::homePath(), QDir::homePath()}));
        // The field shows native separators, while the chooser and the stored setting use the
        // plain path; the two forms differ on Windows.
        QCOMPARE(edit->text(), QDir::toNativeSeparators(papers.path()));
        QVERIFY(page->isChanged());
        // Chosen again, the dialog starts where the last choice was.
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(startedAt.last(), papers.path());

        QTest::mouseClick(host.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(Settings::global()->value(Settings::Zotero_LinkedAttachmentsFolder).toString(),
                 papers.path());
        // Looks the value up by its written name, so that a renamed settings key is noticed as
        // well.
        QCOMPARE(storedGlobalSetting("Zotero/linkedAttachmentsFolder").toString(), papers.path());
        QVERIFY(!page->isChanged());
    }

    // Opens the connected page and, if CORVANTA_BUILD_DIR is set, saves a picture of it; a picture
    // that cannot be saved fails the test.
    void grabThePage()
    {
        ZoteroPreferencesHost host(true);
        host.library->writeSetting(Settings::Zotero_ApiUserId, QStringLiteral("77"));
        host.library->writeSetting(Settings::Zotero_ApiKey, QStringLiteral("k3yOfTheUser"));
        host.open();
        host.chooseTab(QStringLiteral("Zotero"));
        const QString folder = qEnvironmentVariable("CORVANTA_BUILD_DIR");
        if (!folder.isEmpty())
            QVERIFY(host.dialog->grab().save(folder + QStringLiteral("/zotero-web-page.png")));
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file and the
// generated code needs the full class definitions.
CORVANTA_TEST_CLASS(ZoteroApiConfigurationTest)
#include "tst_ZoteroApiConfiguration.moc"
