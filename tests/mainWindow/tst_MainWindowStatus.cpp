/*
 * Each test builds its own MainWindowImportFixture, fills the library and writes the files it
 * needs, then calls show() and drives the real window by clicks, imports and links. Imports run
 * through the event loop, so a test starts one, calls waitForImports() and then polls with QTRY
 * macros for what the window settles on. The static helpers read the footer and the notification
 * bar and send clicks; the tests that watch a sequence of texts add a timer that samples the
 * footer while those waits spin the loop. Slots ending in _data supply the rows for the slot of
 * the same name. Checks on the stored library come last, after the fixture has been closed.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowImportFixture.h"
#include "ui/QuestionAnswerer.h"

#include "data/DocumentFile.h"
#include "data/ImportHistoryManager.h"
#include "importExport/ZoteroScenario.h"
#include "importExport/ZoteroTestDatabase.h"
#include "ui/links/CorvantaLinkHandler.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/links/MainWindowLinkHandler.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/StatusBar.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/widgets/CompactLabel.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

// The window's status line, what follows a finished batch of imports, the
// sync warning, and links handed to the window from outside or clicked in a
// notification; over a real library file and the real import framework.
class MainWindowStatusTest : public QObject
{
    Q_OBJECT

    static QString statusText(MainWindowImportFixture &f)
    {
        // This is the message the status bar holds, whether or not a label shows it;
        // shownStatusText() is the stricter reading. Tests that expect an empty line use this one,
        // since an empty result there could also mean a hidden label.
        return f.fixture.find<StatusBar>("statusBar")->message();
    }

    // The footer's message as the user sees it: empty unless it is shown.
    static QString shownStatusText(MainWindowImportFixture &f)
    {
        // The message counts as shown only if a visible QLabel under the status bar carries
        // exactly that text. isVisible() is false when a parent is hidden too, so a message set on
        // a hidden footer comes back as an empty string.
        auto *statusBar = f.fixture.find<StatusBar>("statusBar");
        const QString message = statusBar->message();
        for (QLabel *label : statusBar->findChildren<QLabel *>()) {
            if (!message.isEmpty() && label->text() == message && label->isVisible())
                return message;
        }
        return QString();
    }

    // Builds records for the half-open range from..to, so (0, 300) gives 300 of them. A title
    // depends on its index alone: index 0 gives 100000 and 50000 in base 36, hence "255s 12kw
    // survey", in whichever file it stands. Tests rely on this to bring the same record in twice.
    // The products are ints, and with 32 bits the larger one fits up to index 20504.
    static QByteArray risRecords(int from, int to)
    {
        QByteArray content;
        for (int i = from; i < to; ++i)
            // Titles of words of their own: similar ones would be merged as
            // duplicates.
            content += MainWindowImportFixture::risRecord(
                               QStringLiteral("%1 %2 survey")
                                       .arg(QString::number(i * 7919 + 100000, 36),
                                            QString::number(i * 104729 + 50000, 36)))
                    + "\n";
        return content;
    }

    // Selects as a user would, through a real mouse click: no modifier replaces the selection,
    // Control toggles the one row. The row must exist in the model when this is called, so tests
    // wait for the list to fill first.
    static void clickRow(QAbstractItemView *view, int row, Qt::KeyboardModifiers modifiers)
    {
        const QModelIndex index = view->model()->index(row, 1);
        // visualRect() is in viewport coordinates and lies outside the viewport for a row scrolled
        // away, so the row is brought into view before its centre is worked out.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(index).center());
    }

    // Reads the stored count for a folder. SQLite's total() gives 0 when no row matches, where
    // sum() would give NULL, and it adds up the rows should a path have several. Both callers
    // close the fixture before asking.
    static int importCountOf(MainWindowImportFixture &f, const QString &folder)
    {
        return f.fixture.library
                .one(QStringLiteral("SELECT total(importCount) FROM ImportHistory WHERE path = '%1'")
                             .arg(folder))
                .toInt();
    }

    // An empty string means that no notification is on show. The bar itself has to exist, as it is
    // used without a check.
    static QString notificationText(MainWindow *window)
    {
        auto *bar = window->findChild<NotificationBar *>(QStringLiteral("notificationBar"));
        return bar->currentNotification() ? bar->currentNotification()->text() : QString();
    }

    // Clicks a link of the notification on show, as its label reports it.
    static void clickNotificationLink(MainWindow *window, const QString &link)
    {
        auto *bar = window->findChild<NotificationBar *>(QStringLiteral("notificationBar"));
        auto *label = bar->findChild<CompactLabel *>();
        // QVERIFY returns from this helper only, not from the test that called it: a missing label
        // is recorded as a failure, and the calling test still runs on.
        QVERIFY(label);
        emit label->linkActivated(link);
    }

private slots:
    // Follows the line from the collection's count to the selection's and back, which needs the
    // selection to end up empty again.
    void statusLineCountsSelectionAndCollection()
    {
        MainWindowImportFixture f;
        for (int i = 0; i < 120; ++i) {
            Document::Pointer document = f.fixture.addDocument(
                    f.fixture.personal(), QStringLiteral("Paper %1").arg(i, 3, 10, QChar('0')));
            // Papers 0 to 4 are left unread and the other 115 are marked read, which is where "5
            // unread" below comes from.
            document->setFieldValue(DocumentEnums::ReadField, i >= 5);
        }
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTRY_COMPARE(statusText(f), QStringLiteral("120 documents in collection (5 unread)"));

        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        clickRow(list, 3, Qt::NoModifier);
        // With Control the second row joins the first; a plain click would replace it and leave "1
        // of 120".
        clickRow(list, 7, Qt::ControlModifier);
        QTRY_COMPARE(statusText(f), QStringLiteral("2 of 120 documents selected"));

        // Control on a selected row takes it out again, so these two clicks leave nothing selected
        // and the line has to fall back to the collection's count.
        clickRow(list, 3, Qt::ControlModifier);
        clickRow(list, 7, Qt::ControlModifier);
        QTRY_COMPARE(statusText(f), QStringLiteral("120 documents in collection (5 unread)"));
    }

    // One document is counted in the singular, in the collection and in
    // the selection.
    void statusLineCountsOneDocument_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("oneSelected");
        QTest::newRow("one in the collection")
                << 1 << "1 document in collection (1 unread)" << "1 of 1 document selected";
        // The noun follows the total, not the number selected: one selected out of two still reads
        // "documents". That is why two rows are needed to tell the cases apart.
        QTest::newRow("two in the collection")
                << 2 << "2 documents in collection (2 unread)" << "1 of 2 documents selected";
    }

    // The documents are added without touching their read state and are expected to count as
    // unread, so the unread number equals the total in both rows.
    void statusLineCountsOneDocument()
    {
        QFETCH(int, documents);
        QFETCH(QString, collection);
        QFETCH(QString, oneSelected);
        MainWindowImportFixture f;
        for (int i = 0; i < documents; ++i)
            f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Paper %1").arg(i));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTRY_COMPARE(statusText(f), collection);
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        clickRow(list, 0, Qt::NoModifier);
        QTRY_COMPARE(statusText(f), oneSelected);
    }

    // A selection made while a job is active must not put a count in the line. The job is held
    // open by a server that does not answer, so the test decides when it ends.
    void statusLineIsEmptyWhileAJobRuns()
    {
        MainWindowImportFixture f;
        for (int i = 0; i < 3; ++i)
            f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Paper %1").arg(i));
        TestHttpServer::Response hanging;
        // The request is left hanging, which keeps the import job active for as long as the checks
        // below need it.
        hanging.hang = true;
        f.web.script("/slow.ris", {hanging});
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTRY_COMPARE(statusText(f), QStringLiteral("3 documents in collection (3 unread)"));

        window->importUrls({f.web.url(QStringLiteral("/slow.ris"))}, QStringLiteral("test"));
        // The job has to be counted as active before the row is clicked; otherwise the click could
        // fall before the job and be answered with an ordinary count.
        QTRY_COMPARE(window->jobTracker()->activeJobs(), 1);
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        // With no job running, this click would give "1 of 3 documents selected", as the other
        // tests show, so an empty line afterwards is the job's doing.
        clickRow(list, 0, Qt::NoModifier);
        QTRY_VERIFY(statusText(f).isEmpty());
        // Confirms that the line was empty during the job and not because the job had already
        // ended.
        QVERIFY(window->jobTracker()->activeJobs() > 0);
        // The hanging request will not end by itself, so the job is cancelled before the wait for
        // the imports to finish.
        window->jobTracker()->cancelJobs();
        QVERIFY(f.waitForImports());
    }

    // The jobs' summary, then the import's message, then, once the summary
    // has had its time, the count of the imported documents, which the list
    // has selected; the footer stays in view.
    void statusLineAfterAnImport_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("imported");
        QTest::addColumn<QString>("collection");
        QTest::newRow("Zotero database leaving a feed item out")
                << "zotero"
                << "3 documents successfully imported"
                << "3 of 3 documents selected";
        // All 300 records count as imported although 30 of them are in the library already, and
        // the collection still ends at 300 documents: the repeated ones are merged, not added as
        // 330.
        QTest::newRow("file of which part is in the library")
                << "part"
                << "300 documents successfully imported"
                << "300 of 300 documents selected";
        QTest::newRow("small file") << "small"
                                    << "2 documents successfully imported"
                                    << "2 of 2 documents selected";
    }

    // Records each change of the visible line during one import and then checks both the final
    // text and the order in which the texts came. The short summary time lets the whole sequence
    // run its course within the test.
    void statusLineAfterAnImport()
    {
        QFETCH(QString, source);
        QFETCH(QString, imported);
        QFETCH(QString, collection);
        MainWindowImportFixture f;
        QString path;
        if (source == QLatin1String("zotero")) {
            // SQLite creates a missing database file but not a missing folder, so the folder has
            // to be there first.
            QDir().mkpath(f.dir.filePath(QStringLiteral("Zotero")));
            path = f.dir.filePath(QStringLiteral("Zotero/zotero.sqlite"));
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            writeZoteroScenario(database, true);
            // This item belongs to library 2 and stands for the feed. It is in the database, yet
            // the expected message counts three documents without it.
            ZoteroTestItem feed;
            feed.id = 900;
            feed.fields = {{"title", "From a feed"}};
            feed.libraryId = 2;
            database.addItem(feed);
        } else if (source == QLatin1String("part")) {
            path = f.writeFile(QStringLiteral("all.ris"), risRecords(0, 300));
        } else {
            path = f.writeFile(QStringLiteral("small.ris"), risRecords(0, 2));
        }
        MainWindow *window = f.show();
        QVERIFY(window);
        // The time is kept short so that the summary gives way during the test, and it is scaled
        // with the other waits so that it keeps its proportion to them on a slow machine.
        const int summaryTimeout = TestTime::scaled(1000);
        window->jobTracker()->setSummaryTimeout(summaryTimeout);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        if (source == QLatin1String("part")) {
            // What a first import brought in comes again in the second file.
            window->importUrls({QUrl::fromLocalFile(
                                       f.writeFile(QStringLiteral("first.ris"), risRecords(0, 30)))},
                               QStringLiteral("test"));
            QVERIFY(f.waitForImports());
            // The first import must have settled completely before the second starts. Otherwise
            // its own summary could still be in the line and get mixed into the texts recorded
            // below.
            QTRY_COMPARE(shownStatusText(f), QStringLiteral("30 of 30 documents selected"));
        }
        // Recording begins from a line that already shows something, so the first entry in the
        // history is a settled text and not the blank of a window still starting.
        QTRY_VERIFY(!shownStatusText(f).isEmpty());

        // Every text the line shows, in order, looked at each turn of the
        // event loop: the summary stands for its time only, and on a busy
        // machine the wait for the imports to be gone may outlast it.
        QStringList shown;
        // A text is added only when it differs from the last one, so a text that stays takes one
        // entry however many turns it lasts. The same text may still appear again later, after
        // another has come between.
        const auto look = [&] {
            const QString text = shownStatusText(f);
            if (shown.isEmpty() || shown.constLast() != text)
                shown.append(text);
        };
        // The timer is declared after the list its slot writes to, so it is destroyed first. A
        // failed check that returns early therefore cannot leave a timer calling into locals that
        // are gone.
        QTimer everyTurn;
        connect(&everyTurn, &QTimer::timeout, this, look);
        // An interval of zero fires on each pass of the event loop once the waiting events are
        // handled. The loop is spun by the waits below, so sampling goes on during them.
        everyTurn.start(0);
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports());
        // The history is searched, not the current line, because the summary may have come and
        // gone by now.
        QTRY_VERIFY2_WITH_TIMEOUT(shown.contains(imported),
                                  qPrintable(shown.join(QLatin1String(" | "))),
                                  TestTime::scaled(20000));
        QTRY_COMPARE_WITH_TIMEOUT(shownStatusText(f), collection, TestTime::scaled(20000));
        everyTurn.stop();
        // The wait above may have ended on a text that appeared after the timer's last turn, so
        // one more look makes sure that the final text is in the history before its position is
        // compared. If the history were "0 documents...", summary, "2 of 2...", the positions
        // would be 2 and 1, and the check passes.
        look();
        // The collection's line came after the summary, not only before it.
        QVERIFY2(shown.lastIndexOf(collection) > shown.indexOf(imported),
                 qPrintable(shown.join(QLatin1String(" | "))));
        // No time-out left over from the summary takes it away for good (a
        // sync ending a moment later may show the summary once more).
        QTest::qWait(3 * summaryTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(shownStatusText(f), collection, TestTime::scaled(20000));
        // Pictures are written only if the variable is set, and its value is used as the target
        // folder. The row's source is part of the name, so the rows do not overwrite each other's
        // picture.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            f.fixture.find<StatusBar>("statusBar")->grab().save(
                    qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                    + QStringLiteral("/status-line-after-%1.png").arg(source));
    }

    // An import's summary goes up once every collection has filed its
    // documents, and the lists catching up with the import do not take the
    // line from it; each turn of the event loop is looked at, from the
    // import's start until the lists are through.
    void importSummaryWaitsForTheFilingAndHoldsTheLine()
    {
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        // The summary's own time is not what ends the hold here.
        window->jobTracker()->setSummaryTimeout(600000);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTRY_COMPARE(shownStatusText(f), QStringLiteral("0 documents in collection (0 unread)"));

        // A large batch makes filing take many turns of the event loop, so that a summary shown
        // too early would be caught by the sampling.
        const int count = 2000;
        const QString summary = QStringLiteral("%1 documents successfully imported").arg(count);
        const QString path = f.writeFile(QStringLiteral("many.ris"), risRecords(0, count));
        bool shown = false;
        // Starts as false, so a summary that does not appear at all cannot pass for one that
        // appeared at the right moment.
        bool filedWhenShown = false;
        QStringList replacedBy;
        QTimer everyTurn;
        connect(&everyTurn, &QTimer::timeout, this, [&] {
            const QString text = statusText(f);
            // The state of the collections is read in the very turn in which the summary is first
            // seen. Asked later, they might all have finished in the meantime and the check would
            // prove nothing. One collection with tasks left is enough to make the result false.
            if (!shown && text == summary) {
                shown = true;
                filedWhenShown = true;
                for (ImportJobCollection *collection : window->findChildren<ImportJobCollection *>())
                    filedWhenShown = filedWhenShown && collection->allTasksFinished();
            } else if (shown && text != summary && !replacedBy.contains(text)) {
                // Each different text that displaces the summary is kept once, an empty one
                // included, so the failure message can name what took the line.
                replacedBy.append(text);
            }
        });
        everyTurn.start(0);
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports(TestTime::scaled(120000)));
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        // The list reaching all 2000 rows shows that it has caught up with the import, which is
        // the moment when its own count might push the summary out.
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), count, TestTime::scaled(20000));
        QTRY_VERIFY_WITH_TIMEOUT(shown, TestTime::scaled(20000));
        // The collection's count comes within its coalescing time; the
        // line must still be the summary's after it.
        QTest::qWait(TestTime::scaled(2000));
        everyTurn.stop();
        QVERIFY2(filedWhenShown, "the summary went up while documents were still being filed");
        QVERIFY2(replacedBy.isEmpty(), qPrintable(replacedBy.join(QLatin1String(" | "))));
        // The sampling reads the held message only; this checks that the summary is also visible
        // in the footer.
        QCOMPARE(shownStatusText(f), summary);

        // The user's click takes the line at once.
        clickRow(list, 3, Qt::NoModifier);
        // The import left its documents selected, and a plain click replaces that selection, hence
        // one and not a count near 2000.
        QTRY_COMPARE_WITH_TIMEOUT(statusText(f),
                                  QStringLiteral("1 of %1 documents selected").arg(count),
                                  TestTime::scaled(5000));
    }

    void statusLineTakesTheUsersChangeAtOnceAfterAnImport_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a selection") << "select";
        QTest::newRow("another collection") << "collection";
        QTest::newRow("the duplicates view") << "duplicates";
    }

    // After an import's summary, what the user does shows in the status
    // line at once, not when the summary's time is over.
    void statusLineTakesTheUsersChangeAtOnceAfterAnImport()
    {
        QFETCH(QString, change);
        MainWindowImportFixture f;
        // A pair for the duplicates view to show.
        for (int i = 0; i < 2; ++i)
            f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Tidal gardens of the south"));
        MainWindow *window = f.show();
        QVERIFY(window);
        // The summary would hold for ten minutes, while the final check waits for a few scaled
        // seconds. The expected text can therefore only arrive because the user's change displaced
        // the summary.
        window->jobTracker()->setSummaryTimeout(600000);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTRY_COMPARE(shownStatusText(f), QStringLiteral("2 documents in collection (2 unread)"));
        window->importUrls({QUrl::fromLocalFile(
                                   f.writeFile(QStringLiteral("two.ris"), risRecords(0, 2)))},
                           QStringLiteral("test"));
        QVERIFY(f.waitForImports());
        QTRY_COMPARE_WITH_TIMEOUT(shownStatusText(f),
                                  QStringLiteral("2 documents successfully imported"),
                                  TestTime::scaled(20000));
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        // Two documents from before and two imported ones. The list must hold all four before rows
        // are clicked, or the total in the expected text would not match.
        QTRY_COMPARE(list->model()->rowCount(), 4);

        QString expected;
        if (change == QLatin1String("select")) {
            clickRow(list, 0, Qt::NoModifier);
            clickRow(list, 1, Qt::ControlModifier);
            expected = QStringLiteral("2 of 4 documents selected");
        } else if (change == QLatin1String("collection")) {
            QVERIFY(f.click(QStringLiteral("Favorites")));
            // Nothing in this library is marked as a favourite, so the collection is empty and its
            // count is told apart from the four documents of the one before.
            expected = QStringLiteral("0 documents in collection (0 unread)");
        } else {
            QAction *findDuplicates = f.fixture.find<QAction>("actionDeduplication");
            // Triggering a disabled QAction does nothing, so the test waits until the action is
            // enabled.
            QTRY_VERIFY(findDuplicates->isEnabled());
            findDuplicates->trigger();
            auto *duplicates = f.fixture.find<DeduplicationView>("deduplicationView");
            QTRY_VERIFY_WITH_TIMEOUT(duplicates->isVisible(), TestTime::scaled(20000));
            // The expected text is taken from the view itself, so it has to be there first; an
            // empty one would compare well with a line that had merely been cleared.
            QTRY_VERIFY_WITH_TIMEOUT(!duplicates->statusMessage().isEmpty(),
                                     TestTime::scaled(20000));
            expected = duplicates->statusMessage();
        }
        QTRY_COMPARE_WITH_TIMEOUT(statusText(f), expected, TestTime::scaled(5000));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/status-line-after-summary-%1.png").arg(change));
    }

    // The documents an import brings in are selected in the list as it
    // ends, and stay so while the list takes them in: once the summary is
    // up, the details pane shows them as several selected documents, then
    // the user's own selection after it.
    void detailsPaneShowsTheImportedDocumentsAfterAnImport()
    {
        MainWindowImportFixture f;
        for (int i = 0; i < 2; ++i)
            f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Paper %1").arg(i));
        MainWindow *window = f.show();
        QVERIFY(window);
        window->jobTracker()->setSummaryTimeout(600000);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTRY_COMPARE(shownStatusText(f), QStringLiteral("2 documents in collection (2 unread)"));
        auto *pane = f.fixture.find<DetailsNotesPane>("detailsNotesPane");
        auto *noDocuments = pane->findChild<QLabel *>(QStringLiteral("noDocLabel2"));
        auto *several = pane->findChild<QWidget *>(QStringLiteral("multipleSelectedNotification"));
        QVERIFY(noDocuments && several);
        // Nothing is selected yet, so the pane shows its label for no documents. Starting from
        // that state makes the later switch a real change.
        QVERIFY(noDocuments->isVisible());
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        // Titles are sorted so that two readings can be compared whatever order the view returns
        // the selected documents in.
        const auto selectedTitles = [&] {
            QStringList titles;
            for (const Document::Pointer &document : window->documentsView()->selectedDocuments())
                titles << document->fieldValue<QString>(DocumentEnums::TitleField);
            titles.sort();
            return titles;
        };
        // Checks the visible widgets together with the documents handed to the properties, since
        // the pane could show the right notice while still holding an older set.
        const auto paneShowsSeveral = [&] {
            return several->isVisible() && !noDocuments->isVisible()
                    && window->propertiesContextMapper()->documents(0).size() == 2;
        };

        const QByteArray records = risRecords(0, 2);
        window->importUrls({QUrl::fromLocalFile(f.writeFile(QStringLiteral("two.ris"), records))},
                           QStringLiteral("test"));
        QVERIFY(f.waitForImports());
        QTRY_COMPARE_WITH_TIMEOUT(shownStatusText(f),
                                  QStringLiteral("2 documents successfully imported"),
                                  TestTime::scaled(20000));
        QTRY_COMPARE(list->model()->rowCount(), 4);
        // The two records' titles end in "survey"; the papers were there.
        const QStringList imported = selectedTitles();
        QCOMPARE(imported.size(), 2);
        for (const QString &title : imported)
            QVERIFY2(title.endsWith(QLatin1String(" survey")), qPrintable(title));
        QTRY_VERIFY_WITH_TIMEOUT(paneShowsSeveral(), TestTime::scaled(5000));
        // The lists are through with the import: the selection stays.
        QTest::qWait(TestTime::scaled(500));
        // Compares the titles and not just their number, so a selection that moved to two other
        // rows while the list was refreshed would be noticed.
        QCOMPARE(selectedTitles(), imported);
        QVERIFY(paneShowsSeveral());
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/details-after-import.png"));

        clickRow(list, 0, Qt::NoModifier);
        // With exactly one document selected neither notice applies, so both have to be hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!several->isVisible() && !noDocuments->isVisible(),
                                 TestTime::scaled(5000));
        // Adds a second row to the one just clicked, which makes two of four and brings the notice
        // for several documents back, this time from the user's own selection.
        clickRow(list, 3, Qt::ControlModifier);
        QTRY_COMPARE(statusText(f), QStringLiteral("2 of 4 documents selected"));
        QTRY_VERIFY_WITH_TIMEOUT(paneShowsSeveral(), TestTime::scaled(5000));
    }

    void statusLineIsEmptyInATemplateEntry()
    {
        MainWindowImportFixture f;
        f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Paper"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTRY_COMPARE(statusText(f), QStringLiteral("1 document in collection (1 unread)"));
        QVERIFY(f.click(QStringLiteral("Create Folder...")));
        // The filter may still be null while the window switches, hence the check before the call.
        // inherits() compares the class name at run time. Waiting for the switch first ties the
        // empty line to the template entry and not to the click alone.
        QTRY_VERIFY(f.presenter()->currentFilter()
                    && f.presenter()->currentFilter()->inherits("TemplateFilter"));
        QTRY_VERIFY(statusText(f).isEmpty());
    }

    void syncWarningAbortsOnNoOnly_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("abort");
        QTest::newRow("No") << int(QMessageBox::No) << true;
        QTest::newRow("Yes") << int(QMessageBox::Yes) << false;
    }

    // The warning opens a modal box and returns only after it is answered, so everything that
    // answers or inspects the box has to be set up before the call.
    void syncWarningAbortsOnNoOnly()
    {
        QFETCH(int, answer);
        QFETCH(bool, abort);
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        QString title;
        QString informative;
        QTimer watch;
        // The box exists only inside the call to showSyncWarning(), so its title and informative
        // text are copied from a timer that runs in the box's own event loop. Other modal widgets
        // are passed over by the cast.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                informative = box->informativeText();
            }
        });
        watch.start(5);
        QuestionAnswerer answerer {QMessageBox::StandardButton(answer)};
        // Starts at the opposite of the expected value, so the call must really write its result.
        // For Yes it starts as true and has to come back false; left untouched, the comparison
        // would fail.
        bool aborted = !abort;
        window->showSyncWarning(QStringLiteral("Your library is about to be replaced."), &aborted);
        QCOMPARE(aborted, abort);
        QCOMPARE(answerer.asked, QStringList {QStringLiteral("Your library is about to be replaced.")});
        QCOMPARE(title, QStringLiteral("Sync Warning"));
        QCOMPARE(informative, QStringLiteral("Continue anyway?"));
    }

    void batchOfOnePdfOpensItAndSuggestsItsFolder()
    {
        MainWindowImportFixture f;
        const QString pdf = f.writePdf(QStringLiteral("papers/first.pdf"));
        f.writePdf(QStringLiteral("papers/second.pdf"));
        f.writePdf(QStringLiteral("papers/third.pdf"));
        const QString folder = QFileInfo(pdf).absolutePath();
        // The folder is suggested from its second import on.
        f.fixture.synced()->importHistoryManager()->setImportsFromFolder(folder, 1);
        MainWindow *window = f.show();
        QVERIFY(window);

        window->importFiles({QFileInfo(pdf)}, QStringLiteral("test"), true);
        QVERIFY(f.waitForImports());
        auto *tabs = f.fixture.find<MainTabBar>("mainTabBar");
        // One tab was there from the start and the imported PDF opens the second.
        QTRY_COMPARE(tabs->count(), 2);
        // The folder holds three PDFs, and the one just imported is not counted among the others.
        QTRY_COMPARE(notificationText(window),
                     QStringLiteral("We found 2 other PDF files in this folder, would you like "
                                    "to review them for import?"));
        f.fixture.close();
        // The count was set to 1 beforehand and this import adds one to it.
        QCOMPARE(importCountOf(f, folder), 2);
    }

    void batchesThatSuggestNothing_data()
    {
        QTest::addColumn<QStringList>("imported");
        QTest::addColumn<bool>("alreadyInLibrary");
        QTest::addColumn<int>("tabs");
        // Both PDFs of the batch open beside the first tab, which makes three. In the other row
        // only the document already held is opened, which makes two.
        QTest::newRow("two PDFs") << QStringList {"first.pdf", "second.pdf"} << false << 3;
        QTest::newRow("only a document the library has")
                << QStringList {"first.pdf"} << true << 2;
    }

    void batchesThatSuggestNothing()
    {
        QFETCH(QStringList, imported);
        QFETCH(bool, alreadyInLibrary);
        QFETCH(int, tabs);
        MainWindowImportFixture f;
        QList<QFileInfo> files;
        for (const QString &name : imported)
            files.append(QFileInfo(f.writePdf(QStringLiteral("papers/") + name)));
        // A PDF that is not part of the batch has to remain in the folder; without it there would
        // be nothing to suggest and the test would pass for the wrong reason.
        f.writePdf(QStringLiteral("papers/other.pdf"));
        const QString folder = files.first().absolutePath();
        // Imported from before: another import would have it suggested.
        f.fixture.synced()->importHistoryManager()->setImportsFromFolder(folder, 1);
        // The held document is given the hash and location of the very file that is imported next,
        // so the import can recognise it. The file must be open for reading before the hash is
        // taken from it.
        if (alreadyInLibrary) {
            QFile file(files.first().absoluteFilePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            Document::Pointer held = f.fixture.addDocument(f.fixture.personal(),
                                                           QStringLiteral("Held paper"));
            held->setFiles({DocumentFile(Document::generateHash(&file),
                                         QUrl::fromLocalFile(file.fileName()))});
        }
        MainWindow *window = f.show();
        QVERIFY(window);

        window->importFiles(files, QStringLiteral("test"), true);
        QVERIFY(f.waitForImports());
        auto *tabBar = f.fixture.find<MainTabBar>("mainTabBar");
        QTRY_COMPARE(tabBar->count(), tabs);
        // The title shows that the tab belongs to the document from the library and not to a new
        // one made from the PDF.
        if (alreadyInLibrary)
            QCOMPARE(tabBar->tabText(1), QStringLiteral("Held paper"));
        // A suggestion would scan the folder and raise its notice by now.
        QTest::qWait(1500);
        QVERIFY2(!notificationText(window).startsWith(QStringLiteral("We found")),
                 qPrintable(notificationText(window)));
        f.fixture.close();
        // The folder's count still stands at the 1 set at the start: neither kind of batch counts
        // as a further import from the folder.
        QCOMPARE(importCountOf(f, folder), 1);
        // The held document stays the only one when its file comes in again; otherwise the two
        // PDFs of the batch are the whole library.
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents")).toInt(),
                 alreadyInLibrary ? 1 : 2);
    }

    void handleLinkRoutesAndRaises_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("documents");
        QTest::newRow("path, yes") << "path" << int(QMessageBox::Yes) << true << 1;
        QTest::newRow("path, no") << "path" << int(QMessageBox::No) << true << 0;
        QTest::newRow("web page, yes") << "web" << int(QMessageBox::Yes) << true << 1;
        QTest::newRow("web page, no") << "web" << int(QMessageBox::No) << true << 0;
        // The answer here is No, so if this link did raise a question it would be turned down, and
        // the check on the number of questions would fail as well.
        QTest::newRow("program link") << "corvanta" << int(QMessageBox::No) << false << 0;
    }

    // Whatever the kind of link and whatever the answer, the window must come to the front;
    // whether something is imported depends on the answer.
    void handleLinkRoutesAndRaises()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, documents);
        MainWindowImportFixture f;
        const QString pdf = f.writePdf(QStringLiteral("linked.pdf"));
        MainWindow *window = f.show();
        QVERIFY(window);
        // Another window has the focus when the link comes.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // The other window must really be active first, or finding the main window active later
        // would say nothing about handleLink().
        QVERIFY(QTest::qWaitForWindowActive(&other, TestTime::scaled(5000)));

        QString link = pdf;
        if (kind == QLatin1String("web"))
            link = f.web.url(QStringLiteral("/paper.ris")).toString();
        else if (kind == QLatin1String("corvanta"))
            link = QStringLiteral("corvanta://library/filter/favorites");
        // Has to exist before the link is handled, as the question is put during that call and
        // would otherwise wait for a user.
        QuestionAnswerer answerer {QMessageBox::StandardButton(answer)};
        window->handleLink(link);

        QCOMPARE(answerer.asked.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(answerer.asked.first().contains(kind == QLatin1String("web")
                                                             ? link
                                                             : QFileInfo(pdf).filePath()),
                     qPrintable(answerer.asked.first()));
        QTRY_COMPARE(QApplication::activeWindow(), window);
        if (kind == QLatin1String("corvanta"))
            QTRY_COMPARE(f.currentCollectionName(), QStringLiteral("Favorites"));
        QVERIFY(f.waitForImports());
        // A refused web link must not be fetched at all, so the server's record is checked as well
        // as the library. For a local path the number is 0 even when a document is imported.
        QCOMPARE(f.web.requestsTo("/paper.ris").size(),
                 kind == QLatin1String("web") ? documents : 0);
        f.fixture.close();
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents")).toInt(),
                 documents);
    }

    void notificationLinks()
    {
        MainWindowImportFixture f;
        const QString pdf = f.writePdf(QStringLiteral("served.pdf"));
        MainWindow *window = f.show();
        QVERIFY(window);
        // Opened URLs are collected in its list, which lets the test check what would have gone to
        // the desktop.
        RecordingDesktopOpener desktop;
        QSignalSpy signIn(window->windowLinkHandler()->corvantaHandler(),
                          &CorvantaLinkHandler::showSignIn);
        const QString file = QUrl::fromLocalFile(pdf).toString();
        NotificationTemplateMap::NotificationTemplate message(
                QStringLiteral("<a href=\"corvanta://login\">Sign in</a>, read "
                               "<a href=\"https://example.org/news\">the news</a> or "
                               "<a href=\"%1\">this</a>.")
                        .arg(file),
                QStringLiteral("no-such-icon"));
        window->showMessage(message);
        QCOMPARE(notificationText(window), message.m_text);

        // A web link opens outside the program.
        clickNotificationLink(window, QStringLiteral("https://example.org/news"));
        QCOMPARE(desktop.opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/news"))});

        // A file link from the server's text neither opens nor imports.
        clickNotificationLink(window, file);
        // Nothing is expected to happen, so there is no event to wait for; the pause gives an
        // opening or an import time to show up. The one opened URL is still the web link from
        // before.
        QTest::qWait(200);
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(window->jobTracker()->activeJobs(), 0);

        // The login link signs in the way a "signin" link does, asking first.
        QuestionAnswerer yes(QMessageBox::Yes);
        clickNotificationLink(window, QStringLiteral("corvanta://login"));
        QTRY_COMPARE(signIn.size(), 1);
        QCOMPARE(yes.asked.size(), 1);
        f.fixture.close();
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents")).toInt(),
                 0);
    }

    void joinPageCarriesTheTagAsOneValue_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::newRow("plain") << "welcome-panel";
        // Put into the address unescaped, "&" would start a second query item and "#" a fragment,
        // giving "x", "admin=1" and "top". The checks on the fragment, the number of items and the
        // value each catch one part of that.
        QTest::newRow("with delimiters") << "x&admin=1#top";
        QTest::newRow("empty") << "";
    }

    void joinPageCarriesTheTagAsOneValue()
    {
        QFETCH(QString, tag);
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        RecordingDesktopOpener desktop;
        window->showJoinCorvantaForm(tag);
        QCOMPARE(desktop.opened.size(), 1);
        const QUrl opened = desktop.opened.first();
        QCOMPARE(opened.path(), QStringLiteral("/join/"));
        // The expected host comes from the setting. A scheme is put before it because QUrl finds
        // no host in a bare server name, and parsing both sides leaves out a port if the setting
        // has one.
        QCOMPARE(opened.host(),
                 QUrl(QStringLiteral("https://")
                      + Settings::global()->value(Settings::CorvantaWeb_Server).toString())
                         .host());
        QVERIFY(opened.fragment().isEmpty());
        const QUrlQuery query(opened);
        QCOMPARE(query.queryItems().size(), 1);
        // FullyDecoded undoes the percent-encoding, so the value can be compared with the tag as
        // it was passed in.
        QCOMPARE(query.queryItemValue(QStringLiteral("trackingUrl"), QUrl::FullyDecoded), tag);
    }
};

// The class has Q_OBJECT and is defined in a source file, so the moc output has to be included
// here, after the full definition.
CORVANTA_TEST_CLASS(MainWindowStatusTest)
#include "tst_MainWindowStatus.moc"
