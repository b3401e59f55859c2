/*
 * Hands links to a shown main window and checks what they set off: a question box, a selection in
 * the lists, or a finished Zotero sign-in. Since a link may lead to a modal box or dialog, the
 * helpers that answer it are set up before the call that brings it up. Results are then read from
 * signal spies, the views and the settings in the data store. The Zotero test plays both sides,
 * taking the address the program would open in a browser and returning the callback link to the
 * window.
 */
#include "common/MessageBoxWatcher.h"
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroOAuthSite.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"

#include "data/LocalFileLinkHandler.h"
#include "ui/links/CorvantaLinkHandler.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FiltersView.h"
#include "ui/links/MainWindowLinkHandler.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/ZoteroApiConfiguration.h"

#include <QPainter>
#include <QPushButton>
#include <QPdfWriter>
#include <QtTest>

// Links handed to the running window reach its link handler chain and its
// controller; those that act on the account or on local files ask first.
class MainWindowLinkRoutingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void askingLinksChangeNothingOnNo_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("sign out") << "corvanta://signout";
        QTest::newRow("sign in") << "corvanta://signIn";
        // "<pdf>" is only a marker: the path lies in a temporary folder known at run time, so the
        // test puts the real link in its place.
        QTest::newRow("open a local file") << "<pdf>";
    }

    void askingLinksChangeNothingOnNo()
    {
        QFETCH(QString, link);
        QTemporaryDir folder;
        if (link == QLatin1String("<pdf>")) {
            const QString path = folder.filePath(QStringLiteral("paper.pdf"));
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.drawText(QPointF(500, 500), QStringLiteral("paper"));
            // Ending the painter completes the PDF, so a whole file is on disk before a link names
            // it.
            painter.end();
            link = QStringLiteral("corvanta://open-url/#") + QUrl::fromLocalFile(path).toString();
        }
        MainWindowFixture f;
        f.addDocument(f.personal(), QStringLiteral("Paper"));
        MainWindow *window = f.show();
        QVERIFY(window);
        MainWindowLinkHandler *handler = window->windowLinkHandler();
        QVERIFY(handler);
        QVERIFY(!handler->useQueue());
        // The four spies cover what the links could set off: signing out, the sign-in, a viewer
        // tab and an import. They are connected before the link is handled, as a spy misses
        // earlier signals.
        QSignalSpy signOut(handler->corvantaHandler(), &CorvantaLinkHandler::signOut);
        QSignalSpy signIn(handler->corvantaHandler(), &CorvantaLinkHandler::showSignIn);
        QSignalSpy opened(handler->localFileHandler(), &LocalFileLinkHandler::openViewerTab);
        QSignalSpy imported(handler->localFileHandler(), &LocalFileLinkHandler::importFromUrls);

        // The watcher answers with the box's escape button, No.
        MessageBoxWatcher boxes;
        window->handleLink(link);
        // Waiting for the box first gives the next checks their meaning; before the question is
        // answered, no signal would prove nothing.
        QTRY_COMPARE(boxes.count(), 1);
        // Counts cannot be negative, so a sum of 0 means that none of the four signals was sent,
        // whichever link the row used.
        QCOMPARE(signOut.count() + signIn.count() + opened.count() + imported.count(), 0);
        QCOMPARE(window->tabViewController()->tabCount(), 1);
        QVERIFY(window->isVisible());
    }

    // A document link selects the document's collection and the document,
    // through the window's controller.
    void documentLinkSelectsTheDocument()
    {
        MainWindowFixture f;
        SharedGroup *lab = f.addSharedGroup(QStringLiteral("Lab"));
        const Document::Pointer shared = f.addDocument(lab, QStringLiteral("Shared paper"));
        // A second document in the group and one outside it make sure that the selection is a
        // choice and not simply the only document there is.
        f.addDocument(lab, QStringLiteral("Other paper"));
        f.addDocument(f.personal(), QStringLiteral("Mine"));
        const QString uuid = shared->fieldValue<QString>(DocumentEnums::UuidField);
        MainWindow *window = f.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QVERIFY(window->windowController());

        window->handleLink(QStringLiteral("corvanta://library/document/") + uuid);
        // Reads the selection afresh on each call, so the retrying comparison below sees it change
        // while events are processed.
        auto selectedTitles = [window] {
            QStringList titles;
            for (const Document::Pointer &document : window->documentsView()->selectedDocuments())
                titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
            return titles;
        };
        // The list must match exactly: a further selected document fails the test just as a
        // missing one does.
        QTRY_COMPARE(selectedTitles(), QStringList {"Shared paper"});
        auto *tree = f.find<FiltersView>("foldersView");
        const QModelIndexList current = tree->selectionModel()->selectedIndexes();
        QCOMPARE(current.size(), 1);
        // The item's text may carry markup, so tags are stripped before comparing: "<b>Lab</b>"
        // would become "Lab".
        QCOMPARE(current.first().data().toString().remove(QRegularExpression("<[^>]*>")),
                 QStringLiteral("Lab"));
    }

    // The browser returns from Zotero's authorisation page through a link
    // of the program's own scheme; the window hands it to the Zotero page
    // of the open preferences, and drops it when there is none.
    void zoteroCallbackLinkReachesThePreferencesPage()
    {
        // The API host and the authorisation site are built over this one library, so the user id
        // and key stored in the end can be compared with its own. Declared first, it outlives them
        // both.
        ZoteroWebLibrary site;
        const ZoteroApiHost apiHost(site);
        const ZoteroOAuthSite oauth(site);
        RecordingDesktopOpener desktop;
        MainWindowFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        DataStore *store = IDatabaseService::instance()->dataStore().data();
        QVERIFY(store);

        // With no preferences open, the callback must be dropped: after a short wait there is
        // still no dialog and no stored user id.
        window->handleLink(QStringLiteral(
                "corvanta://zoteroapiauthentication/?oauth_token=t0k3n&oauth_verifier=v3r"));
        QTest::qWait(50);
        QVERIFY(!window->preferencesDialog());
        QVERIFY(!store->readSetting(Settings::Zotero_ApiUserId).isValid());

        // Filled in by the callback and compared after the dialog has closed, because a failing
        // QCOMPARE inside the lambda would leave only the lambda.
        QString shown;
        MainWindowModalAnswer connect("PreferencesDialog", [&](QWidget *dialog) {
            auto *preferences = static_cast<PreferencesDialog *>(dialog);
            ZoteroApiConfiguration *page = preferences->zoteroApiConfiguration();
            auto *button = page ? page->findChild<QPushButton *>(QStringLiteral("leftButton"))
                                : nullptr;
            // If the page or its button is not there, the text stays empty and the comparison
            // after the dialog fails, instead of a null pointer being used.
            if (button && page->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                // The click makes the program open its authorisation address, which the recorder
                // catches. visit() turns that address into the link that goes back to the window
                // while the dialog is still open.
                if (TestTime::waitFor([&] { return desktop.opened.size() == 1; }, 10000)) {
                    window->handleLink(ZoteroOAuthSite::visit(desktop.opened.first()));
                    // The button's text marks the end of the exchange. The result of the wait can
                    // be ignored, since a timeout leaves another text in `shown`.
                    TestTime::waitFor(
                            [&] { return button->text() == QLatin1String("DISCONNECT"); },
                            10000);
                }
                shown = button->text();
            }
            // Sent on every path, even if the page was not found, so that the dialog does not stay
            // open and hold up the test.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window->showPreferencesDialog(PreferencesDialog::ZoteroSettingsTab);
        // The callback must have met exactly one dialog; otherwise the text compared next would
        // say nothing about this page.
        QCOMPARE(connect.seen, 1);
        QCOMPARE(shown, QStringLiteral("DISCONNECT"));
        // Escape dismissed the dialog, yet both values must be in the store: the link saves them
        // itself.
        QCOMPARE(store->readSetting(Settings::Zotero_ApiUserId).toString(), site.userId());
        QCOMPARE(store->readSetting(Settings::Zotero_ApiKey).toString(), site.apiKey());
        // Linked through the browser, not by the dialog's OK.
        store->writeSetting(Settings::Zotero_ApiKey, QVariant());
    }
};

CORVANTA_TEST_CLASS(MainWindowLinkRoutingTest)
#include "tst_MainWindowLinkRouting.moc"
