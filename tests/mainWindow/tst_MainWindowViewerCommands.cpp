#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/MainWindowImportFixture.h"
#include "ui/ViewerTabsFixture.h"

#include "data/DataCleaner.h"
#include "data/DocumentsModel.h"
#include "data/ImportHistoryManager.h"
#include "data/sync/RecentlyReadService.h"
#include "importExport/ImportExportManager.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "ui/dialogs/ErrorDialog.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/UserGuidePopoverWidget.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "ui/dialogs/PrintDialog.h"
#include "ui/widgets/PopoverWidget.h"
#include "ui/widgets/SearchLineEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// The window's commands on its viewer tabs: where a reading place is kept,
// what needs an open library, Copy, the view mode on return to the library,
// full screen, and the other PDFs of a folder offered after an import.
class MainWindowViewerCommandsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A PDF whose pages each read "Alpha beta gamma" and their number.
    QString writePdf(const QString &name, int pages, const QString &marker = QString())
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(14);
        painter.setFont(font);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(600, 800), QStringLiteral("Alpha beta gamma"));
            painter.drawText(QPointF(600, 4000),
                             QStringLiteral("Page marker %1 %2").arg(page).arg(marker));
        }
        painter.end();
        return path;
    }

    static DocumentFile fileOf(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return DocumentFile(QString::fromLatin1(
                                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                            .toHex()),
                            QUrl::fromLocalFile(path));
    }

    static QString uuidOf(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    static PdfWidgetImpl *currentWidget(MainWindow *window)
    {
        PdfViewer *viewer = window->tabViewController()->currentViewerTab();
        return viewer ? static_cast<PdfWidgetImpl *>(viewer->pdfWidget()) : nullptr;
    }

    static bool activate(MainWindow *window)
    {
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window, TestTime::scaled(5000));
    }

    // The library file as written by a newer program: the window opens a
    // temporary library in its place and says so in a dialog, accepted here.
    static void makeNewerSchema(MainWindowFixture &fixture)
    {
        fixture.library.close();
        const SqliteDatabase::Pointer file = fixture.library.connection();
        DataCleaner().markAsUpToDate(file);
        DataCleaner::setSchemaVersion(file, QStringLiteral("schemaVersion"), 99);
        DataCleaner::setSchemaVersion(file, QStringLiteral("compatibleSchemaVersion"), 99);
    }

    static QAbstractButton *barButton(NotificationBar *bar, const QString &text)
    {
        const QList<QAbstractButton *> buttons = bar->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button->isVisible() && button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Clicks the guide's BibTeX button and hands the file dialog it opens to
    // the answer once it shows.
    static void clickBibTeXAndAnswer(UserGuidePopoverWidget *guide, QTimer *timer,
                                     const std::function<void(QFileDialog *)> &answer)
    {
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            answer(dialog);
        });
        timer->start(20);
        QTest::mouseClick(guide->findChild<QPushButton *>(QStringLiteral("page0AltContentBiTeXButton")),
                          Qt::LeftButton);
    }

private slots:
    void initTestCase() { Document::initClass(); }

    // A tab closed right after a move keeps its place in the library file,
    // and the next run opens the file there.
    void readingPlaceOutlivesTheWindow()
    {
        const QString path = writePdf(QStringLiteral("place.pdf"), 5);
        MainWindowFixture f;
        const Document::Pointer document = f.addDocument(f.personal(), QStringLiteral("Placed"));
        document->setFiles({fileOf(path)});
        const QString uuid = uuidOf(document);
        MainWindow *window = f.show();
        QVERIFY(window);
        window->openViewerTabFromUuid(uuid);
        PdfViewer *viewer = window->tabViewController()->currentViewerTab();
        QVERIFY(viewer);
        PdfWidgetImpl *widget = currentWidget(window);
        widget->setScrollMode(PdfWidget::InstantScroll);
        const QSharedPointer<RecentlyReadService> recent
                = qobject_cast<RemoteDataStore *>(window->dataStore())->recentlyReadService();
        const DocumentFile::Id id(int(viewer->document()->id()), fileOf(path).hash());

        // A move is recorded once the view has been still for a moment.
        widget->goToPage(2);
        QTRY_VERIFY(recent->findByFileId(id) && recent->findByFileId(id).value().position().pageNumber() == 2);
        widget->zoomIn();
        const float zoomed = widget->viewState().zoomFactor().value();
        QTRY_VERIFY(qFuzzyCompare(recent->findByFileId(id).value().zoomFactor().value(), zoomed));
        // Moved on, then closed at once: only the tab's own keeping of its
        // place can save that.
        widget->goToPage(4);
        // Shown on the screen, as the user sees it before closing.
        widget->viewport()->repaint();
        const PdfViewState left = widget->viewState();
        QCOMPARE(left.position().pageNumber(), 4);
        window->tabViewController()->closeViewerTab(1);
        f.close();

        QCOMPARE(f.library.one(QStringLiteral("SELECT page FROM LastReadStates")).toInt(), 4);
        QCOMPARE(f.library.one(QStringLiteral("SELECT zoomFactor FROM LastReadStates")).toFloat(),
                 left.zoomFactor().value());

        window = f.show();
        QVERIFY(window);
        window->openViewerTabFromUuid(uuid);
        QVERIFY(currentWidget(window));
        QTRY_COMPARE(currentWidget(window)->pageNumber(), 4);
    }

    // Without the library file open (a temporary library stands in for it)
    // the viewer records no usage event and printing is not offered.
    void viewerNeedsAnOpenLibraryForEventsAndPrinting_data()
    {
        QTest::addColumn<bool>("temporary");
        QTest::newRow("library open") << false;
        QTest::newRow("temporary library") << true;
    }

    void viewerNeedsAnOpenLibraryForEventsAndPrinting()
    {
        QFETCH(bool, temporary);
        const QString path = writePdf(QStringLiteral("events.pdf"), 3);
        MainWindowFixture f;
        if (temporary)
            makeNewerSchema(f);
        QTimer accept;
        connect(&accept, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<ErrorDialog *>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        accept.start(20);
        MainWindow *window = f.show();
        accept.stop();
        QVERIFY(window);
        QCOMPARE(qobject_cast<RemoteDataStore *>(window->dataStore())->isOpen(), !temporary);
        EventLog *log = window->eventLog();
        QVERIFY(log);
        // The window's own focus and action-tracking events are not the
        // viewer's; only the viewer's events count here.
        const auto viewerEvents = [log] {
            return log->count() - log->eventsOfType(Event::CorvantaFocusIn).size()
                    - log->eventsOfType(Event::CorvantaFocusOut).size()
                    - log->eventsOfType(Event::UserInteraction).size();
        };
        const int before = viewerEvents();

        window->openViewerTab(path);
        PdfWidgetImpl *widget = currentWidget(window);
        QVERIFY(widget);
        widget->setScrollMode(PdfWidget::InstantScroll);
        widget->goToPage(3);
        f.find<MainTabBar>("mainTabBar")->setCurrentIndex(0);
        f.find<MainTabBar>("mainTabBar")->setCurrentIndex(1);
        QTest::qWait(300);
        if (temporary) {
            // Print does nothing: no dialog comes up (one that did is closed).
            int dialogs = 0;
            QTimer close;
            connect(&close, &QTimer::timeout, [&] {
                if (auto *dialog = qobject_cast<PrintDialog *>(QApplication::activeModalWidget())) {
                    ++dialogs;
                    dialog->reject();
                }
            });
            close.start(20);
            f.find<QAction>("actionViewerPrint")->trigger();
            QTest::qWait(100);
            QCOMPARE(dialogs, 0);
            QVERIFY(window->findChildren<PrintDialog *>().isEmpty());
        }
        window->tabViewController()->closeViewerTab(1);
        QCOMPARE(window->tabViewController()->tabCount(), 1);
        if (temporary)
            QCOMPARE(viewerEvents(), before);
        else
            QVERIFY(viewerEvents() > before + 2);
    }

    // Copy takes the text selected in the PDF, else the tab's document as a
    // formatted citation; a focused text field copies its own text.
    void copyTakesTheSelectionOrTheDocument()
    {
        const QString path = writePdf(QStringLiteral("copy.pdf"), 2);
        MainWindowFixture f;
        const Document::Pointer added = f.addDocument(f.personal(), QStringLiteral("Copied"));
        added->setFiles({fileOf(path)});
        const QString uuid = uuidOf(added);
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(activate(window));
        const Document::Pointer document = window->dataStore()->documentFromUuid(uuid);
        window->openViewerTabFromUuid(uuid);
        PdfWidgetImpl *widget = currentWidget(window);
        QVERIFY(widget);
        QTRY_COMPARE(window->propertiesContextMapper()->currentTabIndex(), 1);
        // The mapper hands the tab's document on queued.
        QCoreApplication::processEvents();
        QAction *copy = f.find<QAction>("actionCopy");
        QClipboard *clipboard = QApplication::clipboard();

        const QRect from = ViewerTabsFixture::wordRect(widget, path, QStringLiteral("Alpha"));
        const QRect to = ViewerTabsFixture::wordRect(widget, path, QStringLiteral("beta"));
        QVERIFY(from.isValid() && to.isValid());
        ViewerTabsFixture::drag(widget, QPoint(from.left() + 1, from.center().y()),
                                QPoint(to.right() - 1, to.center().y()));
        QVERIFY(widget->hasTextSelection());
        widget->setFocus();
        clipboard->setText(QStringLiteral("before"));
        copy->trigger();
        QCOMPARE(clipboard->text().simplified(), QStringLiteral("Alpha beta"));

        widget->clearSelectedText();
        QVERIFY(!widget->hasTextSelection());
        clipboard->setText(QStringLiteral("before"));
        copy->trigger();
        QCOMPARE(DocumentsModel::documentListFromMimeData(clipboard->mimeData()),
                 QList<Document::Pointer>({document}));

        auto *line = window->findChild<SearchLineEdit *>();
        QVERIFY(line);
        line->setText(QStringLiteral("typed words"));
        line->selectAll();
        line->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
        clipboard->setText(QStringLiteral("before"));
        copy->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("typed words"));

        // In the library, the documents the details pane shows (the
        // selection) are copied.
        f.find<MainTabBar>("mainTabBar")->setCurrentIndex(0);
        QTRY_COMPARE(window->propertiesContextMapper()->currentTabIndex(), 0);
        window->propertiesContextMapper()->setDocument(0, document);
        // The mapper hands its documents over queued.
        QCoreApplication::processEvents();
        f.find<QWidget>("foldersView")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.find<QWidget>("foldersView"));
        clipboard->setText(QStringLiteral("before"));
        copy->trigger();
        QCOMPARE(DocumentsModel::documentListFromMimeData(clipboard->mimeData()),
                 QList<Document::Pointer>({document}));
    }

    // Back from a viewer tab the library shows the collection's own mode.
    void returningToTheLibraryRestoresItsMode_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<int>("mode");
        QTest::newRow("trash") << "Trash" << int(MainWindow::TrashMode);
        QTest::newRow("all documents") << "All Documents" << int(MainWindow::LibraryMode);
    }

    void returningToTheLibraryRestoresItsMode()
    {
        QFETCH(QString, collection);
        QFETCH(int, mode);
        const QString path = writePdf(QStringLiteral("mode.pdf"), 1);
        MainWindowFixture f;
        f.addDocument(f.personal(), QStringLiteral("Binned"), true);
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.clickCollection(collection));
        QCoreApplication::processEvents();
        window->openViewerTab(path);
        QCOMPARE(window->viewMode(), MainWindow::PdfViewerMode);
        QTest::mouseClick(f.find<MainTabBar>("mainTabBar"), Qt::LeftButton, Qt::NoModifier,
                          f.find<MainTabBar>("mainTabBar")->tabRect(0).center());
        QCOMPARE(f.find<MainTabBar>("mainTabBar")->currentIndex(), 0);
        QCOMPARE(int(window->viewMode()), mode);
    }

    // The viewer's full-screen command and keys switch the window in and out
    // of full screen; on the library tab, or in a full screen the viewer did
    // not make, the command does nothing.
    void fullScreenFollowsTheViewer()
    {
        const QString path = writePdf(QStringLiteral("full.pdf"), 1);
        MainWindowFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        QAction *fullScreen = window->viewerActions().fullScreenAction;

        fullScreen->trigger();
        QVERIFY(!window->isViewerFullScreen());
        QVERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));

        window->openViewerTab(path);
        fullScreen->trigger();
        QVERIFY(window->isViewerFullScreen());
        QVERIFY(window->windowState().testFlag(Qt::WindowFullScreen));
        fullScreen->trigger();
        QVERIFY(!window->isViewerFullScreen());
        QVERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));

        // The viewer's own keys: F11 in, Escape out.
        PdfWidgetImpl *widget = currentWidget(window);
        QTest::keyClick(widget, Qt::Key_F11);
        QVERIFY(window->isViewerFullScreen());
        QTest::keyClick(widget, Qt::Key_Escape);
        QVERIFY(!window->isViewerFullScreen());
        QVERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));

        window->setWindowState(window->windowState() | Qt::WindowFullScreen);
        fullScreen->trigger();
        QVERIFY(window->windowState().testFlag(Qt::WindowFullScreen));
        QVERIFY(!window->isViewerFullScreen());
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    }

    // After a PDF was imported from a folder the second time, the folder's
    // other new PDFs (not those of its sub-folders, not the library's) are
    // offered; closing the notice silences the folder.
    void importedPdfsFolderIsOffered()
    {
        QTemporaryDir folder;
        const QString imported = folder.filePath(QStringLiteral("imported.pdf"));
        QVERIFY(QFile::copy(writePdf(QStringLiteral("one.pdf"), 1, QStringLiteral("one")), imported));
        QVERIFY(QFile::copy(writePdf(QStringLiteral("two.pdf"), 1, QStringLiteral("two")),
                            folder.filePath(QStringLiteral("two.pdf"))));
        QVERIFY(QFile::copy(writePdf(QStringLiteral("three.pdf"), 1, QStringLiteral("three")),
                            folder.filePath(QStringLiteral("three.pdf"))));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("below")));
        QVERIFY(QFile::copy(writePdf(QStringLiteral("four.pdf"), 1, QStringLiteral("four")),
                            folder.filePath(QStringLiteral("below/four.pdf"))));
        MainWindowFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        // The PDF is read by the program's own PDF import.
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromFile(imported, false);
        QVERIFY(job);
        // The job ends on the import thread: its end is counted here, on this
        // thread, as the window takes it (a signal spy would be filled on the
        // import thread while this one reads it).
        QObject receiver;
        int finished = 0;
        connect(job.data(), &WorkerJob::finished, &receiver, [&finished] { ++finished; },
                Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 30000);
        QCOMPARE(job->documents().size(), 1);
        const Document::Pointer document = job->documents().first();
        window->libraryGroup()->addDocuments({document});

        auto *bar = f.find<NotificationBar>("notificationBar");
        const Notification::Pointer before = bar->currentNotification();
        // The first import from a folder is only counted.
        window->suggestImportFolderPdfs(document);
        QTest::qWait(500);
        QCOMPARE(bar->currentNotification(), before);

        window->suggestImportFolderPdfs(document);
        QTRY_VERIFY_WITH_TIMEOUT(bar->currentNotification() != before, 10000);
        QCOMPARE(bar->currentNotification()->text(),
                 QStringLiteral("We found 2 other PDF files in this folder, would you like to "
                                "review them for import?"));
        ImportHistoryManager *history
                = qobject_cast<RemoteDataStore *>(window->dataStore())->importHistoryManager();
        QCOMPARE(history->importsFromFolder(folder.path()), 2);
        QVERIFY(!history->isFolderIgnored(folder.path()));

        QAbstractButton *noThanks = barButton(bar, QStringLiteral("No Thanks"));
        QVERIFY(noThanks);
        QTest::mouseClick(noThanks, Qt::LeftButton);
        QTRY_VERIFY(history->isFolderIgnored(folder.path()));
        const Notification::Pointer after = bar->currentNotification();
        window->suggestImportFolderPdfs(document);
        QTest::qWait(500);
        QCOMPARE(bar->currentNotification(), after);
    }

    // The guide for new users comes up over the window with All Documents
    // selected, records its clicks in the library's event log, and its
    // BibTeX button opens the import dialog on BibTeX files.
    void userGuideShowsOverTheWindow()
    {
        // Made first, so that they outlive the window that uses them.
        ImportExportManager manager;
        ImportExportDialogProvider provider(&manager);
        MainWindowFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        window->setImportExportDialogProvider(&provider);
        auto *folders = f.find<QTreeView>("foldersView");
        QVERIFY(f.clickCollection(QStringLiteral("Trash")));

        window->displayNewOnboardingPopover();
        QPointer<UserGuidePopoverWidget> guide;
        QTRY_VERIFY((guide = window->findChild<UserGuidePopoverWidget *>()) && guide->popover()->isVisible());
        QCOMPARE(guide->findChild<QLabel *>(QStringLiteral("titleText"))->text(),
                 QStringLiteral("Add and Create"));
        QTRY_COMPARE(folders->currentIndex().data().toString().remove(QRegularExpression("<[^>]*>")).trimmed(),
                     QStringLiteral("All Documents"));
        EventLog *log = window->eventLog();
        const int before = log->count();
        QTest::mouseClick(guide->findChild<QPushButton *>(QStringLiteral("nextButton")), Qt::LeftButton);
        QTRY_COMPARE(log->count(), before + 1);
        const Event next = log->fetchEvent(log->count() - 1);
        QCOMPARE(next.get(Event::Location).toString(), QStringLiteral("UserGuidePopover_Page0"));
        QCOMPARE(next.get(Event::Action).toString(), QStringLiteral("nextButton"));
        QTRY_COMPARE(guide->findChild<QLabel *>(QStringLiteral("titleText"))->text(),
                     QStringLiteral("Storage: Local & Cloud"));

        QTest::mouseClick(guide->findChild<QPushButton *>(QStringLiteral("PopoverPage0")), Qt::LeftButton);
        QTRY_COMPARE(guide->currentPage(), 0);
        QTRY_VERIFY(guide->popover()->isVisible());
        QString filter;
        QTimer answer;
        clickBibTeXAndAnswer(guide, &answer, [&](QFileDialog *dialog) {
            filter = dialog->selectedNameFilter();
            dialog->reject();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!filter.isEmpty(), 10000);
        QCOMPARE(filter, manager.importNameFilterByFormat(QStringLiteral("bibtex")));
    }

    // A bibliography chosen from the guide's BibTeX button lands in the
    // collection the user has selected.
    void userGuideImportsIntoTheCurrentCollection()
    {
        MainWindowImportFixture im;
        im.fixture.addFolder(im.fixture.personal(), QStringLiteral("Reading"));
        const QString bib = im.writeFile(QStringLiteral("refs.bib"),
                                         "@article{guided2020,\n  title = {Guided paper},\n"
                                         "  year = {2020}\n}\n");
        MainWindow *window = im.show();
        QVERIFY(window);
        window->displayNewOnboardingPopover();
        QPointer<UserGuidePopoverWidget> guide;
        QTRY_VERIFY((guide = window->findChild<UserGuidePopoverWidget *>()) && guide->popover()->isVisible());
        QVERIFY(im.click(QStringLiteral("Reading")));
        QTRY_COMPARE(im.currentCollectionName(), QStringLiteral("Reading"));
        QVERIFY(guide->popover()->isVisible());

        QTimer answer;
        clickBibTeXAndAnswer(guide, &answer, [&](QFileDialog *dialog) {
            dialog->selectFile(bib);
            static_cast<QDialog *>(dialog)->accept();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!answer.isActive(), 10000);
        QVERIFY(im.waitForImports());
        im.fixture.close();
        QCOMPARE(im.documentsInFolder(QStringLiteral("Reading")), 1);
    }

    void userGuideNeedsItsSetting()
    {
        MainWindowFixture f;
        MainWindow *window = f.show();
        QVERIFY(window);
        Settings::global()->setValue(Settings::Feature_OnboardingPopover, false,
                                     Settings::RunOnlyStorage);
        window->displayNewOnboardingPopover();
        QTest::qWait(300);
        Settings::global()->remove(Settings::Feature_OnboardingPopover);
        QVERIFY(!window->findChild<UserGuidePopoverWidget *>());
    }
};

CORVANTA_TEST_CLASS(MainWindowViewerCommandsTest)
#include "tst_MainWindowViewerCommands.moc"
