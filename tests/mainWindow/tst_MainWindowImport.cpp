/*
 * Runs the window's import and export commands end to end: a test writes source files through
 * MainWindowImportFixture, starts an import by paste, drop, menu or importUrls(), waits for it and
 * then compares the window's messages with SQL counts read from the library file. Most counts
 * follow fixture.close(), so that they see what a finished session stored. The later tests break
 * an import off, by closing the window in mid-check or by writing journal entries by hand, and
 * show the window again to answer the box that offers the rest. Modal dialogs are answered from
 * timers, because the command that opens them does not return until they close.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowImportFixture.h"

#include "data/DocumentCopyMovePolicy.h"
#include "data/DuplicateFinderJob.h"
#include "entryView/DocEntryProvider.h"
#include "entryView/EntryModel.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "importExport/FolderManagerImport.h"
#include "importExport/ImportJobCollection.h"
#include "importExport/PendingImportJournal.h"
#include "importExport/ZoteroScenario.h"
#include "importExport/ZoteroTestDatabase.h"
#include "shared/sqlite/SqliteWriteFaults.h"
#include "ui/deduplication/DeduplicationFilterPresenter.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/DocumentForm.h"
#include "ui/lists/DocumentsView.h"
#include "ui/mainWindow/PendingImportsOffer.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/webViews/MyPublicationsImportCollection.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/StatusBar.h"
#include "ui/widgets/LabelWithElide.h"

#include <QMenu>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <time.h>

#include "common/ResidentMemoryWatch.h"

namespace {

// The processor time of the calling thread, in nanoseconds.
qint64 importThreadCpuNs()
{
    // Seconds are widened to 64 bits before the multiplication, as 3 s is already 3,000,000,000 ns
    // and past a 32-bit int. For 2 s and 500 ns the result is 2,000,000,500. The clock is that of
    // the calling thread, so two readings can be subtracted only when both come from the same
    // thread.
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest time the window's thread spent away from a timer ticking
// every 5 ms, on the clock and in its own processor time (what a busy
// machine's other work cannot add).
class WindowHoldWatch : public QObject
{
public:
    // A timer can fire only when its thread is back in the event loop, so the gap between two
    // ticks shows how long the thread was busy elsewhere. The 5 ms interval is part of the gap: an
    // idle window gives about 5 ms on the clock and next to nothing in processor time. A slot that
    // blocks for 40 ms, 30 of them computing, gives about 40 and 30. Construct it in the thread to
    // be watched, since the ticks and the processor clock both belong to that thread.
    WindowHoldWatch()
    {
        m_ticker.setInterval(5);
        m_ticker.setTimerType(Qt::PreciseTimer);
        connect(&m_ticker, &QTimer::timeout, this, [this] {
            // Both clocks are read at one tick and compared with the tick before. The two maxima
            // are kept apart and may come from different ticks.
            const qint64 wall = m_clock.nsecsElapsed();
            const qint64 cpu = importThreadCpuNs();
            longestWallNs = qMax(longestWallNs, wall - m_lastWall);
            longestCpuNs = qMax(longestCpuNs, cpu - m_lastCpu);
            m_lastWall = wall;
            m_lastCpu = cpu;
        });
        // The clock has to run and the first processor reading has to be taken before the ticker
        // starts, or the first tick would subtract from values that mean nothing.
        m_clock.start();
        m_lastCpu = importThreadCpuNs();
        m_ticker.start();
    }
    // Measures from now on.
    void restart()
    {
        // Clearing the maxima is not enough: without fresh stamps the next tick would count the
        // whole gap since the last tick, work done before this call included.
        longestWallNs = longestCpuNs = 0;
        m_lastWall = m_clock.nsecsElapsed();
        m_lastCpu = importThreadCpuNs();
    }

    // In nanoseconds, and brought up to date at ticks alone. Work that has just ended shows here
    // after the event loop has run again, so let events be handled before reading either value.
    qint64 longestWallNs = 0;
    qint64 longestCpuNs = 0;

private:
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_lastWall = 0;
    qint64 m_lastCpu = 0;
};

} // namespace

// The window's import commands over a real library file, the real import
// framework (PDF and RIS plug-ins), the clipboard, drops on the document
// list and a page on a local web server.
class MainWindowImportTest : public QObject
{
    Q_OBJECT

    // Sum of the imported documents that the usage log counted for a
    // referrer, read from the library file.
    static int importedWithReferrer(MainWindowImportFixture &f, const QString &referrer)
    {
        // The table holds one row per attribute of an event, so it is joined with itself: r picks
        // the events with this referrer and c gives the count stored for the same event. Two
        // events with counts 2 and 1 add up to 3. In SQLite total() gives 0.0 where sum() would
        // give NULL, so a referrer without events counts as 0.
        return f.fixture.library
                .one(QStringLiteral(
                             "SELECT total(c.value) FROM EventAttributes r JOIN EventAttributes c "
                             "ON c.eventId = r.eventId AND c.attribute = 'DocumentsCount' "
                             "WHERE r.attribute = 'Referrer' AND r.value = '%1'")
                             .arg(referrer))
                .toInt();
    }

    static int documentsInFile(MainWindowImportFixture &f, const QString &where = QString())
    {
        // The condition goes into the statement as SQL, without its WHERE, and an empty one counts
        // all rows. The count is of what has been committed to the file, which can lag behind the
        // window's lists while an import is still being filed.
        return f.fixture.library
                .one(QStringLiteral("SELECT count(*) FROM Documents")
                     + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
                .toInt();
    }

    static void putOnClipboard(QMimeData *data)
    {
        // The clipboard takes ownership of the data. It must therefore come from new and not be
        // deleted by the caller, unlike the QMimeData of the drop tests, which lives on the stack.
        QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }

private slots:
    void pasteIntoFocusedTextFieldImportsNothing()
    {
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        // A widget gets the keyboard focus only in an active window, so without this wait the
        // hasFocus() check below could not pass.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        QWidget *search = window->mainToolBar()->searchField();
        auto *field = qobject_cast<QLineEdit *>(search);
        // The search field may be a line edit itself or hold one inside; both forms are handled,
        // and the check after it catches a field with neither.
        if (!field)
            field = search->findChild<QLineEdit *>();
        QVERIFY(field);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        const QString pdf = f.writePdf(QStringLiteral("typed.pdf"));
        auto *data = new QMimeData;
        // Both a file and text are offered. An import would take the file; a text field takes the
        // words. The field's content and the absence of jobs together show which way the paste
        // went.
        data->setUrls({QUrl::fromLocalFile(pdf)});
        data->setText(QStringLiteral("heliotrope"));
        putOnClipboard(data);
        window->windowAction(QStringLiteral("actionPaste"))->trigger();
        QCoreApplication::processEvents();

        QCOMPARE(field->text(), QStringLiteral("heliotrope"));
        QCOMPARE(window->jobTracker()->activeJobs(), 0);
        QVERIFY(window->findChildren<ImportJobCollection *>().isEmpty());
        // A job queued for a later turn of the event loop would have been missed by the two checks
        // above. The wait gives it time to start, and the count after closing shows whether it
        // filed anything.
        QTest::qWait(200);
        f.fixture.close();
        QCOMPARE(documentsInFile(f), 0);
    }

    void pasteOfUrlsImportsIntoCurrentCollection()
    {
        MainWindowImportFixture f;
        f.fixture.addFolder(f.fixture.personal(), QStringLiteral("Reading"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("Reading")));
        QTRY_COMPARE(f.currentCollectionName(), QStringLiteral("Reading"));
        // The collections tree has the focus: it takes no paste.
        f.fixture.find<QWidget>("foldersView")->setFocus();

        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(f.writePdf(QStringLiteral("one.pdf"))),
                       QUrl::fromLocalFile(f.writePdf(QStringLiteral("two.pdf"))),
                       f.web.url(QStringLiteral("/paper.ris"))});
        putOnClipboard(data);
        window->windowAction(QStringLiteral("actionPaste"))->trigger();

        QVERIFY(f.waitForImports());
        // The web address is fetched once, not once to look at its type and again to import it.
        // With the two PDFs it makes the three documents expected in the folder, in the library as
        // a whole and in the usage log, so none is filed outside "Reading".
        QCOMPARE(f.web.requestsTo("/paper.ris").size(), 1);
        f.fixture.close();
        QCOMPARE(f.documentsInFolder(QStringLiteral("Reading")), 3);
        QCOMPARE(documentsInFile(f), 3);
        QCOMPARE(importedWithReferrer(f, QStringLiteral("PasteText")), 3);
    }

    void pasteWithoutUrls_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("documents");
        QTest::newRow("a RIS record") << MainWindowImportFixture::risRecord("Pasted reference")
                                      << 1;
        // The catch-all plug-in takes it, but pasted data has no file.
        QTest::newRow("text no format reads") << QByteArray("\x01\x02 not a reference \x03")
                                              << 0;
    }

    void pasteWithoutUrls()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, documents);
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        f.fixture.find<QWidget>("foldersView")->setFocus();

        auto *data = new QMimeData;
        data->setText(QString::fromUtf8(text));
        putOnClipboard(data);
        window->windowAction(QStringLiteral("actionPaste"))->trigger();
        // One job over the pasted data, in the current collection.
        const QList<ImportJobCollection *> collections
                = window->findChildren<ImportJobCollection *>();
        // Read straight after trigger(), before any event is handled, when the collection already
        // hangs on the window but its work has not ended. These pointers must not be used after
        // waitForImports(), since collections are deleted once they are done.
        QCOMPARE(collections.size(), 1);
        QCOMPARE(collections.first()->jobs().size(), 1);
        QCOMPARE(collections.first()->jobs().first()->referrer(), QStringLiteral("PasteText"));
        QCOMPARE(collections.first()->filter(), f.currentCollection());

        QVERIFY(f.waitForImports());
        // Pasted entries are counted like those of any other import.
        auto *statusBar = f.fixture.find<StatusBar>("statusBar");
        // A message that should come can be waited for. One that should stay away cannot, so the
        // other branch allows 200 ms and then looks for the word "imported" anywhere in the line.
        if (documents) {
            QTRY_COMPARE(statusBar->message(), QStringLiteral("1 document successfully imported"));
        } else {
            QTest::qWait(200);
            QVERIFY2(!statusBar->message().contains(QStringLiteral("imported")),
                     qPrintable(statusBar->message()));
        }
        f.fixture.close();
        QCOMPARE(documentsInFile(f), documents);
        // The usage log counts documents and not attempts, so text that no format reads adds 0
        // under the same referrer.
        QCOMPARE(importedWithReferrer(f, QStringLiteral("PasteText")), documents);
    }

    // Ctrl+V in the document list with HTML alone on the clipboard: its
    // words are imported as pasted text would be; what brings nothing says
    // what the clipboard held, and the selection stays.
    void pasteOfHtmlIntoTheList_data()
    {
        // An empty "said" marks a row whose paste brings a document. The test chooses its branch
        // by it: either a growing list, or a notice and an unchanged selection.
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("said");
        // The quoted words have lost their tags, while the ampersand stays in its escaped form in
        // the notice's text. At 23 characters they are quoted whole.
        QTest::newRow("words that are no reference")
                << "<p>Plots: <b>A1</b> at 10 cm &amp; B2</p>" << 0
                << "\"Plots: A1 at 10 cm &amp; B2\" was not imported: it holds nothing to import.";
        // The quotation stops after 40 characters, at "Root growth of Pinus sylvestris under dr",
        // in the middle of a word, and ends in an ellipsis.
        QTest::newRow("long words that are no reference")
                << "<p>Root growth of Pinus sylvestris under drought in dry pine forests</p>" << 0
                << "\"Root growth of Pinus sylvestris under dr\u2026\" was not imported: it holds "
                   "nothing to import.";
        QTest::newRow("no words") << "<p> </p><p><img src=\"none.png\"/></p>" << 0
                                  << "Nothing was pasted into the library: the clipboard holds "
                                     "formatted text without words, and no text, file or link "
                                     "to import.";
        // HTML folds plain line breaks into spaces, and a RIS record needs each tag on its own
        // line. The breaks are therefore turned into br elements, which come back as lines when
        // the text is taken out of the HTML.
        QTest::newRow("a RIS record in lines")
                << QString::fromUtf8(MainWindowImportFixture::risRecord("Pasted as HTML"))
                           .replace(QLatin1Char('\n'), QLatin1String("<br>"))
                << 1 << QString();
    }

    void pasteOfHtmlIntoTheList()
    {
        QFETCH(QString, html);
        QFETCH(int, documents);
        QFETCH(QString, said);
        MainWindowImportFixture f;
        f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Held one"));
        f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Held two"));
        MainWindow *window = f.show();
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        QTRY_COMPARE(window->documentsView()->rowCount(), 2);
        // Row 1 is the second of the two documents, so a selection that jumped back to the top row
        // would not pass for the one that was kept.
        const QModelIndex first = list->model()->index(1, 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(first).center());
        QTRY_COMPARE(window->documentsView()->selectedDocuments().size(), 1);
        // Held as a document rather than as an index, because a paste may lay the rows out anew
        // and an index could then stand for another document.
        const Document::Pointer selected = window->documentsView()->selectedDocuments().first();
        QTRY_VERIFY(list->hasFocus());

        auto *data = new QMimeData;
        data->setHtml(html);
        putOnClipboard(data);
        // The key goes to the list itself and not to the window's paste action, so the list's own
        // handling of Ctrl+V is part of what is tested. That is why the list must have the focus
        // first.
        QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(f.waitForImports());
        auto *bar = f.fixture.find<NotificationBar>("notificationBar");
        if (said.isEmpty()) {
            QTRY_COMPARE(window->documentsView()->rowCount(), 2 + documents);
        } else {
            QTRY_VERIFY(bar->currentNotification());
            QCOMPARE(bar->currentNotification()->text(), said);
            // The notice may come before a late change of the selection; 300 ms let such a change
            // happen before the selection is compared.
            QTest::qWait(300);
            QCOMPARE(window->documentsView()->selectedDocuments(),
                     QList<Document::Pointer> {selected});
            if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES")
                && QByteArray(QTest::currentDataTag()) == "words that are no reference")
                window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                    + QStringLiteral("/html-pasted-into-the-list.png"));
        }
        f.fixture.close();
        QCOMPARE(documentsInFile(f), 2 + documents);
    }

    void dropOfFolderAndPdfScansAndImports()
    {
        MainWindowImportFixture f;
        f.fixture.addFolder(f.fixture.personal(), QStringLiteral("Reading"));
        // Two folders, so that the tracker shows the batch's own text rather
        // than the one scan's progress.
        const QString folder = f.dir.filePath(QStringLiteral("scanned"));
        f.writePdf(QStringLiteral("scanned/inside.pdf"));
        const QString other = f.dir.filePath(QStringLiteral("other"));
        f.writePdf(QStringLiteral("other/beside.pdf"));
        const QString loose = f.writePdf(QStringLiteral("loose.pdf"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("Reading")));
        QTRY_COMPARE(f.currentCollectionName(), QStringLiteral("Reading"));
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);

        // What the job tracker shows when the next batch joins it: the
        // folder scan is the first batch of the drop.
        auto *label = window->jobTracker()->findChild<LabelWithElide *>();
        // The label is read each time a job joins the tracker, because its text is passing: once
        // the imports are done, "Scanning Folders" is no longer there to be seen. All readings are
        // kept and searched afterwards.
        QVERIFY(label);
        QStringList shown;
        connect(window->jobTracker(), &JobTracker::jobAdded, this,
                [&] { shown.append(label->text()); });
        QStringList scanned;
        // Collects the files of imports announced through the dialog provider. Those are the ones
        // the folder scans found, which is why "loose.pdf", dropped as a file, is missing from the
        // list expected below.
        connect(&f.provider, &ImportExportDialogProvider::importStarted, this,
                [&](const QList<ImportJob::Pointer> &jobs) {
                    for (const ImportJob::Pointer &job : jobs)
                        scanned.append(QFileInfo(job->filePath()).fileName());
                });

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(loose),
                      QUrl::fromLocalFile(other)});
        MainWindowImportFixture::dropOn(list, &data);

        QVERIFY(f.waitForImports());
        // Sorted because nothing fixes which of the two folders is scanned first.
        scanned.sort();
        QCOMPARE(scanned, QStringList({QStringLiteral("beside.pdf"), QStringLiteral("inside.pdf")}));
        QVERIFY2(shown.contains(QStringLiteral("Scanning Folders")), qPrintable(shown.join('|')));
        f.fixture.close();
        // The two scanned files and the loose one, all in the collection that was current when
        // they were dropped.
        QCOMPARE(f.documentsInFolder(QStringLiteral("Reading")), 3);
    }

    // A record whose title is as long as the readers take (a line of 16 Mi
    // - 1 characters) in a file dropped on the list, beside a plain one: the
    // window goes on answering while the file is read and filed, its list
    // drawn and the document shown, and again for a second such file; the
    // process holds a few times the file at most.
    void aTitleAsLongAsTheReadersTakeHoldsTheWindowBriefly()
    {
        MainWindowImportFixture f;
        // The longest line the tagged-line reader takes, its tag included.
        const QString title(16 * 1024 * 1024 - 1 - 6, QLatin1Char('w'));
        // Each file has a plain record followed by the long one. The tag "TI  - " takes 6
        // characters and the title 16,777,209, which makes a line of 16,777,215, that is 16 Mi -
        // 1.
        const auto write = [&f, &title](const QString &name, const QString &plain) {
            return f.writeFile(name, MainWindowImportFixture::risRecord(plain) + "\n"
                                             + MainWindowImportFixture::risRecord(title));
        };
        const QString first = write(QStringLiteral("long.ris"), QStringLiteral("Tidal gardens"));
        const QString second = write(QStringLiteral("long2.ris"), QStringLiteral("Salt marshes"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);

        // Begun after the window is up, so that the growth measured is that of the imports and the
        // drawing, without the program's start.
        ResidentMemoryWatch memory;
        WindowHoldWatch hold;
        // Measures one action on its own: the watch starts afresh, the action runs, and the wait
        // lets the ticker fire, without which the action's own gap would not be recorded. The time
        // on the clock is printed for the reader; the processor time is what comes back and is
        // held against the limit.
        const auto stage = [&](const char *name, const std::function<void()> &action) {
            hold.restart();
            action();
            // The work handed back to the window after the action, too.
            QTest::qWait(300);
            qInfo("%s: the window held %.1f ms (%.1f ms of its own processor time)", name,
                  hold.longestWallNs / 1e6, hold.longestCpuNs / 1e6);
            return hold.longestCpuNs;
        };
        const auto drop = [&](const QString &path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            MainWindowImportFixture::dropOn(list, &data);
            QVERIFY(f.waitForImports());
        };
        qint64 longest = 0;
        longest = qMax(longest, stage("import", [&] { drop(first); }));
        QCOMPARE(documentsInFile(f), 1);
        longest = qMax(longest, stage("repaint of the list", [&] {
            list->viewport()->repaint();
        }));
        longest = qMax(longest, stage("selection and details", [&] {
            // The import may have left the new document selected. Clearing the selection first
            // makes the next call a real change, so that the details are built again within the
            // measured stage.
            list->clearSelection();
            QTest::qWait(100);
            list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect
                                                            | QItemSelectionModel::Rows);
        }));
        longest = qMax(longest, stage("a second such file", [&] { drop(second); }));
        QCOMPARE(documentsInFile(f), 2);
        const qint64 grown = memory.stop();
        const qint64 fileSize = QFileInfo(first).size();
        qInfo("the process grew by %.1f MiB for a file of %.1f MiB", grown / 1048576.0,
              fileSize / 1048576.0);
        // The window's own processor time: what a loaded machine cannot add.
        QVERIFY2(longest < 100 * qint64(1000000), qPrintable(QString::number(longest / 1e6)));
        // The growth allowed scales with the file: for one of about 16 MiB the limit is about 192
        // MiB. The limit on the window's time, checked just before, is 100,000,000 ns, or 100 ms,
        // for the longest stretch in any one stage and not for their sum.
        QVERIFY2(grown < 12 * fileSize, qPrintable(QString::number(grown)));
    }

    void importTargets_data()
    {
        // An empty "folder" means that no document may end up in "Reading", and an empty
        // "collectionAfter" leaves the current collection unchecked. In the "folder" row the
        // document goes where the user stands; with the command line as referrer the same
        // selection is left for All Documents and the folder stays empty.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("collectionAfter");
        QTest::addColumn<bool>("myPublications");

        QTest::newRow("folder") << "Reading" << "DragAndDrop" << "Reading" << "Reading" << false;
        QTest::newRow("command line switches to All Documents")
                << "Reading" << "CommandLine/Dock" << QString() << "All Documents" << false;
        // The trash is a view of its own: the documents view the import
        // brings up is All Documents, where the new documents are.
        QTest::newRow("trash") << "Trash" << "DragAndDrop" << QString() << "All Documents" << false;
        QTest::newRow("groups") << "Groups" << "DragAndDrop" << QString() << QString() << false;
        QTest::newRow("My Publications")
                << "My Publications" << "DragAndDrop" << QString() << "My Publications" << true;
    }

    void importTargets()
    {
        QFETCH(QString, selected);
        QFETCH(QString, referrer);
        QFETCH(QString, folder);
        QFETCH(QString, collectionAfter);
        QFETCH(bool, myPublications);

        MainWindowImportFixture f;
        f.fixture.addFolder(f.fixture.personal(), QStringLiteral("Reading"));
        f.fixture.addSharedGroup(QStringLiteral("Lab"));
        const QString pdf = f.writePdf(QStringLiteral("target.pdf"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY2(f.click(selected), qPrintable(selected));
        QTest::qWait(100);

        // My Publications asks whether the user wrote the papers: yes.
        QStringList asked;
        QTimer answer;
        // importUrls() may open a modal dialog and return only when it closes, so the answer has
        // to come from a timer, which goes on firing in the dialog's own event loop. Every dialog
        // met is noted by class name before it is accepted, so that an unexpected one shows in the
        // comparison at the end.
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                asked.append(QString::fromLatin1(dialog->metaObject()->className()));
                dialog->accept();
            }
        });
        answer.start(50);
        window->importUrls({QUrl::fromLocalFile(pdf)}, referrer);
        // Read right after the call, while the collection still exists. findChildren() matches
        // derived classes too, so the second count covers import collections of every kind and
        // shows that one command made one.
        QCOMPARE(window->findChildren<MyPublicationsImportCollection *>().size(),
                 myPublications ? 1 : 0);
        QCOMPARE(window->findChildren<ImportJobCollection *>().size(), 1);
        if (!collectionAfter.isEmpty())
            QCOMPARE(f.currentCollectionName(), collectionAfter);
        QVERIFY(f.waitForImports());

        f.fixture.close();
        // One document in all, whatever was selected. The trash condition below accepts the flag
        // stored as the text 'true' and as the number 1.
        QCOMPARE(documentsInFile(f), 1);
        // In the personal library, never in the trash.
        QCOMPARE(documentsInFile(f, QStringLiteral("deletionPending IN ('true', 1)")), 0);
        QCOMPARE(f.documentsInFolder(QStringLiteral("Reading")), folder.isEmpty() ? 0 : 1);
        // The question has to come exactly once for My Publications and not at all for the other
        // targets.
        QCOMPARE(asked, myPublications ? QStringList {QStringLiteral("MyPublicationsWarning")}
                                       : QStringList());
    }

    // With the web import switched off the import menu offers the local
    // Zotero database; the chosen file goes through the import manager into
    // the library with its folders, tags and stored PDFs.
    void zoteroDatabaseFromTheImportMenu()
    {
        // Set before the window is built, so that the window has the value from its start.
        Settings::global()->setValue(Settings::Feature_ZoteroImportWithApi, false,
                                     Settings::RunOnlyStorage);
        MainWindowImportFixture f;
        QDir().mkpath(f.dir.filePath(QStringLiteral("Zotero")));
        const QString path = f.dir.filePath(QStringLiteral("Zotero/zotero.sqlite"));
        {
            // The block ends the database object's life before the window starts, so that the
            // import meets a finished file and not one still held open by its writer.
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            writeZoteroScenario(database, true);
        }
        MainWindow *window = f.show();
        QVERIFY(window);
        QAction *importMenu = f.fixture.find<QAction>("actionImportMenu");
        QVERIFY(importMenu && importMenu->menu());
        QAction *zotero = nullptr;
        // The entry is found by its "importFilter" property and not by its text, which keeps the
        // test independent of the wording in the menu.
        for (QAction *action : importMenu->menu()->actions()) {
            if (action->property("importFilter").toString() == QLatin1String("zotero"))
                zotero = action;
        }
        QVERIFY(zotero);

        QStringList filters;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            // The recorded name filters serve as the sign that the dialog has been answered: while
            // the list is empty the next tick may act, afterwards it returns at once. They are
            // therefore read before the dialog is accepted. accept() is protected in QFileDialog,
            // hence the call by name.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !filters.isEmpty())
                return;
            filters = dialog->nameFilters();
            dialog->setDirectory(QFileInfo(path).absolutePath());
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        answer.start(50);
        // Returns when the file dialog has closed, so the timer can be stopped right after it,
        // before it could meet any later dialog.
        zotero->trigger();
        answer.stop();
        QVERIFY(filters.join(QLatin1Char(',')).contains(QLatin1String("zotero.sqlite")));
        QVERIFY(f.waitForImports());
        Settings::global()->remove(Settings::Feature_ZoteroImportWithApi);

        f.fixture.close();
        QCOMPARE(documentsInFile(f), 3);
        // A nested collection reaches the library as a tag that spells out its path, here "Folder
        // - Cells - Membranes". The count is of stored files belonging to documents with that tag,
        // so it shows that the tag and the PDFs arrived on the same documents.
        QCOMPARE(f.fixture.library
                         .one(QStringLiteral(
                                 "SELECT count(*) FROM DocumentFiles WHERE documentId IN "
                                 "(SELECT documentId FROM DocumentTags WHERE tag = "
                                 "'Folder - Cells - Membranes')"))
                         .toInt(),
                 2);
        QCOMPARE(f.fixture.library
                         .one(QStringLiteral(
                                 "SELECT count(*) FROM DocumentTags WHERE tag = 'a-b-c'"))
                         .toInt(),
                 1);
        // Each collection path's top becomes one folder; an item in no
        // collection goes to the library's own folder.
        const auto folderMembers = [&f](const QString &name) {
            // group_concat gives all the titles of a folder as one text with bars between them.
            // Comparing it with a single title therefore shows that the folder holds that document
            // and no other; a second member would add a bar and its title.
            return f.fixture.library
                    .one(QStringLiteral("SELECT group_concat(d.title, '|') FROM Documents d "
                                        "JOIN DocumentFolders df ON df.documentId = d.id "
                                        "JOIN Folders fo ON fo.id = df.folderId "
                                        "WHERE fo.name = '%1' ORDER BY d.title")
                                 .arg(name))
                    .toString();
        };
        // The title is looked up by the tag "Bio" instead of being repeated here, so the folder
        // checks do not depend on the wording in the scenario.
        const QString article = f.fixture.library
                                        .one(QStringLiteral("SELECT title FROM Documents WHERE "
                                                            "id IN (SELECT documentId FROM "
                                                            "DocumentTags WHERE tag = 'Bio')"))
                                        .toString();
        QVERIFY(!article.isEmpty());
        // The same article stands in two collections, so it has to be a member of both folders
        // while being stored once.
        QCOMPARE(folderMembers(QStringLiteral("Zotero - Biology")), article);
        QCOMPARE(folderMembers(QStringLiteral("Zotero - Reading")), article);
        QVERIFY(folderMembers(QStringLiteral("Zotero - Zotero Library"))
                        .contains(QLatin1String("Plain book")));
        // These two names are lower parts of a collection path. They live on in the tag checked
        // above and must not become folders as well.
        QCOMPARE(f.fixture.library
                         .one(QStringLiteral("SELECT count(*) FROM Folders WHERE name IN "
                                             "('Zotero - Cells', 'Zotero - Membranes')"))
                         .toInt(),
                 0);
    }

    // From the dialog's Open until the import's own progress takes over, the
    // status line says that the Zotero library is being read: the read of a
    // large library, its stored files copied and hashed, gives no progress.
    void zoteroImportSaysItReadsTheLibrary()
    {
        Settings::global()->setValue(Settings::Feature_ZoteroImportWithApi, false,
                                     Settings::RunOnlyStorage);
        // A guard rather than a plain call at the end, because every failing check returns from
        // the test and the setting is shared by the whole process.
        const auto restore = qScopeGuard(
                [] { Settings::global()->remove(Settings::Feature_ZoteroImportWithApi); });
        MainWindowImportFixture f;
        QDir().mkpath(f.dir.filePath(QStringLiteral("Zotero")));
        const QString path = f.dir.filePath(QStringLiteral("Zotero/zotero.sqlite"));
        const int items = 300;
        {
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            // One transaction around all 300 items: committing each insert by itself would make
            // SQLite sync the file hundreds of times.
            database.begin();
            for (int i = 0; i < items; ++i) {
                ZoteroTestItem item;
                item.id = i + 1;
                const QByteArray number = QByteArray::number(i);
                item.fields = {{"title", QStringLiteral("Tidal study %1").arg(i)},
                               {"publicationTitle", "Coastal Letters"},
                               {"date", "2011-03-00 March 2011"}};
                // Surnames repeat after 90 items, so item 95 is by "Lee5" just like item 5, while
                // the numbered titles stay different.
                item.creators = {{"Ann", QStringLiteral("Lee%1").arg(i % 90)}};
                // Each second item gets a PDF, which makes 150 files for the import to copy and
                // hash. Attachment numbers start at 100,000, clear of the item numbers 1 to 300,
                // and the keys are padded to seven digits: item 4 has "K0000004".
                if (i % 2 == 0)
                    item.attachments = {zoteroTestAttachment(
                            100000 + i, QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')),
                            QStringLiteral("study%1.pdf").arg(i), zoteroTestPdf(number))};
                database.addItem(item);
            }
            QVERIFY(database.commit());
        }
        MainWindow *window = f.show();
        QVERIFY(window);
        QAction *zotero = nullptr;
        for (QAction *action : f.fixture.find<QAction>("actionImportMenu")->menu()->actions()) {
            if (action->property("importFilter").toString() == QLatin1String("zotero"))
                zotero = action;
        }
        QVERIFY(zotero);

        // The user types the file's path into the dialog and clicks Open.
        bool opened = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Until the dialog is on screen, and its name field and Open button are found, the
            // tick returns without a trace and the next one tries again.
            if (!dialog || opened || !dialog->isVisible())
                return;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            if (!name || !open)
                return;
            // Set before typing, since the simulated keys and the click can let events through,
            // and another tick would then type the path a second time.
            opened = true;
            QTest::keyClicks(name, path);
            QTest::mouseClick(open, Qt::LeftButton);
        });
        answer.start(50);
        zotero->trigger();
        answer.stop();
        QVERIFY(opened);

        // Right after the dialog closed, before the read has given anything.
        const QString notice = QStringLiteral("Reading the Zotero library...");
        // No event is handled between the dialog's end and these checks, so the notice must have
        // been put up by the command itself and not by the first progress of the read.
        JobTracker *tracker = window->jobTracker();
        auto *label = tracker->findChild<LabelWithElide *>();
        QVERIFY(label);
        QVERIFY(tracker->isVisible());
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), notice);

        // Then the import's own steps take the line, and its documents come
        // in (the window's sync of them is not waited for).
        QVERIFY(TestTime::waitFor(
                [window] { return window->findChildren<ImportJobCollection *>().isEmpty(); },
                120000));
        // Passes when the tracker has gone as well as when it shows something else; what must not
        // happen is that the reading notice outlasts the read.
        QVERIFY(!tracker->isVisible() || label->text() != notice);
        // Counted in the window's own library object, as the window is still open here and its
        // writing to the file is not waited for.
        QCOMPARE(window->libraryGroup()->documents().size(), items);
    }

    // An export whose file cannot be written (the disk full) is reported in
    // the window's notice bar instead of passing for done.
    void exportThatCannotWriteItsFileSaysSo()
    {
        MainWindowImportFixture f;
        f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Kept Paper"));
        const QString target = f.dir.filePath(QStringLiteral("out.xml"));
        // On Linux /dev/full can be opened for writing, but each write fails as on a full disk.
        // The export therefore gets past choosing and opening its file and fails where the data
        // should be stored. The link gives the device a name ending in .xml.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        QTRY_VERIFY(list->model()->rowCount() > 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(0, 1)).center());
        QTRY_COMPARE(window->documentsView()->selectedDocuments().size(), 1);

        bool chosen = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // One timer answers both dialogs in turn: the file dialog first and then the question
            // about overwriting, which appears because the link exists. The flag keeps the file
            // dialog from being filled in a second time if it is the active one again at a later
            // tick.
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                if (chosen)
                    return;
                chosen = true;
                // The filter is chosen by its pattern, so the test does not depend on its label or
                // on its place in the list.
                for (const QString &filter : dialog->nameFilters()) {
                    if (filter.contains(QLatin1String("*.xml")))
                        dialog->selectNameFilter(filter);
                }
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(target);
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // The file exists: overwrite it.
                box->button(QMessageBox::Save)->click();
            }
        });
        answer.start(50);
        window->windowAction(QStringLiteral("actionExport"))->trigger();
        answer.stop();
        QVERIFY(chosen);
        QVERIFY(f.waitForImports());

        auto *bar = f.fixture.find<NotificationBar>("notificationBar");
        QVERIFY(bar);
        // The notice comes after the export has run, so it is waited for. Its text is then matched
        // by the part that tells of the failure.
        QTRY_VERIFY(bar->currentNotification());
        QVERIFY2(bar->currentNotification()->text().contains(QLatin1String("The export failed")),
                 qPrintable(bar->currentNotification()->text()));
    }

    void completionMessageCountsDocumentsOfAllImports_data()
    {
        // Each number in "records" is one file with that many records: {1, 2} makes two files
        // whose single message has to count 1 + 2 = 3, and {0} makes one file with nothing in it.
        QTest::addColumn<QList<int>>("records");
        QTest::addColumn<QString>("message");
        QTest::newRow("1 and 2") << QList<int> {1, 2} << "3 documents successfully imported";
        QTest::newRow("one") << QList<int> {1} << "1 document successfully imported";
        // No import message: the collection's count comes back after the job.
        QTest::newRow("none") << QList<int> {0} << "0 documents in collection (0 unread)";
    }

    void completionMessageCountsDocumentsOfAllImports()
    {
        QFETCH(QList<int>, records);
        QFETCH(QString, message);
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        auto *statusBar = f.fixture.find<StatusBar>("statusBar");
        // Emptied first, so that a text from the window's start cannot satisfy the comparison at
        // the end.
        statusBar->showMessage(QString(), 0);

        // Each import is its own command; all start before any finishes.
        int file = 0;
        for (int count : records) {
            // Titles carry both numbers, for example "Record 1 of file 1", so that no record of
            // one file is a duplicate of another's; a folded duplicate would lower the count. With
            // a count of 0 the file is written empty.
            QByteArray content;
            for (int i = 0; i < count; ++i)
                content += MainWindowImportFixture::risRecord(
                                   QStringLiteral("Record %1 of file %2").arg(i).arg(file))
                        + "\n";
            // The number goes up here, after the titles of this file were made with it, so name
            // and titles agree: "file0.ris" holds the records "of file 0".
            const QString path = f.writeFile(QStringLiteral("file%1.ris").arg(file++), content);
            window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        }
        QVERIFY(f.waitForImports());
        QTRY_COMPARE(statusBar->message(), message);
    }

    // An import whose commits fail (the disk full) is no success: the
    // status line counts its documents out of the imported ones, a
    // notification says what was not saved, and the list shows what the
    // file holds.
    void aFailedCommitOfAnImportIsNotCalledASuccess()
    {
        // Installed before the fixture opens any library, but armed further down, when the window
        // is up, so that the start-up's own transactions still go through.
        QVERIFY(SqliteWriteFaults::install());
        const auto disarm = qScopeGuard([] { SqliteWriteFaults::clear(); });
        const int records = 40;
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        auto *statusBar = f.fixture.find<StatusBar>("statusBar");
        statusBar->showMessage(QString(), 0);
        const QString path = f.writeFile(QStringLiteral("full.ris"), madeUpRecords(records));
        SqliteWriteFaults::failTransaction(f.fixture.library.path(), 1,
                                           SqliteWriteFaults::Error::DiskFull, true);
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports());
        QTRY_COMPARE(
                statusBar->message(),
                QStringLiteral("%1 documents could not be saved in your library").arg(records));
        // Shows that the fault was really met; without it a test in which nothing was written
        // could pass for one in which the writes failed.
        QVERIFY(SqliteWriteFaults::transactionsFailed() > 0);
        // Looks in every notification bar of the window, since the notice may belong to any of
        // them, and skips bars that show nothing at the moment.
        const auto told = [window] {
            for (NotificationBar *bar : window->findChildren<NotificationBar *>()) {
                if (bar->currentNotification()
                    && bar->currentNotification()->text().contains(
                            QLatin1String("could not be saved in your library")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(told());
        // The list has to agree with the file: documents whose commit failed are taken out of the
        // window's library too, not left to vanish at the next start.
        QCOMPARE(window->libraryGroup()->documents().size(), 0);
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES")) {
            // Once the bar has slid in.
            QTest::qWait(1500);
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/import-not-saved.png"));
        }
        // Writing works again before the window closes, so the count after it also shows that
        // closing does not bring the failed documents in late. The guard above covers the ways out
        // of the test before this point.
        SqliteWriteFaults::clear();
        f.fixture.close();
        QCOMPARE(documentsInFile(f), 0);
    }

    // A list whose entry links a paper the library holds already (a
    // watched folder's copy, filed under the title its PDF gave): the
    // entry is folded into that document, which takes the entry's values
    // it lacked, and the status line says it was folded in, not imported.
    void anEntryOfAPaperHeldAlreadyIsFoldedInAndSaidSo()
    {
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        auto *statusBar = f.fixture.find<StatusBar>("statusBar");
        const QString paper = f.writePdf(QStringLiteral("papers/scan 0042.pdf"));
        const QString copy = f.dir.filePath(QStringLiteral("watched/scan 0042.pdf"));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QVERIFY(QFile::copy(paper, copy));
        window->importUrls({QUrl::fromLocalFile(copy)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports());
        QTRY_COMPARE(statusBar->message(), QStringLiteral("1 document successfully imported"));
        QCOMPARE(documentsInFile(f), 1);

        // The entry names the original paper, while the library took in the copy from another
        // folder. The two paths differ, so the match has to rest on the content of the files. The
        // address is percent-encoded, because the file name has a space in it.
        const QByteArray bib = "@article{leeward2019,\n  title = {Grazing pressure on estuarine "
                               "seagrass},\n  author = {Leeward, Annabel and Marsh, Tobias},\n"
                               "  journal = {Estuary Letters},\n  year = {2019},\n  local-url = {"
                + QUrl::fromLocalFile(paper).toEncoded() + "}\n}\n";
        const QString list = f.writeFile(QStringLiteral("papers.bib"), bib);
        statusBar->showMessage(QString(), 0);
        window->importUrls({QUrl::fromLocalFile(list)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports());
        QTRY_COMPARE(statusBar->message(),
                     QStringLiteral("1 document folded into the document your library held with "
                                    "its file"));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            statusBar->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                   + QStringLiteral("/status-line-folded.png"));
        f.fixture.close();
        // Still one document. With a single row in the table the queries below need no condition,
        // and the values they read can have come from the entry alone, as the first import had
        // only the PDF to go by.
        QCOMPARE(documentsInFile(f), 1);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT citationKey FROM Documents"))
                         .toString(),
                 QStringLiteral("leeward2019"));
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT year FROM Documents")).toInt(), 2019);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT publication FROM Documents"))
                         .toString(),
                 QStringLiteral("Estuary Letters"));
        QCOMPARE(f.fixture.library
                         .one(QStringLiteral("SELECT group_concat(lastName, ',') FROM "
                                             "DocumentContributors"))
                         .toString(),
                 QStringLiteral("Leeward,Marsh"));
    }

    // Twelve files of one series (same authors and year, titles and
    // volumes numbered 01 to 12) give twelve documents, each with its
    // volume, in one Add Files or one after the other; the same twelve files
    // again bring nothing new.
    void aSeriesOfOneYearComesInWhole_data()
    {
        QTest::addColumn<bool>("together");
        QTest::addColumn<bool>("twice");
        QTest::newRow("in one Add Files") << true << false;
        QTest::newRow("one after the other") << false << false;
        QTest::newRow("the same files again") << true << true;
    }

    void aSeriesOfOneYearComesInWhole()
    {
        QFETCH(bool, together);
        QFETCH(bool, twice);
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        QList<QUrl> files;
        for (int i = 1; i <= 12; ++i) {
            // Padded to two digits for the title, the key and the volume, so the third file has
            // "03" in all three. The titles differ in nothing but these digits, which is what
            // makes the entries look alike to a duplicate check.
            const QByteArray number = QByteArray::number(i).rightJustified(2, '0');
            const QByteArray bib = "@article{selection" + number
                    + ",\n  title = {Selection bib import " + number
                    + " on mycorrhizal networks in dry pine forests},\n  author = {Varga, Ines "
                      "and Holm, Tomas},\n  journal = {Forest Soils},\n  year = {2019},\n"
                      "  volume = {"
                    + number + "}\n}\n";
            files.append(QUrl::fromLocalFile(
                    f.writeFile(QStringLiteral("selection-%1.bib").arg(i), bib)));
        }
        // In the row that repeats, the second round offers the same files once more after the
        // first is complete. The expected count of 12 does not change with it.
        for (int round = 0; round < (twice ? 2 : 1); ++round) {
            if (together) {
                window->importUrls(files, QStringLiteral("test"));
                QVERIFY(f.waitForImports());
                continue;
            }
            for (const QUrl &file : qAsConst(files)) {
                window->importUrls({file}, QStringLiteral("test"));
                QVERIFY(f.waitForImports());
            }
        }
        f.fixture.close();
        QCOMPARE(documentsInFile(f), 12);
        // Counting distinct volumes catches what the number of documents cannot: entries that kept
        // their rows but lost or took over one another's volume.
        QCOMPARE(f.fixture.library
                         .one(QStringLiteral("SELECT count(DISTINCT volume) FROM "
                                             "Documents WHERE volume <> ''"))
                         .toInt(),
                 12);
    }

    // The import reports its end while its documents are still checked
    // for duplicates, then go into the lists a slice at a time: a quit right
    // then keeps every one of them.
    void quitRightAfterALargeImportKeepsEveryDocument_data()
    {
        QTest::addColumn<bool>("duringTheDuplicateSearch");
        QTest::newRow("during the duplicate search") << true;
        QTest::newRow("while filing") << false;
    }

    void quitRightAfterALargeImportKeepsEveryDocument()
    {
        QFETCH(bool, duringTheDuplicateSearch);
        const int records = 2000;
        // Declared outside the block so that the comparison comes after the fixture has been torn
        // down; a failing comparison then no longer leaves a window behind it.
        int stored = 0;
        {
            MainWindowImportFixture f;
            MainWindow *window = f.show();
            QVERIFY(window);
            const QString path
                    = f.writeFile(QStringLiteral("large.ris"),
                                  MainWindowImportFixture::risRecords(
                                          records, QStringLiteral("Survey %1 of the tidal flats")));
            window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
            // Quit in the turn of the event loop in which the import reports
            // its end, as a user's Ctrl+Q right after "Finished importing".
            QVERIFY(MainWindowImportFixture::runUntilImportReported(window,
                                                                    duringTheDuplicateSearch));
            f.fixture.close();
            stored = f.fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents"))
                             .toInt();
        }
        QCOMPARE(stored, records);
    }

    // The next start after a kill during an import: the window says which
    // import was cut short and, asked to, runs it again through the normal
    // import, whose duplicate check keeps what was filed before the cut
    // from being doubled; dismissed, it is not asked again.
    // Titles of words of their own: ones told apart by a number only would
    // read as duplicates of each other.
    static QByteArray madeUpRecords(int count)
    {
        // Makes the same titles on each call, so the records of madeUpRecords(120) are the first
        // 120 of madeUpRecords(300). Tests rely on this to have part of a file in the library
        // already.
        QByteArray content;
        for (int i = 0; i < count; ++i) {
            QString title;
            // The multiplication spreads neighbouring numbers over the whole 32-bit range;
            // unsigned arithmetic wraps without harm. Each step then takes a letter from the
            // remainder by 26. For record 0 the values 17, 7919, 16142, 24377 and 32613 leave 17,
            // 15, 22, 15 and 9, which gives "rpwpj". Positions 5, 11 and 17 are spaces, so a title
            // is three words of five letters.
            quint32 mixed = quint32(i) * 2654435761u + 17u;
            for (int letter = 0; letter < 18; ++letter) {
                title += letter % 6 == 5 ? QChar(' ') : QChar('a' + int(mixed % 26));
                mixed = mixed / 26 + 7919u * quint32(letter + 1);
            }
            content += MainWindowImportFixture::risRecord(title) + "\n";
        }
        return content;
    }

    // While an import is checked and filed into a list the user looks at,
    // the list shows each of its documents once at every moment: sampled
    // between the events of the import, the titles in the rows on screen
    // are those of the documents the list holds in those rows, none twice,
    // none missing, also when the list lays its rows out anew.
    void theListShowsEachDocumentOnceWhileAnImportIsFiled()
    {
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        // These 40 documents are in the list before the sampling starts, so the new ones are
        // sorted in among rows that are already on screen.
        const QString held = f.writeFile(QStringLiteral("held.ris"),
                                         MainWindowImportFixture::risRecords(40, "Held %1"));
        window->importUrls({QUrl::fromLocalFile(held)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports());
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        auto *model = qobject_cast<EntryModel *>(list->model());
        QVERIFY(model);
        auto *provider = qobject_cast<DocEntryProvider *>(model->provider());
        QVERIFY(provider);
        const int titleColumn = provider->columnForField(DocumentEnums::TitleField);
        QTRY_COMPARE(model->rowCount(), 40);

        int samples = 0;
        int bad = 0;
        QString firstBad;
        // With an interval of 1 ms the sampler gets its turn between the import's own events, so
        // the states in between are looked at and not just the first and the last.
        QTimer sampler;
        sampler.setInterval(1);
        connect(&sampler, &QTimer::timeout, [&] {
            ++samples;
            // What the user sees: the rows in the viewport, as painted.
            const int top = list->indexAt(QPoint(2, 2)).row();
            // A point below the last row has no index and gives -1. That happens when the rows do
            // not fill the viewport, and the last row is then taken as the bottom.
            int bottom = list->indexAt(QPoint(2, list->viewport()->height() - 2)).row();
            if (bottom < 0)
                bottom = model->rowCount() - 1;
            QStringList shown;
            QStringList listed;
            // An empty list gives -1 for the top; raised to 0 it lies above a bottom of -1, so the
            // loop does not run and the sample passes with two empty lists.
            for (int row = qMax(0, top); row <= bottom; ++row) {
                shown.append(model->index(row, titleColumn).data().toString());
                // The same row is asked for twice, once through the model as the view does and
                // once from the provider that holds the documents. A null document becomes an
                // empty title, which differs from any title the row shows.
                const Document::Pointer document = provider->documentForRow(row);
                listed.append(document ? document->fieldValue<QString>(DocumentEnums::TitleField)
                                       : QString());
            }
            // removeDuplicates() changes the list it is called on and returns how many entries it
            // took out, hence the copy. A result of 0 means that no title is on screen twice.
            QStringList distinct = shown;
            if (shown == listed && distinct.removeDuplicates() == 0)
                return;
            // All bad samples are counted, but the rows are described for the first alone, since
            // later ones may be mere consequences of it.
            if (bad++ == 0) {
                firstBad = QStringLiteral("rows %1 to %2 of %3: shown %4, listed %5")
                                   .arg(top)
                                   .arg(bottom)
                                   .arg(model->rowCount())
                                   .arg(shown.join(QLatin1String(" / ")))
                                   .arg(listed.join(QLatin1String(" / ")));
            }
        });
        sampler.start();
        const QString path = f.writeFile(QStringLiteral("filed.ris"), madeUpRecords(600));
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports(120000));
        QTest::qWait(200);
        sampler.stop();
        QTRY_COMPARE(model->rowCount(), 640);
        // Guards against passing without evidence: if the window had been held throughout, there
        // would be few samples and no bad one among them.
        QVERIFY(samples > 10);
        QVERIFY2(bad == 0,
                 qPrintable(QStringLiteral("%1 of %2 samples wrong; first: %3")
                                    .arg(bad)
                                    .arg(samples)
                                    .arg(firstBad)));
    }

    // A file the library holds already, imported again, and the window
    // closed (Ctrl+Q, SIGTERM) while its duplicate check runs: the close
    // cancels the check, and what it did not reach stays with the journal
    // instead of going in a second time.
    void closingDuringTheCheckOfAReimportDoublesNothing()
    {
        const int records = 400;
        MainWindowImportFixture f;
        const QString path = f.writeFile(QStringLiteral("again.ris"), madeUpRecords(records));
        MainWindow *window = f.show();
        QVERIFY(window);
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        QVERIFY(f.waitForImports(120000));
        QTRY_COMPARE(f.fixture.personal()->documents().size(), records);

        // Finished collections may still hang on the window. Noting them before the second import
        // lets the loop below find the new one by what was not there earlier.
        const QList<ImportJobCollection *> before = window->findChildren<ImportJobCollection *>();
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        WorkerJob::Pointer search;
        for (ImportJobCollection *collection : window->findChildren<ImportJobCollection *>()) {
            // Connected right after the import was started and before events are handled, so that
            // the start of the search cannot be missed.
            if (!before.contains(collection))
                connect(collection, &ImportJobCollection::duplicateSearchStarted, this,
                        [&search](const WorkerJob::Pointer &job) { search = job; });
        }
        // The close has to fall within the check: more than 5 records are done, and the next line
        // makes sure that fewer than 200 of the 400 are. A search that had already ended would
        // prove nothing about its being cancelled.
        QTRY_VERIFY_WITH_TIMEOUT(search && search->completedSteps() > 5, TestTime::scaled(60000));
        QVERIFY(search->completedSteps() < records / 2);
        window->close();
        // The program's event loop runs on until its farewell ends; the
        // cancelled search hands over meanwhile.
        QTRY_VERIFY(!static_cast<DuplicateFinderJob *>(search.data())->isRunning());
        QTest::qWait(200);
        f.fixture.close();

        // The 400 documents of the first import are there once, each with its own title, and the
        // journal keeps one row, which stands for the second import that was cut short.
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents")).toInt(),
                 records);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(DISTINCT title) FROM Documents"))
                         .toInt(),
                 records);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM PendingImports")).toInt(),
                 1);
    }

    // Each kind of entry a cut import leaves, and each answer: documents
    // still missing are imported again; documents a quit filed before
    // their duplicate check are told of, with the library's duplicate
    // finder offered for them.
    void aCutImportIsOfferedAtTheNextStart_data()
    {
        // Numbers out of a file of 300 records: "filedBefore" of them are in the library, and
        // "filedUnchecked" of those went in without the duplicate check. With 120 and 0 there are
        // 180 left to import; with 300 and 180 there is nothing left to import but something to
        // check.
        QTest::addColumn<int>("filedBefore");
        QTest::addColumn<int>("filedUnchecked");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("told");
        QTest::newRow("import again") << 120 << 0 << "Import Again" << "120 of its 300";
        QTest::newRow("dismiss") << 120 << 0 << "Dismiss" << "120 of its 300";
        // One of the unchecked documents is a copy the duplicate finder
        // shows.
        QTest::newRow("filed unchecked, check for duplicates")
                << 300 << 180 << "Check for Duplicates" << "180 were added without that check";
        QTest::newRow("filed unchecked, dismiss")
                << 300 << 180 << "Dismiss" << "180 were added without that check";
    }

    void aCutImportIsOfferedAtTheNextStart()
    {
        QFETCH(int, filedBefore);
        QFETCH(int, filedUnchecked);
        QFETCH(QString, answer);
        QFETCH(QString, told);
        const int records = 300;
        MainWindowImportFixture f;
        const QString path = f.writeFile(QStringLiteral("cut.ris"), madeUpRecords(records));
        // Where documents were filed unchecked, record 0 is added to the part file once more. The
        // library then holds 301 documents with 300 titles, so the duplicate finder has a pair to
        // show.
        const int copies = filedUnchecked > 0 ? 1 : 0;
        QByteArray filedRecords = madeUpRecords(filedBefore);
        if (copies > 0)
            filedRecords += madeUpRecords(1);
        const QString part = f.writeFile(QStringLiteral("part.ris"), filedRecords);
        {
            // What the kill or the quit left: the first records filed, and
            // the entry.
            RemoteDataStore *store = f.fixture.synced();
            // The state is built without a window: the job runs against the fixture's store and
            // ends before the window starts. The policy is declared before the collection that
            // points to it, so it is destroyed after it.
            const ImportJob::Pointer job = f.manager.importFromFile(part, true);
            QVERIFY(job);
            DocumentCopyMovePolicy policy;
            ImportJobCollection collection({job}, f.fixture.personal(), &policy, store);
            bool finished = false;
            connect(&collection, &ImportJobCollection::allJobsFinished, this,
                    [&finished] { finished = true; });
            QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
            PendingImportJournal journal(store);
            // The entry names the whole file and not the part that was imported, as an import cut
            // in the middle would. Importing again therefore reads all 300 records and has to
            // recognise the 120 that are there.
            PendingImportJournal::Entry entry;
            entry.source = QUrl::fromLocalFile(path).toString();
            entry.format = QStringLiteral("ris");
            entry.total = records;
            entry.filed = filedBefore;
            entry.filedUnchecked = filedUnchecked;
            QVERIFY(journal.add(entry) != 0);
            QCOMPARE(journal.entries().size(), 1);
            QCOMPARE(journal.entries().first().filedUnchecked, filedUnchecked);
        }

        MainWindow *window = f.show();
        QVERIFY(window);
        QPointer<QMessageBox> box;
        // The box is looked up anew at each try, since it appears some time after the window. The
        // QPointer turns null when the box is deleted, and the test waits for that after the
        // click.
        QTRY_VERIFY((box = window->findChild<QMessageBox *>(QStringLiteral("pendingImportsBox")))
                    && box->isVisible());
        QVERIFY2(box->text().contains(QLatin1String("\"cut.ris\""))
                         && box->text().contains(told),
                 qPrintable(box->text()));
        const QString shots = qEnvironmentVariable("CORVANTA_TEST_SCREENSHOTS");
        if (!shots.isEmpty())
            box->grab().save(QDir(shots).filePath(
                    QStringLiteral("pending-imports-box-%1.png").arg(filedUnchecked)));
        QAbstractButton *chosen = nullptr;
        QStringList offered;
        // All button texts are collected along with the one wanted, for the checks of what is
        // offered and for the message if the wanted button is missing.
        for (QAbstractButton *button : box->buttons()) {
            offered.append(button->text());
            if (button->text() == answer)
                chosen = button;
        }
        // Nothing to import again when every document is filed.
        QCOMPARE(offered.contains(QLatin1String("Import Again")), filedBefore < records);
        QCOMPARE(offered.contains(QLatin1String("Check for Duplicates")), filedUnchecked > 0);
        QVERIFY2(chosen, qPrintable(offered.join(QLatin1Char(','))));
        QTest::mouseClick(chosen, Qt::LeftButton);
        QTRY_VERIFY(!box);
        QVERIFY(f.waitForImports(120000));
        if (answer == QLatin1String("Check for Duplicates"))
        {
            QTRY_VERIFY(window->deduplicationFilterPresenter()->isDeduplicationShown());
            if (!shots.isEmpty())
                window->grab().save(QDir(shots).filePath(QStringLiteral("duplicates-after-cut.png")));
        }
        f.fixture.close();

        // Importing again completes the file to 300; the other answers leave what was there. With
        // the copy added, the four rows expect 300, 120, 301 and 301 documents, and 300, 120, 300
        // and 300 titles.
        const int expected = answer == QLatin1String("Import Again") ? records : filedBefore;
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents")).toInt(),
                 expected + copies);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(DISTINCT title) FROM Documents"))
                         .toInt(),
                 expected);
        // Each answer, a dismissal included, settles the entry, so that the next start does not
        // ask again.
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM PendingImports")).toInt(),
                 0);
    }

    // The records of madeUpRecords again, as another source has them: the
    // same titles, authors and years under other keys and DOIs.
    static QByteArray otherCopiesOf(const QByteArray &records)
    {
        // The extra lines go in just before the line that ends each record, so they belong to that
        // record: the first one gets "other0" as its key and a DOI ending in "other.0". Titles,
        // authors and years are passed on unchanged, which leaves them as the ground on which the
        // copies can be recognised.
        QByteArray copies;
        int number = 0;
        for (const QByteArray &record : records.split('\n')) {
            if (record.startsWith("ER  - ")) {
                copies += "ID  - other" + QByteArray::number(number) + "\nDO  - 10.5555/other."
                        + QByteArray::number(number) + "\n";
                ++number;
            }
            copies += record + "\n";
        }
        return copies;
    }

    // The next start's box of cut imports, once it shows; null if never.
    static QMessageBox *pendingImportsBox(MainWindow *window)
    {
        // A box that exists but is not visible yet counts as not there, both while waiting and in
        // the result. Callers check for null before they use it.
        QMessageBox *box = nullptr;
        TestTime::waitFor([&] {
            box = window->findChild<QMessageBox *>(QStringLiteral("pendingImportsBox"));
            return box && box->isVisible();
        });
        return box && box->isVisible() ? box : nullptr;
    }

    static QAbstractButton *buttonOf(QMessageBox *box, const QString &text)
    {
        // Matches the whole text and gives null when the box has no such button, which callers
        // also use to show that an answer is not offered.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    static int distinctTitles(MainWindowImportFixture &f)
    {
        // Read together with documentsInFile(): when the two numbers are equal, no title is in the
        // library twice.
        return f.fixture.library.one(QStringLiteral("SELECT count(DISTINCT title) FROM Documents"))
                .toInt();
    }

    // Imports that meet bring each entry in once, as the same imports one
    // after the other would: the later one finds the earlier one's
    // documents, those still waiting for their duplicate check included.
    void importsThatMeetBringEachEntryOnce_data()
    {
        QTest::addColumn<QString>("meeting");
        QTest::newRow("the same file again while the first waits") << "again";
        QTest::newRow("overlapping files in one Add Files") << "overlapping";
        QTest::newRow("a watched folder's copy of a file being added") << "watched";
    }

    void importsThatMeetBringEachEntryOnce()
    {
        QFETCH(QString, meeting);
        const int records = 300;
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        const int expected = records;
        // The second import starts while the documents of the first are known to the program but
        // not yet to the file. The count of 0 in between proves it, so the duplicates cannot be
        // found by asking the library alone.
        if (meeting == QLatin1String("again")) {
            const QString path = f.writeFile(QStringLiteral("twice.ris"), madeUpRecords(records));
            window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
            // "Finished importing": the list still waits for the check.
            QVERIFY(MainWindowImportFixture::runUntilImportReported(window, true));
            QCOMPARE(documentsInFile(f), 0);
            window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        } else if (meeting == QLatin1String("overlapping")) {
            // The second file has the same 300 titles under other keys and DOIs, and both files go
            // in with one call. Their matching has to work between two imports that are under way
            // together.
            const QByteArray content = madeUpRecords(records);
            const QString first = f.writeFile(QStringLiteral("first.ris"), content);
            const QString second
                    = f.writeFile(QStringLiteral("second.ris"), otherCopiesOf(content));
            window->importUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)},
                               QStringLiteral("test"));
        } else {
            // A list whose last entry holds a paper, added while the watched
            // folder takes a copy of that paper: the copy's content is the
            // entry's file, so the entry takes it, as it would once filed.
            const QString paper = f.writePdf(QStringLiteral("papers/Tidal survey of kelp beds.pdf"));
            const QString copy
                    = f.dir.filePath(QStringLiteral("watched/Tidal survey of kelp beds.pdf"));
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QVERIFY(QFile::copy(paper, copy));
            // The titles are cut out of the RIS records by dropping the six characters of their
            // tag and are written again as BibTeX entries. The counter is raised in the condition,
            // so the 300th entry, "entry299", is the one that gets the link to the paper.
            QByteArray bib;
            const QList<QByteArray> titles = madeUpRecords(records).split('\n');
            int number = 0;
            for (const QByteArray &line : titles) {
                if (!line.startsWith("TI  - "))
                    continue;
                bib += "@article{entry" + QByteArray::number(number) + ",\n  title = {"
                        + line.mid(6) + "},\n  author = {Leeward, Annabel},\n  year = {2019}";
                if (++number == records)
                    bib += ",\n  local-url = {" + QUrl::fromLocalFile(paper).toEncoded() + "}";
                bib += "\n}\n\n";
            }
            const QString list = f.writeFile(QStringLiteral("papers.bib"), bib);
            FolderManagerImport *watched = window->folderManagerImport();
            QVERIFY(watched);
            window->importUrls({QUrl::fromLocalFile(list)}, QStringLiteral("test"));
            QVERIFY(MainWindowImportFixture::runUntilImportReported(window, true));
            // The watcher's slot is called directly instead of waiting for the file system to
            // report the copy, so that the two imports are sure to overlap.
            QVERIFY(QMetaObject::invokeMethod(watched, "fileAdded", Qt::DirectConnection,
                                              Q_ARG(QString, copy)));
        }
        QVERIFY(f.waitForImports(120000));
        f.fixture.close();
        // In each row 300 documents are expected, although 600 records, or 300 entries and a PDF,
        // were offered.
        QCOMPARE(documentsInFile(f), expected);
        QCOMPARE(distinctTitles(f), expected);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM PendingImports"))
                         .toInt(),
                 0);
    }

    // Ctrl+Q while two files of the same records in one Add Files wait for
    // their check: each title is in the library once, and the next start's
    // box counts the second file's documents as the library has them. Its
    // default is the check for the documents filed unchecked; Import Again
    // leaves that offer for the start after, whose default (Enter) runs it.
    void aQuitDuringOverlappingImportsOffersTheCheckFirst()
    {
        const int records = 1000;
        MainWindowImportFixture f;
        // Both files have the same bytes under different names, so each record of the second has
        // its twin in the first.
        const QByteArray content = MainWindowImportFixture::risRecords(
                records, QStringLiteral("Survey %1 of the salt meadows"));
        const QString first = f.writeFile(QStringLiteral("meadows.ris"), content);
        const QString second = f.writeFile(QStringLiteral("meadows again.ris"), content);
        MainWindow *window = f.show();
        QVERIFY(window);
        window->importUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)},
                           QStringLiteral("test"));
        QVERIFY(MainWindowImportFixture::runUntilImportReported(window, true));
        // Closed while both files wait for their check. The first file's documents are filed
        // unchecked, but those of the second must not be, or there would be 2000 documents here.
        f.fixture.close();
        QCOMPARE(documentsInFile(f), records);
        QCOMPARE(distinctTitles(f), records);

        window = f.show();
        QVERIFY(window);
        QPointer<QMessageBox> box = pendingImportsBox(window);
        QVERIFY(box);
        const QString shots = qEnvironmentVariable("CORVANTA_TEST_SCREENSHOTS");
        if (!shots.isEmpty())
            box->grab().save(QDir(shots).filePath(QStringLiteral("pending-imports-overlap.png")));
        // The box writes numbers as the user's locale does, with group separators, so the expected
        // text is formatted in the same way instead of holding bare digits.
        const QLocale locale;
        const QString text = box->text();
        QVERIFY2(text.contains(QStringLiteral("your library holds the titles of all %1 of its "
                                              "documents")
                                       .arg(locale.toString(records))),
                 qPrintable(text));
        // The second file's documents were not filed under its own name, yet their titles are in
        // the library. Telling the user that they are missing would be untrue.
        QVERIFY2(!text.contains(QLatin1String("not in your library")), qPrintable(text));
        QAbstractButton *check = buttonOf(box, QStringLiteral("Check for Duplicates"));
        QAbstractButton *again = buttonOf(box, QStringLiteral("Import Again"));
        QVERIFY(check && again);
        // The default button is a QPushButton, while the helper gives its base class, hence the
        // cast for the comparison.
        QCOMPARE(box->defaultButton(), static_cast<QPushButton *>(check));
        QTest::mouseClick(again, Qt::LeftButton);
        QTRY_VERIFY(!box);
        QVERIFY(f.waitForImports(120000));
        f.fixture.close();
        QCOMPARE(documentsInFile(f), records);
        // Importing again brings nothing new, and the offer to check the documents filed without a
        // check stays in the journal for the next start.
        QVERIFY(f.fixture.library
                        .one(QStringLiteral("SELECT count(*) FROM PendingImports WHERE "
                                            "filedUnchecked > 0"))
                        .toInt()
                > 0);

        window = f.show();
        QVERIFY(window);
        box = pendingImportsBox(window);
        QVERIFY(box);
        // With nothing left to import the box has the check alone to offer, and it is the default,
        // so that the Enter key below runs it.
        QVERIFY(!buttonOf(box, QStringLiteral("Import Again")));
        check = buttonOf(box, QStringLiteral("Check for Duplicates"));
        QVERIFY(check);
        QCOMPARE(box->defaultButton(), static_cast<QPushButton *>(check));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!box);
        // The check runs and, each title being there once, finds nothing.
        const auto toldNone = [window] {
            for (NotificationBar *bar : window->findChildren<NotificationBar *>()) {
                if (bar->currentNotification()
                    && bar->currentNotification()->text().contains(
                            QLatin1String("No duplicates found")))
                    return true;
            }
            return false;
        };
        // The notice is the sign that the check has run to its end, as there is no pair that the
        // finder could show.
        QTRY_VERIFY(toldNone());
        if (!shots.isEmpty())
            window->grab().save(QDir(shots).filePath(QStringLiteral("overlap-checked.png")));
        f.fixture.close();
        QCOMPARE(documentsInFile(f), records);
        // Once the check has been made, the last row is gone from the journal as well.
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM PendingImports"))
                         .toInt(),
                 0);
    }

    // What the box says of an entry, in the counts the library has, with
    // singular and plural forms.
    void theBoxCountsAsTheLibraryHasThem_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("filed");
        QTest::addColumn<int>("unchecked");
        QTest::addColumn<int>("filedUnchecked");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("unsaid");
        // 103 documents filed and 1,897 left out as already held make up the 2,000, so none is
        // missing and the words about missing ones must not appear.
        QTest::newRow("titles held through another import")
                << 2000 << 103 << 1897 << 0 << 1
                << QStringList({"your library holds the titles of all 2,000 of its documents",
                                "1,897 were not added, as your library holds their titles"})
                << QStringList({"not in your library"});
        // 40 - 39 leaves one, which calls for the singular "1 is". The phrase "1 are" is checked
        // for separately, as a wrong form could stand elsewhere in the text.
        QTest::newRow("one of many missing")
                << 40 << 39 << 0 << 0 << 1
                << QStringList({"39 of its 40 documents", "1 is not in your library",
                                "39 were added after their duplicate check"})
                << QStringList({"1 are"});
        // Of three documents two were filed, one of them without its check, so 2 - 1 = 1 was added
        // after it. The third was left out because its title was held. Every number in the
        // sentence is one, which puts all its forms in the singular.
        QTest::newRow("one added, one unchecked")
                << 3 << 2 << 1 << 1 << 1
                << QStringList({"1 was added after its duplicate check",
                                "1 was added without that check",
                                "1 was not added, as your library holds its title"})
                << QStringList({"1 were"});
        // The box names three imports, so the fourth of these entries is the "1 more", with 10 - 4
        // = 6 documents missing.
        QTest::newRow("one more import")
                << 10 << 4 << 0 << 0 << 4
                << QStringList({"1 more import was not finished: 6 of its documents"})
                << QStringList({"1 more imports were"});
    }

    void theBoxCountsAsTheLibraryHasThem()
    {
        QFETCH(int, total);
        QFETCH(int, filed);
        QFETCH(int, unchecked);
        QFETCH(int, filedUnchecked);
        QFETCH(int, entries);
        QFETCH(QStringList, said);
        QFETCH(QStringList, unsaid);
        QList<PendingImportJournal::Entry> list;
        // The entries are alike except for the file name, so the sums for the imports that are not
        // named are easy to follow.
        for (int i = 0; i < entries; ++i) {
            PendingImportJournal::Entry entry;
            entry.source = QStringLiteral("file:///papers/part%1.ris").arg(i);
            entry.total = total;
            entry.filed = filed;
            entry.unchecked = unchecked;
            entry.filedUnchecked = filedUnchecked;
            entry.quit = true;
            list.append(entry);
        }
        // The text is made from the entries alone, which lets its wording be tested without a
        // window or a library.
        const QString text = PendingImportsOffer::messageText(list);
        for (const QString &words : said)
            QVERIFY2(text.contains(words), qPrintable(text));
        for (const QString &words : unsaid)
            QVERIFY2(!text.contains(words), qPrintable(text));
    }

    // Several cut imports of overlapping files, imported again from the
    // next start's box: each entry comes in once, and the journal keeps
    // each row until its new run has entered its own.
    void importAgainOfOverlappingImportsBringsEachEntryOnce()
    {
        const int records = 300;
        MainWindowImportFixture f;
        const QByteArray content = madeUpRecords(records);
        // The first and third files are the same and the second has the same titles under other
        // keys, so there are 900 records for 300 documents.
        const QStringList paths {f.writeFile(QStringLiteral("one.ris"), content),
                                 f.writeFile(QStringLiteral("two.ris"), otherCopiesOf(content)),
                                 f.writeFile(QStringLiteral("three.ris"), content)};
        {
            // The entries say that nothing was filed yet, as no count but the total is set. The
            // block ends the journal object before the window opens its own view of the library.
            PendingImportJournal journal(f.fixture.synced());
            for (const QString &path : paths) {
                PendingImportJournal::Entry entry;
                entry.source = QUrl::fromLocalFile(path).toString();
                entry.format = QStringLiteral("ris");
                entry.total = records;
                QVERIFY(journal.add(entry) != 0);
            }
        }
        MainWindow *window = f.show();
        QVERIFY(window);
        QPointer<QMessageBox> box = pendingImportsBox(window);
        QVERIFY(box);
        QAbstractButton *again = buttonOf(box, QStringLiteral("Import Again"));
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton);
        // The files are being read: until the new runs have entered theirs,
        // which is not before this turn ends, the rows stay.
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM PendingImports"))
                         .toInt(),
                 paths.size());
        QTRY_VERIFY(!box);
        QVERIFY(f.waitForImports(120000));
        f.fixture.close();
        // The three runs meet in one session and still give 300 documents, each title once, and
        // the rows of all three imports are gone at the end.
        QCOMPARE(documentsInFile(f), records);
        QCOMPARE(distinctTitles(f), records);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM PendingImports"))
                         .toInt(),
                 0);
    }

    // Import Again of a file that is gone, or of a row that names no file
    // of this computer: nothing is read, the user is told, and the gone
    // file's offer stays, saying where the file was and how many of its
    // documents the library lacks.
    void importAgainReadsOnlyARegularLocalFile_data()
    {
        // "kept" tells whether the journal's row outlives the answer. A file that is gone may come
        // back, so its offer stays; the other three sources are not regular files of this
        // computer, and their rows are dropped.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("a file that is gone") << "gone" << true << "could not be read again";
        QTest::newRow("a web address") << "web" << false << "no file on this computer";
        QTest::newRow("a device") << "device" << false << "no file on this computer";
        QTest::newRow("a FIFO") << "fifo" << false << "no file on this computer";
    }

    void importAgainReadsOnlyARegularLocalFile()
    {
        QFETCH(QString, source);
        QFETCH(bool, kept);
        QFETCH(QString, told);
        MainWindowImportFixture f;
        QString where;
        QUrl url;
        // "where" is the place as the box has to show it, a path or an address, and "url" is the
        // form in which the journal stores it.
        if (source == QLatin1String("gone")) {
            where = f.dir.filePath(QStringLiteral("moved away.ris"));
            url = QUrl::fromLocalFile(where);
        } else if (source == QLatin1String("web")) {
            url = f.web.url(QStringLiteral("/paper.ris"));
            where = url.toString();
        } else if (source == QLatin1String("device")) {
            where = QStringLiteral("/dev/zero");
            url = QUrl::fromLocalFile(where);
        } else {
            where = f.dir.filePath(QStringLiteral("pipe.ris"));
            // Opening a FIFO for reading waits until something writes to it, and nothing does so
            // here. A read of this source would therefore hang the window, just as a read of
            // /dev/zero would not come to an end.
            QCOMPARE(::mkfifo(QFile::encodeName(where).constData(), 0600), 0);
            url = QUrl::fromLocalFile(where);
        }
        {
            PendingImportJournal journal(f.fixture.synced());
            PendingImportJournal::Entry entry;
            entry.source = url.toString();
            entry.format = QStringLiteral("ris");
            // 40 - 15 gives the 25 missing documents that the box has to name.
            entry.total = 40;
            entry.filed = 15;
            QVERIFY(journal.add(entry) != 0);
        }
        int requests = 0;
        // The server would deliver a proper record if asked. Counting the requests and expecting 0
        // shows that the address was not even tried, which the missing document alone would not
        // prove.
        f.web.setHandler([&requests](const TestHttpServer::Request &) {
            ++requests;
            return TestHttpServer::text(200, MainWindowImportFixture::risRecord("Served"),
                                        "application/x-research-info-systems");
        });
        MainWindow *window = f.show();
        QVERIFY(window);
        QPointer<QMessageBox> box = pendingImportsBox(window);
        QVERIFY(box);
        // The box shows rich text, so the path is compared in its escaped form; it could hold
        // characters with a meaning in HTML.
        QVERIFY2(box->text().contains(QLatin1String("25 are not in your library"))
                         && box->text().contains(where.toHtmlEscaped()),
                 qPrintable(box->text()));
        // An address is said to be out of Import Again's reach before the
        // user chooses.
        QCOMPARE(box->text().contains(QLatin1String("Import Again cannot read it again")),
                 source == QLatin1String("web"));
        QAbstractButton *again = buttonOf(box, QStringLiteral("Import Again"));
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton);
        QTRY_VERIFY(!box);
        auto *bar = window->findChild<NotificationBar *>();
        QVERIFY(bar);
        QTRY_VERIFY(bar->currentNotification());
        QVERIFY2(bar->currentNotification()->text().contains(told),
                 qPrintable(bar->currentNotification()->text()));
        QVERIFY(f.waitForImports());
        QCOMPARE(requests, 0);
        f.fixture.close();
        QCOMPARE(documentsInFile(f), 0);
        QCOMPARE(f.fixture.library.one(QStringLiteral("SELECT count(*) FROM PendingImports"))
                         .toInt(),
                 kept ? 1 : 0);
        // The rest concerns the one source whose offer survives: the window is shown again on the
        // same library, and the box must still say where the file was.
        if (!kept)
            return;
        // The next start offers it again.
        window = f.show();
        QVERIFY(window);
        box = pendingImportsBox(window);
        QVERIFY(box);
        QVERIFY2(box->text().contains(where.toHtmlEscaped()), qPrintable(box->text()));
    }

    // However many imports the journal holds, the box names the first few
    // and counts the rest, and fits on the screen.
    void aJournalOfManyImportsGivesAReadableBox()
    {
        const int rows = 10000;
        MainWindowImportFixture f;
        {
            PendingImportJournal journal(f.fixture.synced());
            // Holds one transaction over the 10,000 additions, which would be slow if each were
            // committed alone. Declared last in the block, it ends before the journal does.
            const DataStore::Transaction transaction(f.fixture.synced());
            for (int i = 0; i < rows; ++i) {
                PendingImportJournal::Entry entry;
                entry.source
                        = QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("part %1.ris").arg(i)))
                                  .toString();
                entry.format = QStringLiteral("ris");
                entry.total = 10;
                entry.filed = 4;
                QVERIFY(journal.add(entry) != 0);
            }
        }
        MainWindow *window = f.show();
        QVERIFY(window);
        QPointer<QMessageBox> box = pendingImportsBox(window);
        QVERIFY(box);
        const QString text = box->text();
        // Files are numbered from 0, so "part 0" to "part 2" are named and "part 3" must not be.
        // Its name is sought with the quotation marks, so that it cannot be found inside a longer
        // one.
        const int named = 3;
        for (int i = 0; i < named; ++i)
            QVERIFY2(text.contains(QStringLiteral("\"part %1.ris\"").arg(i)), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("\"part %1.ris\"").arg(named)));
        const QLocale locale;
        // 10,000 - 3 leaves 9,997 imports, and at 10 - 4 = 6 missing documents each they lack
        // 59,982.
        QVERIFY2(text.contains(QStringLiteral("%1 more imports").arg(locale.toString(rows - named)))
                         && text.contains(QStringLiteral("%1 of their documents")
                                                  .arg(locale.toString(6 * (rows - named)))),
                 qPrintable(text));
        const QString shots = qEnvironmentVariable("CORVANTA_TEST_SCREENSHOTS");
        if (!shots.isEmpty())
            box->grab().save(QDir(shots).filePath(QStringLiteral("pending-imports-many.png")));
        {
            // What the box itself costs, read and laid out again.
            PendingImportsOffer again(window);
            QElapsedTimer made;
            made.start();
            QVERIFY(again.showIfAny());
            again.messageBox()->grab();
            qInfo() << "the box of" << rows << "imports made in" << made.elapsed() << "ms";
            delete again.messageBox();
        }
        // The available area leaves out panels and task bars, so the buttons at the lower edge can
        // be reached.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(box->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 px high").arg(box->height())));
    }

    // Ctrl+Q (or SIGTERM) right after an import cuts its duplicate check
    // short: the next start says so plainly, without a warning, and its
    // numbers add up to the file's.
    void aQuitRightAfterAnImportIsToldPlainly()
    {
        const int records = 2000;
        MainWindowImportFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        const QString path
                = f.writeFile(QStringLiteral("quit.ris"),
                              MainWindowImportFixture::risRecords(
                                      records, QStringLiteral("Survey %1 of the tidal flats")));
        window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("test"));
        // Stops during the check, so that closing has to file the waiting documents unchecked and
        // note their number in the journal.
        QVERIFY(MainWindowImportFixture::runUntilImportReported(window, true));
        f.fixture.close();
        QCOMPARE(documentsInFile(f), records);

        window = f.show();
        QVERIFY(window);
        QPointer<QMessageBox> box = pendingImportsBox(window);
        QVERIFY(box);
        const QString shots = qEnvironmentVariable("CORVANTA_TEST_SCREENSHOTS");
        if (!shots.isEmpty())
            box->grab().save(
                    QDir(shots).filePath(QStringLiteral("pending-imports-after-quit.png")));
        // An ordinary quit is no mishap: the box informs and does not warn, and its title is not
        // the one used for an import that was cut short.
        QCOMPARE(box->icon(), QMessageBox::Information);
        QVERIFY(box->windowTitle() != QLatin1String("Import Cut Short"));
        // Reads one column of the journal's row; a single import was made, so no condition is
        // needed.
        const auto journal = [&f](const char *column) {
            return f.fixture.library
                    .one(QStringLiteral("SELECT %1 FROM PendingImports").arg(QLatin1String(column)))
                    .toInt();
        };
        QCOMPARE(journal("total"), records);
        QCOMPARE(journal("filed"), records);
        // How far the check got before the quit depends on the machine, so the number is taken
        // from the journal and the box is compared with it.
        const int unchecked = journal("filedUnchecked");
        QVERIFY(unchecked > 0);
        const QLocale locale;
        QVERIFY2(box->text().contains(
                         QStringLiteral("all %1 are in your library").arg(locale.toString(records)))
                         && box->text().contains(QStringLiteral("%1 were added without")
                                                         .arg(locale.toString(unchecked))),
                 qPrintable(box->text()));
        // The two parts must add up to the file: with 1,850 unchecked, for example, 150 were added
        // after their check. When the quit came before the first was checked, the sentence about
        // them has to be absent.
        const int added = records - unchecked;
        QCOMPARE(box->text().contains(QStringLiteral("%1 were added after their duplicate check")
                                              .arg(locale.toString(added))),
                 added > 0);
        QVERIFY(!box->text().contains(QLatin1String("not in your library")));
    }

    void newDocumentForm_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("cancelled") << false;
        QTest::newRow("saved") << true;
    }

    void newDocumentForm()
    {
        QFETCH(bool, save);
        MainWindowImportFixture f;
        f.fixture.addFolder(f.fixture.personal(), QStringLiteral("Reading"));
        // Numbers padded to two digits make the order by text the order by number, from "Paper 00"
        // to "Paper 39". The title typed below begins with "Zz" and so comes after all of them.
        for (int i = 0; i < 40; ++i)
            f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Paper %1").arg(i, 2, 10,
                                                                                       QChar('0')));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QTest::qWait(100);

        bool answered = false;
        // Queued before the command is triggered, because trigger() does not return until the
        // modal form has closed. The zero timer fires inside the form's own event loop and waits
        // there for the form to appear.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<DocumentForm *>(QApplication::activeModalWidget()));
            auto *form = qobject_cast<DocumentForm *>(QApplication::activeModalWidget());
            // Shows after the command that the form was really met; without it, a command that
            // opened nothing would look like a cancelled one.
            answered = true;
            auto *title = qobject_cast<QTextEdit *>(
                    form->editor()->fieldEditor(DocumentEnums::TitleField));
            title->setFocus();
            // Whatever the form may have filled in is removed first, so that the title is exactly
            // what is typed.
            title->selectAll();
            QTest::keyClick(title, Qt::Key_Backspace);
            QTest::keyClicks(title, QStringLiteral("Zz typed by hand"));
            QPushButton *button = form->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                                          ->button(save ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Cancel);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            // If the button did not close the form, it is rejected here, as trigger() would
            // otherwise wait for ever.
            if (QApplication::activeModalWidget() == form)
                form->reject();
        });
        window->windowAction(QStringLiteral("actionManualEntry"))->trigger();
        QVERIFY(answered);

        DocumentsView *view = window->documentsView();
        if (!save) {
            // A cancelled form leaves no trace: nothing is selected in the list and the library
            // keeps its 40 documents.
            QVERIFY(view->selectedDocuments().isEmpty());
            f.fixture.close();
            QCOMPARE(documentsInFile(f), 40);
            return;
        }
        QTRY_COMPARE(view->selectedDocuments().size(), 1);
        QCOMPARE(view->selectedDocuments().first()->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Zz typed by hand"));
        // Sorted last of 41 rows, it is scrolled into the list's view.
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        // value(0) gives an invalid index for an empty selection, where first() would fail on the
        // empty list; the check below then reports it.
        const QModelIndex current = list->selectionModel()->selectedIndexes().value(0);
        QVERIFY(current.isValid());
        // For a row outside the visible part visualRect() lies beyond the viewport's rectangle, so
        // the two meet only if the list was scrolled to the new document.
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(current)));
        f.fixture.close();
        QCOMPARE(documentsInFile(f), 41);
    }
};

CORVANTA_TEST_CLASS(MainWindowImportTest)
#include "tst_MainWindowImport.moc"
