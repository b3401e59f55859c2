#include "common/FileWebService.h"
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"

#include "localData/EventLog.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfLinkTarget.h"
#include "pdfViewer/PdfPrinter.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/mainWindow/MainWindowViewerActionsController.h"
#include "ui/details/NotesWidgetBase.h"
#include "ui/dialogs/PrintDialog.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/details/NoteEditor.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/widgets/SearchLineEdit.h"

#include <QApplication>
#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A printer offering none, so a test can see the dialog without printing.
class ViewerTabsNoPrinter : public PdfPrinter
{
public:
    bool print(const PrintOptions &, QString *) override { return false; }
    QStringList printerNames() const override { return {}; }
};

} // namespace

// The window's viewer tabs over a real library: opening PDFs of documents, of
// paths and of uuids, the tool new tabs start with, and printing.
class MainWindowViewerTabsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A PDF of the pages given, each with a line of text.
    QString writePdf(const QString &name, int pages)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(500, 500), QStringLiteral("%1 page %2").arg(name).arg(page));
        }
        painter.end();
        return path;
    }

    static DocumentFile fileOf(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return DocumentFile(
                QString::fromLatin1(QCryptographicHash::hash(file.readAll(),
                                                             QCryptographicHash::Sha1)
                                            .toHex()),
                QUrl::fromLocalFile(path));
    }

    static QString uuidOf(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    // Dialogs and message boxes the user would see, in or outside the window.
    static int shownDialogs()
    {
        int shown = 0;
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets)
            shown += qobject_cast<QDialog *>(widget) && widget->isVisible() ? 1 : 0;
        return shown;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    // The same file of one document opens once; of two documents twice; a
    // path opens a tab of its own on every call; nothing opens for what
    // cannot be read or found.
    void opensTabsOfDocumentsAndPaths()
    {
        const QString first = writePdf(QStringLiteral("first.pdf"), 2);
        const QString second = writePdf(QStringLiteral("second.pdf"), 3);
        MainWindowFixture f;
        const Document::Pointer one = f.addDocument(f.personal(), QStringLiteral("One"));
        one->setFiles({fileOf(first), fileOf(second)});
        const Document::Pointer other = f.addDocument(f.personal(), QStringLiteral("Other"));
        other->setFiles({fileOf(first)});
        const Document::Pointer empty = f.addDocument(f.personal(), QStringLiteral("Empty"));
        const QString oneUuid = uuidOf(one);
        const QString otherUuid = uuidOf(other);
        const QString emptyUuid = uuidOf(empty);
        MainWindow *window = f.show();
        QVERIFY(window);
        MainWindowTabViewController *tabs = window->tabViewController();
        QCOMPARE(tabs->tabCount(), 1);
        QCOMPARE(tabs->pdfTabCount(), 0);
        QCOMPARE(f.find<MainTabBar>("mainTabBar")->tabText(0), QStringLiteral("My Library"));

        window->openViewerTabFromUuid(oneUuid);
        QCOMPARE(tabs->tabCount(), 2);
        QCOMPARE(f.find<MainTabBar>("mainTabBar")->currentIndex(), 1);
        QCOMPARE(tabs->currentViewerTab()->hash(), fileOf(first).hash());
        QCOMPARE(f.find<MainTabBar>("mainTabBar")->tabText(1), QStringLiteral("One"));
        QCOMPARE(window->viewMode(), MainWindow::PdfViewerMode);

        f.find<MainTabBar>("mainTabBar")->setCurrentIndex(0);
        QCOMPARE(window->viewMode(), MainWindow::LibraryMode);
        // Again, in the other text form of the uuid: the tab is selected.
        window->openViewerTabFromUuid(QString(oneUuid).remove(QLatin1Char('{'))
                                              .remove(QLatin1Char('}')).toUpper());
        QCOMPARE(tabs->tabCount(), 2);
        QCOMPARE(f.find<MainTabBar>("mainTabBar")->currentIndex(), 1);

        const Document::Pointer otherInWindow = window->dataStore()->documentFromUuid(otherUuid);
        QVERIFY(otherInWindow);
        window->openViewerTab(otherInWindow->files().first(), otherInWindow);
        QCOMPARE(tabs->tabCount(), 3);

        window->openViewerTab(second);
        window->openViewerTab(second);
        QCOMPARE(tabs->tabCount(), 5);
        QCOMPARE(tabs->viewerTab(4)->hash(), fileOf(second).hash());
        QVERIFY(!window->dataStore()->documentFromUuid(uuidOf(tabs->viewerTab(4)->document())));

        // Nothing opens for what cannot be read or found, and nothing is said.
        // A folder cannot be read as a file, even by root.
        const QString unreadable = m_dir.filePath(QStringLiteral("folder.pdf"));
        QVERIFY(QDir().mkpath(unreadable));
        const int dialogsBefore = shownDialogs();
        window->openViewerTab(m_dir.filePath(QStringLiteral("missing.pdf")));
        window->openViewerTab(unreadable);
        window->openViewerTab(QString());
        window->openViewerTabFromUuid(QStringLiteral("not a uuid"));
        window->openViewerTabFromUuid(QString());
        window->openViewerTabFromUuid(emptyUuid);
        QTest::qWait(100);
        QCOMPARE(tabs->tabCount(), 5);
        QCOMPARE(f.find<MainTabBar>("mainTabBar")->currentIndex(), 4);
        QCOMPARE(shownDialogs(), dialogsBefore);
    }

    // A new tab starts with the tool the open tabs share.
    void newTabStartsWithTheSharedTool()
    {
        const QString path = writePdf(QStringLiteral("tool.pdf"), 1);
        MainWindowFixture f;
        // Only a library document takes highlights.
        const Document::Pointer one = f.addDocument(f.personal(), QStringLiteral("One"));
        one->setFiles({fileOf(path)});
        const QString uuid = uuidOf(one);
        MainWindow *window = f.show();
        QVERIFY(window);
        window->openViewerTabFromUuid(uuid);
        window->viewerActions().highlightTextAction->trigger();
        QCOMPARE(window->tabViewController()->currentViewerTab()->pdfWidget()->toolMode(),
                 PdfWidget::HighlightTextMode);
        const Document::Pointer again = window->dataStore()->documentFromUuid(uuid);
        QVERIFY(again);
        window->tabViewController()->closeViewerTab(1);
        window->openViewerTab(again->files().first(), again);
        QCOMPARE(window->tabViewController()->tabCount(), 2);
        QCOMPARE(window->tabViewController()->currentViewerTab()->pdfWidget()->toolMode(),
                 PdfWidget::HighlightTextMode);
        QCOMPARE(window->viewerActionsController()->pdfToolMode(), PdfWidget::HighlightTextMode);
    }

    // Annotations of a document's second file open that file's tab.
    void annotationsOpenTheirOwnFile()
    {
        const QString first = writePdf(QStringLiteral("a-first.pdf"), 1);
        const QString second = writePdf(QStringLiteral("a-second.pdf"), 2);
        MainWindowFixture f;
        const Document::Pointer one = f.addDocument(f.personal(), QStringLiteral("One"));
        one->setFiles({fileOf(first), fileOf(second)});
        const QString uuid = uuidOf(one);
        MainWindow *window = f.show();
        QVERIFY(window);
        window->openViewerTabFromUuid(uuid);
        QCOMPARE(window->tabViewController()->currentViewerTab()->hash(), fileOf(first).hash());

        const Annotation::Pointer highlight(
                PdfHighlight::create({PdfRect(1, QRectF(10, 10, 50, 20))}, fileOf(second).hash(),
                                     QString(), QDateTime(), Annotation::Linked, QString(),
                                     QColor())
                        .data());
        QTRY_COMPARE(window->propertiesContextMapper()->currentTabIndex(), 1);
        window->showAnnotationsInViewer({highlight});
        QCOMPARE(window->tabViewController()->tabCount(), 3);
        QCOMPARE(window->tabViewController()->currentViewerTab()->hash(), fileOf(second).hash());

        // An empty list opens nothing and closes the note being edited.
        auto *widget = static_cast<PdfWidgetImpl *>(
                window->tabViewController()->currentViewerTab()->pdfWidget());
        auto *editor = widget->findChild<NoteEditor *>();
        QVERIFY(editor);
        widget->setToolMode(PdfWidget::StickyNoteMode);
        QWidget *viewport = widget->viewport();
        const QPoint onPage = viewport->rect().center();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onPage);
        QTRY_VERIFY(editor->isVisible());
        window->showAnnotationsInViewer({});
        QVERIFY(!editor->isVisible());
        QCOMPARE(window->tabViewController()->tabCount(), 3);
    }

    // A bookmark of a document whose file is only on the server is shown once
    // the download has opened the file.
    void bookmarkWaitsForTheDownload()
    {
        const QString written = writePdf(QStringLiteral("remote.pdf"), 3);
        QFile source(written);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        source.close();
        QFile::remove(written);
        MainWindowFixture f;
        int fileRequests = 0;
        f.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *response) {
            if (!request.path().startsWith("/files/"))
                return false;
            ++fileRequests;
            *response = TestHttpServer::text(200, bytes, "application/pdf");
            // Slow enough that the bookmark is asked for before the file is there.
            response->delayMs = 300;
            return true;
        };
        const Document::Pointer one = f.addDocument(f.personal(), QStringLiteral("Remote"));
        one->setFiles({FetcherTesting::remoteOnly(bytes, QStringLiteral("fi-1"))});
        const QString uuid = uuidOf(one);
        MainWindow *window = f.show();
        QVERIFY(window);
        const Document::Pointer document = window->dataStore()->documentFromUuid(uuid);
        QVERIFY(document);
        window->propertiesContextMapper()->setDocument(0, document);
        QCOMPARE(window->propertiesContextMapper()->currentDocument(), document);

        window->openBookmarkTarget(PdfLinkTarget(PdfLinkTarget::Page, 3, QRectF()));
        QCOMPARE(window->tabViewController()->tabCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window->tabViewController()->tabCount(), 2, 15000);
        PdfViewer *viewer = window->tabViewController()->currentViewerTab();
        QVERIFY(viewer);
        QCOMPARE(viewer->hash(), FetcherTesting::hashOf(bytes));
        QTRY_COMPARE_WITH_TIMEOUT(viewer->pdfWidget()->pageNumber(), 3, 5000);
        QCOMPARE(fileRequests, 1);
        QCOMPARE(window->tabViewController()->tabCount(), 2);
    }

    // In a viewer tab the search field searches the PDF, and Return goes to
    // the next match.
    void searchFieldSearchesTheViewer()
    {
        const QString path = writePdf(QStringLiteral("search.pdf"), 3);
        MainWindowFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        window->openViewerTab(path);
        PdfWidget *widget = window->tabViewController()->currentViewerTab()->pdfWidget();
        widget->setScrollMode(PdfWidget::InstantScroll);
        auto *field = window->findChild<SearchField_qt *>();
        QVERIFY(field);
        auto *line = field->findChild<SearchLineEdit *>();
        QVERIFY(line);
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("page"));
        QTRY_COMPARE(widget->searchString(), QStringLiteral("page"));
        QCOMPARE(widget->pageNumber(), 1);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(widget->pageNumber(), 2);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(widget->pageNumber(), 3);

        // On the library tab the viewer keeps its search.
        f.find<MainTabBar>("mainTabBar")->setCurrentIndex(0);
        line->clear();
        QTest::keyClicks(line, QStringLiteral("other"));
        QTest::qWait(600);
        QCOMPARE(widget->searchString(), QStringLiteral("page"));
    }

    // Print pressed again while the dialog shows opens no second dialog;
    // on the library tab nothing is offered.
    void printOpensOneDialog()
    {
        const QString path = writePdf(QStringLiteral("print.pdf"), 1);
        MainWindowFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        f.find<QAction>("actionViewerPrint")->trigger();
        QVERIFY(window->findChildren<PrintDialog *>().isEmpty());

        window->openViewerTab(path);
        PdfPrinter::setOverwritten(QSharedPointer<PdfPrinter>(new ViewerTabsNoPrinter));
        int dialogsWhileShown = -1;
        QTimer::singleShot(0, window, [&] {
            QTRY_VERIFY(!window->findChildren<PrintDialog *>().isEmpty());
            PrintDialog *dialog = window->findChildren<PrintDialog *>().first();
            QTRY_VERIFY(dialog->isVisible());
            f.find<QAction>("actionViewerPrint")->trigger();
            dialogsWhileShown = window->findChildren<PrintDialog *>().size();
            dialog->reject();
        });
        f.find<QAction>("actionViewerPrint")->trigger();
        PdfPrinter::setOverwritten({});
        QCOMPARE(dialogsWhileShown, 1);
    }

    // The window lets its library go (as before a restore or a sign-out
    // deletes it): the viewer tabs close first, each keeping what was done
    // in it, no pane keeps the store's log or annotation service, and a file
    // opened afterwards scrolls without a library and takes no annotation.
    void lettingTheStoreGoClosesTheViewerTabs()
    {
        const QString path = writePdf(QStringLiteral("leaving.pdf"), 3);
        MainWindowFixture f;
        const Document::Pointer one = f.addDocument(f.personal(), QStringLiteral("One"));
        one->setFiles({fileOf(path)});
        MainWindow *window = f.show();
        QVERIFY(window);
        window->openViewerTabFromUuid(uuidOf(one));
        QPointer<PdfViewer> viewer = window->tabViewController()->currentViewerTab();
        QVERIFY(viewer);
        viewer->pdfWidget()->goToPage(3);
        QVERIFY(viewer->createNote(PdfPoint(3, QPointF(100, 100)), QStringLiteral("kept")));
        auto *pane = f.find<DetailsNotesPane>("detailsNotesPane");
        QVERIFY(pane->eventLog());
        QSignalSpy closed(window->eventLog(), &EventLog::eventAdded);

        window->dataStoreChanged(nullptr);
        QVERIFY(!viewer);
        QCOMPARE(window->tabViewController()->pdfTabCount(), 0);
        QCOMPARE(window->tabViewController()->tabCount(), 1);
        QVERIFY(!pane->eventLog());
        QVERIFY(!pane->notesWidget()->annotationService());
        // The tab's close was recorded while the log was still the store's.
        int closes = 0;
        for (const QList<QVariant> &arguments : qAsConst(closed))
            closes += arguments.first().value<Event>().type() == Event::ClosePdfInternalViewer;
        QCOMPARE(closes, 1);

        window->openViewerTab(path);
        PdfViewer *outside = window->tabViewController()->currentViewerTab();
        QVERIFY(outside);
        QScrollBar *scrollBar = outside->pdfWidget()->verticalScrollBar();
        scrollBar->setValue(scrollBar->maximum());
        QTRY_COMPARE(outside->pdfWidget()->pageNumber(), 3);
        QVERIFY(!outside->canAnnotateDocument());
        f.close();
        QCOMPARE(f.library.one(QStringLiteral("SELECT note FROM FileNotes")).toString(),
                 QStringLiteral("kept"));
    }
};

CORVANTA_TEST_CLASS(MainWindowViewerTabsTest)
#include "tst_MainWindowViewerTabs.moc"
