/*
 * Drives a real main window through Qt's test functions and checks what a user would find
 * afterwards: the exported file, the notices, the order of rows and the pixels of the find bar.
 * Each test fills a library through a fixture first, then shows the window, acts on it by clicks,
 * keys, drops or actions, and polls for the outcome, because much of the work ends after the
 * triggering call has returned. The static helpers hold the steps that need care with timing, such
 * as selecting rows and answering a modal dialog. Tests that count stored documents close the
 * fixture before they query the library file.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "importExport/BibtexWritten.h"
#include "mainWindow/DocumentCommandsFixture.h"
#include "mainWindow/MainWindowImportFixture.h"

#include "data/DocumentsModel.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/StatusBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/lists/DocumentsView.h"
#include "ui/notifications/NotificationBar.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

// A library worked through the window on a third day: export, merge,
// imports of files that hold nothing to import, and a large import.
class MainWindowThirdDayTest : public QObject
{
    Q_OBJECT

    static Document::Pointer addPaper(MainWindowImportFixture &f, const QString &title,
                                      const QList<QStringList> &authors, int year,
                                      const QString &key = QString())
    {
        const Document::Pointer document = f.fixture.addDocument(f.fixture.personal(), title);
        document->setType(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        document->setFieldValue(DocumentEnums::YearField, year);
        // Without a key the field is left unset instead of being given an empty string, so the
        // export has to come up with a key itself.
        if (!key.isEmpty())
            document->setFieldValue(DocumentEnums::CitationKeyField, key);
        return document;
    }

    // Picks every row of the list, by a click on the first and Ctrl+A.
    static bool selectAll(MainWindow *window)
    {
        // Needs a shown window with a collection already clicked. The rows may arrive after that
        // click, so the list is polled until it has one; an empty list ends in false.
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        if (!list || !TestTime::waitFor([list] { return list->model()->rowCount() > 0; }))
            return false;
        // The click puts the current row and the focus in the list before the shortcut is sent to
        // it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(0, 1)).center());
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        // Success is judged by what the documents view reports, not by the list's own selection,
        // so callers can trigger a command on the selection right away.
        return TestTime::waitFor([window, list] {
            return window->documentsView()->selectedDocuments().size()
                    == list->model()->rowCount();
        });
    }

    // File > Export with the file dialog answered: the path typed, the
    // filter of its kind chosen.
    static bool exportSelection(MainWindow *window, const QString &target)
    {
        // True means that a file dialog came up and was answered, not that the file was written;
        // the caller waits for the file itself.
        bool chosen = false;
        QTimer answer;
        // The export action does not return while its modal dialog is open, so the answer has to
        // come from a timer that ticks inside the dialog's event loop. The lambda holds references
        // to locals, which is sound because the timer is a local too and stops with this call.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Ticks before the dialog is up are passed over, and once it has been answered later
            // ticks must not type into it again while it closes.
            if (!dialog || chosen)
                return;
            chosen = true;
            // For "library.bib" this gives "*.bib", which is looked up inside each filter's text.
            // The loop does not stop at a match, so with several matching filters the last one
            // stays selected.
            const QString suffix = QStringLiteral("*.") + QFileInfo(target).suffix();
            for (const QString &filter : dialog->nameFilters()) {
                if (filter.contains(suffix))
                    dialog->selectNameFilter(filter);
            }
            // The object name is that of the line edit inside Qt's own file dialog; a native
            // system dialog has no such child, so the tests depend on the Qt one being used.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(target);
            // QFileDialog declares accept() protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Started before the action is triggered: nothing after the trigger runs until the dialog
        // has closed.
        answer.start(50);
        window->windowAction(QStringLiteral("actionExport"))->trigger();
        return chosen;
    }

    static QString readAll(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads like an empty one, so the caller notices it by the
        // number of entries it finds.
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    // The titles of the list's rows, top to bottom.
    static QStringList shownTitles(DocumentsView *view)
    {
        QStringList titles;
        for (int row = 0; row < view->rowCount(); ++row)
            titles.append(
                    view->documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField));
        return titles;
    }

    static int documentsInFile(MainWindowImportFixture &f)
    {
        // Reads the library file, not the window's models, so the caller closes the fixture first.
        return f.fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents")).toInt();
    }

private slots:
    void initTestCase() { Document::initClass(); }

    // Every entry of an exported BibTeX file has a key of its own: papers
    // that name no author, and papers that share a stored key, too.
    void exportedBibtexEntriesHaveUniqueKeys()
    {
        MainWindowImportFixture f;
        addPaper(f, QStringLiteral("Scanned report"), {}, 2020);
        addPaper(f, QStringLiteral("Another scan"), {}, 2020);
        addPaper(f, QStringLiteral("Undated scan"), {}, 0);
        // The stored key carries another year than the paper. A kept "Shared2001" can therefore
        // not be confused with a key formed from author and year, as "Sand2011" is for the last
        // paper.
        addPaper(f, QStringLiteral("Reef survey"), {{"Ann", "Stone"}}, 2004, "Shared2001");
        addPaper(f, QStringLiteral("Reef survey again"), {{"Ann", "Stone"}}, 2004, "Shared2001");
        addPaper(f, QStringLiteral("Dunes"), {{"Bo", "Sand"}}, 2011);
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QVERIFY(selectAll(window));

        const QString target = f.dir.filePath(QStringLiteral("library.bib"));
        QVERIFY(exportSelection(window, target));
        QVERIFY(f.waitForImports());
        QTRY_VERIFY(QFileInfo(target).size() > 0);

        const QList<BibtexWrittenEntry> entries = bibtexWrittenEntries(readAll(target));
        QCOMPARE(entries.size(), 6);
        QMap<QString, QString> keyOfTitle;
        // Braces are removed because BibTeX titles may be wrapped in them: "{Dunes}" and "{D}unes"
        // both become "Dunes". The map is keyed by title, so the papers' titles must stay
        // distinct, or one entry would replace another and the count below would drop.
        for (const BibtexWrittenEntry &entry : entries)
            keyOfTitle.insert(QString(entry.fields.value(QStringLiteral("title")))
                                      .remove(QRegularExpression(QStringLiteral("[{}]"))),
                              entry.key);
        const QStringList keys = keyOfTitle.values();
        // Had both reef papers kept "Shared2001", the set would hold 5 keys instead of 6.
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 6);
        // One empty key would still count as unique, so it is ruled out separately.
        QVERIFY(!keys.contains(QString()));
        // The key rule where it gives a key; the stored key where the file
        // does not have it yet.
        QCOMPARE(keyOfTitle.value(QStringLiteral("Dunes")), QStringLiteral("Sand2011"));
        // Either paper may come first in the file, so the test accepts the stored key on either;
        // the uniqueness check above already excludes both having it.
        QVERIFY(keyOfTitle.value(QStringLiteral("Reef survey")) == QLatin1String("Shared2001")
                || keyOfTitle.value(QStringLiteral("Reef survey again"))
                        == QLatin1String("Shared2001"));
        // With no author and year 0 the key is the bare word, without a number. The two scans of
        // 2020 are held to uniqueness only.
        QCOMPARE(keyOfTitle.value(QStringLiteral("Undated scan")), QStringLiteral("Unknown"));
    }

    // Files dropped on the list that hold nothing to import: a web page
    // saved under a PDF's name and an empty BibTeX file. The import ends
    // with a notice naming each, and only the good file's record is added.
    void importOfFilesWithNothingToImportSaysSo()
    {
        MainWindowImportFixture f;
        // The name says PDF and the content is HTML, so the file can be turned down only by
        // looking at its content.
        const QString page = f.writeFile(
                QStringLiteral("paper.pdf"),
                "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>"
                "<body><p>Please sign in to download this article.</p></body></html>\n");
        const QString empty = f.writeFile(QStringLiteral("empty.bib"), QByteArray());
        const QString good = f.writeFile(QStringLiteral("good.ris"),
                                         MainWindowImportFixture::risRecord("Kelp forests"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);
        auto *statusBar = f.fixture.find<StatusBar>("statusBar");

        QMimeData data;
        // All three go in a single drop, which shows that the bad files do not keep the good one
        // from being imported.
        data.setUrls({QUrl::fromLocalFile(page), QUrl::fromLocalFile(empty),
                      QUrl::fromLocalFile(good)});
        MainWindowImportFixture::dropOn(list, &data);
        QVERIFY(f.waitForImports());

        auto *bar = f.fixture.find<NotificationBar>("notificationBar");
        QVERIFY(bar);
        QTRY_VERIFY(bar->currentNotification());
        const QString notice = bar->currentNotification()->text();
        QVERIFY2(notice.contains(QLatin1String("\"paper.pdf\" was not imported: it is not a PDF "
                                               "file.")),
                 qPrintable(notice));
        // Only the start of the sentence is compared, which leaves the wording of the reason for
        // an empty file open.
        QVERIFY2(notice.contains(QLatin1String("\"empty.bib\" was not imported")),
                 qPrintable(notice));
        QVERIFY(!notice.contains(QLatin1String("good.ris")));
        QTRY_COMPARE(statusBar->message(), QStringLiteral("1 document successfully imported"));
        // The variable holds a directory for screenshots; when it is not set, nothing is saved and
        // the checks are the same.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + "/import-nothing-notice.png");
        f.fixture.close();
        QCOMPARE(documentsInFile(f), 1);
    }

    void sortArrowMatchesTheRowsAfterTheCitationsView_data()
    {
        QTest::addColumn<bool>("classicTable");
        QTest::newRow("entry table") << false;
        QTest::newRow("classic table") << true;
    }

    // Table, Library as Citations, and back, through the View menu: the
    // table's sort arrow names the order its rows are in.
    void sortArrowMatchesTheRowsAfterTheCitationsView()
    {
        QFETCH(bool, classicTable);
        // The classic table is offered behind its switch only.
        Settings::global()->setValue(Settings::Feature_NewDocumentView, classicTable);
        // A failed check returns from the function at once, and the guard resets the switch on
        // that path too. Being declared before the library, it runs after the library has been
        // destroyed.
        const auto restore = qScopeGuard(
                [] { Settings::global()->setValue(Settings::Feature_NewDocumentView, false); });
        DocumentCommandsLibrary library;
        const QDateTime added(QDate(2024, 3, 1), QTime(9, 0));
        // Added in title order; authors in another order.
        const QList<QPair<QString, QString>> papers {
                {"Alpha", "Zeller"}, {"Beta", "Abbott"}, {"Gamma", "Moreau"}};
        // The data keeps the possible orders apart. By author the titles run Beta, Gamma, Alpha
        // (Abbott, Moreau, Zeller); by date added, Alpha, Beta, Gamma, one day apart from 1 March.
        // With their reverses these are four different lists, so rows in the wrong order cannot
        // match the arrow by chance. New papers should preserve that.
        for (int i = 0; i < papers.size(); ++i) {
            const Document::Pointer document
                    = library.add(library.fixture.personal(), papers.at(i).first);
            document->setType(DocumentEnums::JournalArticle);
            document->setFieldValue(DocumentEnums::AuthorsField,
                                    QVariant::fromValue(QList<QStringList> {
                                            {QStringLiteral("Ann"), papers.at(i).second}}));
            document->setFieldValue(DocumentEnums::AddedField, added.addDays(i));
        }
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        const QString tableAction = classicTable ? QStringLiteral("actionViewAsTable")
                                                 : QStringLiteral("actionViewAsEntries");
        const DocumentsView::ViewMode tableMode
                = classicTable ? DocumentsView::TableView : DocumentsView::EntryDocView;
        DocumentsView *view = window->documentsView();
        const auto shown = [view] { return shownTitles(view); };
        // The titles in the order the arrow names (by author or by date
        // added).
        const auto arrowOrder = [&]() -> QStringList {
            const auto *table = qobject_cast<QTableView *>(view->tableView());
            // This and the unknown column below return a single text that cannot equal the three
            // titles, so the comparison fails.
            if (!table)
                return {QStringLiteral("no table")};
            const QHeaderView *header = table->horizontalHeader();
            // The column is identified by its header text, so the check does not depend on section
            // numbers being alike in the two tables.
            const QString name
                    = table->model()
                              ->headerData(header->sortIndicatorSection(), Qt::Horizontal)
                              .toString();
            // Pairs of sort key and title. For the date, the paper's index serves as key; it is
            // compared as text, which agrees with number order only up to ten papers, since "10"
            // sorts before "2".
            QList<QPair<QString, QString>> keyed;
            for (int i = 0; i < papers.size(); ++i) {
                if (name == QLatin1String("Authors"))
                    keyed.append({papers.at(i).second, papers.at(i).first});
                else if (name == QLatin1String("Added"))
                    keyed.append({QString::number(i), papers.at(i).first});
                else
                    return {QStringLiteral("arrow on \"%1\"").arg(name)};
            }
            std::sort(keyed.begin(), keyed.end());
            // An arrow pointing down on Authors gives Zeller, Moreau, Abbott, hence Alpha, Gamma,
            // Beta.
            if (header->sortIndicatorOrder() == Qt::DescendingOrder)
                std::reverse(keyed.begin(), keyed.end());
            QStringList titles;
            for (const auto &entry : keyed)
                titles.append(entry.second);
            return titles;
        };

        // Declared ahead of the lambda that captures it by reference; it stays empty in messages
        // until the first table check has passed.
        QStringList before;
        // What the arrow and the rows say, for a failure's message.
        const auto state = [&] {
            const auto *table = qobject_cast<QTableView *>(view->tableView());
            const QHeaderView *header = table ? table->horizontalHeader() : nullptr;
            return QStringLiteral("rows %1, arrow on section %2 (%3, %4), before %5")
                    .arg(shown().join(QLatin1Char(',')))
                    .arg(header ? header->sortIndicatorSection() : -2)
                    .arg(header ? table->model()
                                          ->headerData(header->sortIndicatorSection(),
                                                       Qt::Horizontal)
                                          .toString()
                                : QString())
                    .arg(header && header->sortIndicatorOrder() == Qt::DescendingOrder
                                 ? QStringLiteral("descending")
                                 : QStringLiteral("ascending"))
                    .arg(before.join(QLatin1Char(',')));
        };
        window->windowAction(tableAction)->trigger();
        QTRY_COMPARE(view->viewMode(), tableMode);
        QTRY_COMPARE(view->rowCount(), 3);
        QTRY_VERIFY2(shown() == arrowOrder(), qPrintable(state()));
        before = shown();

        window->windowAction(QStringLiteral("actionViewAsCitations"))->trigger();
        QTRY_COMPARE(view->viewMode(), DocumentsView::CitationsView);
        // The citations list by author.
        QTRY_COMPARE(shown(), (QStringList {"Beta", "Gamma", "Alpha"}));

        window->windowAction(tableAction)->trigger();
        QTRY_COMPARE(view->viewMode(), tableMode);
        QTRY_VERIFY(view->tableView()->isVisible());
        QCoreApplication::processEvents();
        // Checked once, without polling: the table is visible and pending events have run, so rows
        // and arrow have to agree by now.
        QVERIFY2(shown() == arrowOrder(), qPrintable(state()));
        // Arrow and rows could also agree on a new order, so the order from before the citations
        // view is required as well.
        QVERIFY2(shown() == before, qPrintable(state()));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/table-after-citations-%1.png")
                                          .arg(classicTable ? "classic" : "entries"));
    }

    // A search in the viewer through the tool bar's field: the find bar
    // covers the page under it, and back in the library the field shows
    // the search whose results the list shows.
    void viewerSearchKeepsTheLibrarySearchShown()
    {
        // Declared before the library so that it is destroyed after it, and the PDF exists for as
        // long as the window may use it.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("dense.pdf"));
        {
            // The inner scope ends the painter and then the writer, which completes the PDF before
            // it is attached to a document below.
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            QFont font = painter.font();
            font.setPointSize(12);
            painter.setFont(font);
            // Gives 59 lines, from 100 to 12860, with no new page started, so text covers the page
            // from top to bottom.
            for (int y = 100; y < 13000; y += 220)
                painter.drawText(QPointF(100, y),
                                 QStringLiteral("beta Running text that fills the width of the "
                                                "page, line after line, beta beta beta"));
        }
        DocumentCommandsLibrary library;
        // "Beta" is also the word searched for in the viewer later. Should that search reach the
        // library, the list would change from Alpha to Beta.
        for (const char *title : {"Alpha", "Beta", "Gamma"})
            library.add(library.fixture.personal(), QLatin1String(title));
        library.fixture.synced()
                ->documentFromUuid(library.uuids.value("Alpha"))
                ->setFiles({documentCommandsFileOf(pdf)});
        MainWindow *window = library.show();
        QVERIFY(window);
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta", "Gamma"}));
        auto *field = window->mainToolBar()->searchField()->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("Alpha"));
        QTRY_COMPARE(library.listed(), QStringList {"Alpha"});

        window->openViewerTabFromUuid(library.uuids.value("Alpha"));
        PdfViewer *viewer = window->tabViewController()->currentViewerTab();
        QVERIFY(viewer);
        auto *widget = static_cast<PdfWidgetImpl *>(viewer->pdfWidget());
        QTRY_COMPARE(widget->pageCount(), 1);
        // Library and viewer share this one field, so typing waits until the window is in viewer
        // mode.
        QTRY_COMPARE(window->viewMode(), MainWindow::PdfViewerMode);
        QTest::mouseClick(field, Qt::LeftButton);
        // The typed word has to replace the library search still in the field, not be added to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("beta"));
        QTRY_VERIFY(widget->searchBar()->contentsVisible());
        QTRY_VERIFY(widget->searchBar()->matchCount() > 0);

        // The page's text runs under the bar: the bar's empty stretch left
        // of its label shows one colour.
        widget->verticalScrollBar()->setValue(widget->verticalScrollBar()->maximum() / 2);
        // Lets the scroll to the middle of the page take effect, so that lines of text lie where
        // the bar is.
        QCoreApplication::processEvents();
        FindPreviousNextWidget *bar = widget->searchBar();
        // Slid fully down.
        QTRY_VERIFY(bar->height() > 10 && bar->height() == bar->centralWidget()->height());
        const QImage shown = window->grab().toImage();
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            shown.save(qEnvironmentVariable("CORVANTA_TEST_PICTURES") + "/viewer-find-bar.png");
        const QLabel *label = bar->findChild<QLabel *>();
        QVERIFY(label);
        const QPoint origin = bar->mapTo(window, QPoint(0, 0));
        // Ends 5 short of the label, so that its text is not sampled.
        const int right = label->mapTo(bar, QPoint(0, 0)).x() - 5;
        // Ensures a strip of at least 91 columns (10 to 100), wide enough for page text to show up
        // in it.
        QVERIFY(right > 100);
        // The grabbed image is in device pixels and widget positions are not: at a ratio of 2,
        // position 10 is pixel 20.
        const qreal ratio = shown.devicePixelRatio();
        QSet<QRgb> colours;
        // The top and bottom three rows are left out, so a border line there does not count as a
        // second colour.
        for (int y = 3; y < bar->height() - 3; ++y) {
            for (int x = 10; x < right; ++x)
                colours.insert(shown.pixel(int((origin.x() + x) * ratio),
                                           int((origin.y() + y) * ratio)));
        }
        // Page text showing through would add colours; the message gives how many were found.
        QVERIFY2(colours.size() == 1, qPrintable(QString::number(colours.size())));

        auto *tabBar = library.fixture.find<MainTabBar>("mainTabBar");
        QTest::mouseClick(tabBar, Qt::LeftButton, Qt::NoModifier, tabBar->tabRect(0).center());
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);
        // The field last held "beta", so reading "Alpha" shows that the library's search was put
        // back, and the list must still hold that search's result.
        QTRY_COMPARE(field->text(), QStringLiteral("Alpha"));
        QCOMPARE(library.listed(), QStringList {"Alpha"});
    }
};

CORVANTA_TEST_CLASS(MainWindowThirdDayTest)
#include "tst_MainWindowThirdDay.moc"
