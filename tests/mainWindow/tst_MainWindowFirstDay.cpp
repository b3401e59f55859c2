#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/DocumentCommandsFixture.h"
#include "mainWindow/MainWindowImportFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"

#include "data/FiltersModel.h"
#include "data/TemplateFilter.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "services/backup/BackupService.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/lists/FiltersView.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/UserGuidePopoverWidget.h"
#include "ui/dialogs/BackupDialog.h"
#include "ui/onboarding/WelcomeAndCitationPluginDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// What a new user meets in the window on a first day: Find in the library
// and in a PDF, the list and the details pane after changing collection, the
// sidebar's new folder entry, the status line after a first sync, the read
// mark of a document read in the viewer, the backup's confirmation and the
// welcome dialog after signing in again. Over a real library file.
class MainWindowFirstDayTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A PDF of several pages, each with a line of text to find.
    QString writeLongPdf(const QString &name, int pages)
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
            painter.drawText(QPointF(600, 800), QStringLiteral("Soil respiration page %1").arg(page));
        }
        painter.end();
        return path;
    }

    static bool activate(QWidget *window)
    {
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window, TestTime::scaled(5000));
    }

    static PdfWidgetImpl *viewerWidget(MainWindow *window)
    {
        PdfViewer *viewer = window->tabViewController()->currentViewerTab();
        return viewer ? static_cast<PdfWidgetImpl *>(viewer->pdfWidget()) : nullptr;
    }

    static bool searchFieldHasFocus(MainWindow *window)
    {
        QWidget *field = window->mainToolBar()->searchField();
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == field || field->isAncestorOf(focus));
    }

    static Document::Pointer paneDocument(MainWindow *window)
    {
        auto *pane = window->findChild<DetailsNotesPane *>();
        return pane && pane->documentEditor() ? pane->documentEditor()->document()
                                              : Document::Pointer();
    }

    static QString titleOf(const Document::Pointer &document)
    {
        return document ? document->fieldValue<QString>(DocumentEnums::TitleField) : QString();
    }

    static QStringList titlesOf(const QList<Document::Pointer> &documents)
    {
        QStringList titles;
        for (const Document::Pointer &document : documents)
            titles.append(titleOf(document));
        titles.sort();
        return titles;
    }

    // Saves the picture of a widget for a look, when the run asks for it.
    static void savePicture(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("CORVANTA_TEST_PICTURES");
        if (!folder.isEmpty())
            widget->grab().save(QDir(folder).filePath(name));
    }

    static QString statusText(MainWindow *window)
    {
        auto *bar = window->findChild<StatusBar *>(QStringLiteral("statusBar"));
        return bar ? bar->message() : QStringLiteral("no status bar");
    }

    // The window's commands whose key would fire now: enabled, shown, and in
    // a widget of the window. A widget-only key belongs to its widget.
    static QMap<QString, QStringList> liveShortcuts(MainWindow *window)
    {
        QMap<QString, QStringList> bound;
        QSet<QAction *> seen;
        for (QAction *action : window->findChildren<QAction *>()) {
            if (seen.contains(action) || !action->isEnabled() || !action->isVisible()
                || action->associatedWidgets().isEmpty()
                || action->shortcutContext() == Qt::WidgetShortcut)
                continue;
            seen.insert(action);
            for (const QKeySequence &key : action->shortcuts()) {
                if (!key.isEmpty())
                    bound[key.toString()].append(action->objectName().isEmpty()
                                                         ? action->text()
                                                         : action->objectName());
            }
        }
        return bound;
    }

    static QStringList boundTwice(const QMap<QString, QStringList> &bound)
    {
        QStringList twice;
        for (auto it = bound.cbegin(); it != bound.cend(); ++it) {
            if (it.value().size() > 1)
                twice.append(it.key() + QStringLiteral(": ") + it.value().join(QLatin1Char(',')));
        }
        return twice;
    }

    // The texts of the widget that do not fit where they are shown, and the
    // scroll bars it shows.
    static QStringList clippedTexts(QWidget *widget)
    {
        QStringList unfit;
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(widget) || label->text().isEmpty())
                continue;
            const QSize need = label->wordWrap()
                    ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                    : label->sizeHint();
            // What of the label its parents leave in view.
            QWidget *top = label;
            QRect area = label->rect();
            for (QWidget *parent = label->parentWidget(); parent && top != widget;
                 parent = parent->parentWidget()) {
                area = area.translated(top->pos()).intersected(parent->rect());
                top = parent;
            }
            if (label->width() < need.width() || label->height() < need.height()
                || area.width() < label->width() || area.height() < label->height())
                unfit.append(QStringLiteral("%1 (%2x%3 shown %4x%5, needs %6x%7)")
                                     .arg(label->text().left(40))
                                     .arg(label->width())
                                     .arg(label->height())
                                     .arg(area.width())
                                     .arg(area.height())
                                     .arg(need.width())
                                     .arg(need.height()));
        }
        for (QScrollBar *bar : widget->findChildren<QScrollBar *>()) {
            if (bar->isVisibleTo(widget))
                unfit.append(QStringLiteral("scroll bar of %1").arg(
                        bar->parentWidget() ? bar->parentWidget()->objectName() : QString()));
        }
        return unfit;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void init()
    {
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
    }

    void cleanup()
    {
        Settings::global()->remove(Settings::Debug_DisableSyncOnStartup);
        Settings::global()->remove(Settings::Feature_WelcomeAndCitationPluginDialog);
        Settings::global()->remove(Settings::Feature_OnboardingPopover);
    }

    // Ctrl+F goes to the search of what is shown: the search field in the
    // library, the find bar in a PDF, and never full screen. No key is
    // bound to two commands in either view.
    void ctrlFFindsInTheCurrentView()
    {
        const QString path = writeLongPdf(QStringLiteral("find.pdf"), 3);
        DocumentCommandsLibrary library;
        const Document::Pointer document = library.add(library.fixture.personal(), "Findable");
        document->setFiles({documentCommandsFileOf(path)});
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(activate(window));
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QVERIFY2(boundTwice(liveShortcuts(window)).isEmpty(),
                 qPrintable(boundTwice(liveShortcuts(window)).join(QLatin1String("; "))));

        library.table()->setFocus();
        QTest::keyClick(library.table(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(searchFieldHasFocus(window));

        window->openViewerTabFromUuid(library.uuids.value("Findable"));
        PdfWidgetImpl *widget = viewerWidget(window);
        QVERIFY(widget);
        QCoreApplication::processEvents();
        QVERIFY2(boundTwice(liveShortcuts(window)).isEmpty(),
                 qPrintable(boundTwice(liveShortcuts(window)).join(QLatin1String("; "))));
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
        QTest::keyClick(widget, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(widget->searchBar()->contentsVisible());
        QVERIFY(searchFieldHasFocus(window));
        QTest::qWait(100);
        QVERIFY(!window->isViewerFullScreen());
        QVERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));

        // What is typed then is looked for in the PDF.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("respiration"));
        QTRY_COMPARE(widget->searchBar()->matchCount(), 3);
        // F11 still toggles full screen.
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_F11);
        QTRY_VERIFY(window->isViewerFullScreen());
        QTest::keyClick(widget, Qt::Key_F11);
        QTRY_VERIFY(!window->isViewerFullScreen());
    }

    static QAbstractItemView *visibleList(MainWindow *window)
    {
        return MainWindowImportFixture::visibleDocumentList(window);
    }

    // The titles the list shows, sorted; rows without a document (the
    // entry table's headings) are left out.
    static QStringList listedTitles(MainWindow *window)
    {
        QStringList titles;
        DocumentsView *view = window->documentsView();
        for (int row = 0; row < view->rowCount(); ++row) {
            if (const Document::Pointer document = view->documentForRow(row))
                titles.append(titleOf(document));
        }
        titles.sort();
        return titles;
    }

    static int rowOfTitle(MainWindow *window, const QString &title)
    {
        DocumentsView *view = window->documentsView();
        for (int row = 0; row < view->rowCount(); ++row) {
            const Document::Pointer document = view->documentForRow(row);
            if (document && titleOf(document) == title)
                return row;
        }
        return -1;
    }

    // Clicks the row of the title in the visible list, in its widest column.
    static bool clickTitle(MainWindow *window, const QString &title)
    {
        QAbstractItemView *view = visibleList(window);
        const int row = rowOfTitle(window, title);
        if (!view || row < 0)
            return false;
        int column = 0;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (view->visualRect(view->model()->index(row, c)).width()
                > view->visualRect(view->model()->index(row, column)).width())
                column = c;
        }
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(index).center());
        QCoreApplication::processEvents();
        return true;
    }

    // A document picked in a folder stays picked, in the list and in the
    // details pane alike, once All Documents is shown; Delete then trashes
    // the document the pane shows and nothing else.
    void switchingCollectionKeepsListAndPaneTogether_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("entry table") << int(DocumentsView::EntryDocView);
        QTest::newRow("citations") << int(DocumentsView::CitationsView);
    }

    void switchingCollectionKeepsListAndPaneTogether()
    {
        QFETCH(int, mode);
        DocumentCommandsLibrary library;
        Group *personal = library.fixture.personal();
        Folder *reading = library.fixture.addFolder(personal, QStringLiteral("Reading"));
        library.add(personal, QStringLiteral("Alpha"));
        library.add(personal, QStringLiteral("Beta"));
        library.add(personal, QStringLiteral("Gamma"))->addToFolder(reading);
        library.add(personal, QStringLiteral("Delta"))->addToFolder(reading);
        library.add(personal, QStringLiteral("Epsilon"));
        MainWindow *window = library.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::ViewMode(mode));
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(listedTitles(window), (QStringList {"Delta", "Gamma"}));
        // The list on the screen has caught up before the user picks.
        QTest::qWait(100);
        QVERIFY(clickTitle(window, QStringLiteral("Delta")));
        QTRY_COMPARE(titleOf(paneDocument(window)), QStringLiteral("Delta"));

        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(listedTitles(window),
                     (QStringList {"Alpha", "Beta", "Delta", "Epsilon", "Gamma"}));
        // Whatever was queued for the list and the pane has happened.
        QTest::qWait(200);
        const QString shown = titleOf(paneDocument(window));
        QCOMPARE(titlesOf(window->documentsView()->selectedDocuments()),
                 shown.isEmpty() ? QStringList() : QStringList {shown});

        RemovalConfirmation confirmation(QMessageBox::Ok);
        QAbstractItemView *list = visibleList(window);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QCoreApplication::processEvents();
        QTest::qWait(200);
        QStringList left {"Alpha", "Beta", "Delta", "Epsilon", "Gamma"};
        left.removeAll(shown);
        QTRY_COMPARE(listedTitles(window), left);
        QCOMPARE(confirmation.shown, 0);
        library.reopen();
        QCOMPARE(library.fixture.library
                         .one("SELECT group_concat(title, '|') FROM Documents "
                              "WHERE deletionPending IN ('true', 1)")
                         .toString(),
                 shown);
        // The user's pick survived the change of collection.
        QCOMPARE(shown, QStringLiteral("Delta"));
    }

    // With the pane showing nothing of the list's selection (the list lost
    // it), Delete trashes nothing unseen.
    void deleteWithoutSelectionTrashesNothing()
    {
        DocumentCommandsLibrary library;
        Group *personal = library.fixture.personal();
        library.add(personal, QStringLiteral("Alpha"));
        library.add(personal, QStringLiteral("Beta"));
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta"}));
        QTest::qWait(100);
        QCOMPARE(window->documentsView()->selectedDocuments().size(), 0);
        QVERIFY(!paneDocument(window));
        RemovalConfirmation confirmation(QMessageBox::Ok);
        library.pressDelete(library.table(), Qt::NoModifier);
        QTest::qWait(200);
        QCOMPARE(library.listed(), (QStringList {"Alpha", "Beta"}));
        QCOMPARE(confirmation.shown, 0);
    }

    // One click on "Create Folder..." opens its name editor; what is typed
    // then names the new folder.
    void createFolderEntryEditsOnOneClick()
    {
        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("Alpha"));
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(activate(window));
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        auto *tree = library.fixture.find<FiltersView>("foldersView");
        QVERIFY(tree);
        QVERIFY(library.fixture.clickCollection(QStringLiteral("Create Folder...")));
        // The tree's in-place editor has the keyboard.
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget())
                    && tree->isAncestorOf(QApplication::focusWidget()));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Soil papers"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(MainWindowFixture::findCollection(tree->model(), QStringLiteral("Soil papers"))
                            .isValid());
    }

    // The status line counts what a first sync brought into an empty
    // library, without the user touching the list.
    void statusLineFollowsTheFirstSync()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QVERIFY(fixture.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(statusText(window), QStringLiteral("0 documents in collection (0 unread)"));
        for (const char *id : {"w1", "w2", "w3"})
            fixture.service.putDocument(
                    {{"id", id}, {"title", QStringLiteral("Web %1").arg(id)}, {"type", "journal"}});
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        window->synchronize();
        QTRY_VERIFY_WITH_TIMEOUT(window->documentsView()->rowCount() == 3, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        QTRY_COMPARE(statusText(window), QStringLiteral("3 documents in collection (3 unread)"));
    }

    // A PDF read in the viewer becomes read as the viewer's rule says: after
    // the reading time with the page in front, once the view has passed 60 %
    // of the document. The list and the library file say so.
    void documentReadInTheViewerBecomesRead()
    {
        const QString path = writeLongPdf(QStringLiteral("read.pdf"), 6);
        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("Long read"))
                ->setFiles({documentCommandsFileOf(path)});
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(activate(window));
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(statusText(window), QStringLiteral("1 document in collection (1 unread)"));

        window->openViewerTabFromUuid(library.uuids.value("Long read"));
        PdfWidgetImpl *widget = viewerWidget(window);
        QVERIFY(widget);
        widget->setScrollMode(PdfWidget::InstantScroll);
        widget->setMarkAsReadTimeout(200);
        // The page has the keyboard once opened, so the reading time runs.
        QTRY_VERIFY(widget->hasFocus());
        QTest::qWait(400);
        const Document::Pointer document = window->dataStore()->documentFromUuid(
                library.uuids.value("Long read"));
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::ReadField));
        // Read to the end: the scroll bar dragged down by steps.
        QScrollBar *bar = widget->verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(document->fieldValue<bool>(DocumentEnums::ReadField));

        window->tabViewController()->closeViewerTab(1);
        QTRY_COMPARE(statusText(window), QStringLiteral("1 document in collection (0 unread)"));
        library.reopen();
        QCOMPARE(library.fixture.library.one("SELECT read IN ('true', 1) FROM Documents").toInt(), 1);
    }

    // The backup's end says where the file went, in full, and stays until
    // the user has had the time to read it.
    void createBackupConfirmsWhereItWrote()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QTemporaryDir target;
        const QString folder = target.filePath(
                QStringLiteral("a rather long folder name for backups/of the library"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/first day.zip");
        MainWindowModalAnswer answer("QFileDialog", [path](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            edit->clear();
            QTest::keyClicks(edit, path);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QAction *create = nullptr;
        for (QAction *action : window->findChild<QMenu *>(QStringLiteral("helpMenu"))->actions()) {
            if (action->text() == QLatin1String("Create Backup..."))
                create = action;
        }
        QVERIFY(create);
        create->trigger();
        QTRY_COMPARE(window->findChildren<BackupDialog *>().size(), 1);
        BackupDialog *dialog = window->findChildren<BackupDialog *>().first();
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("messageLabel"));
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QLatin1String("Backed up")), 30000);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY2(label->text().contains(QDir::toNativeSeparators(path)), qPrintable(label->text()));
        // All of it can be seen: the label is as wide as its text needs.
        QVERIFY(label->isVisible());
        QVERIFY2(label->width() >= label->sizeHint().width()
                         || (label->wordWrap()
                             && label->height() >= label->heightForWidth(label->width())),
                 qPrintable(QStringLiteral("%1 of %2").arg(label->width()).arg(
                         label->sizeHint().width())));
        QVERIFY(dialog->rect().contains(label->geometry()));
        QCoreApplication::processEvents();
        QVERIFY(label->width() >= label->sizeHint().width()
                || label->height() >= label->heightForWidth(label->width()));
        savePicture(dialog, QStringLiteral("backup-dialog.png"));
        BackupService::instance()->waitForBackupDone();
    }

    // The list's attachment column is headed by a picture of a document,
    // not by a blank box.
    void attachmentColumnHeaderShowsItsPicture()
    {
        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("Alpha"));
        MainWindow *window = library.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QAbstractItemModel *model = library.table()->model();
        int column = -1;
        for (int section = 0; section < model->columnCount(); ++section) {
            if (model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString()
                == QLatin1String("File Attached"))
                column = section;
        }
        QVERIFY(column >= 0);
        const QIcon icon
                = model->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        // Inside its painted outline, a picture has more than one colour.
        QRect painted;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 128)
                    painted |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(painted.width() > 4 && painted.height() > 4);
        QSet<QRgb> inside;
        for (int y = painted.top() + 1; y < painted.bottom(); ++y) {
            for (int x = painted.left() + 1; x < painted.right(); ++x)
                inside.insert(image.pixel(x, y));
        }
        QVERIFY2(inside.size() > 1, "the header picture is a blank box");
        savePicture(library.table()->horizontalHeader(), QStringLiteral("documents-header.png"));
    }

    // Signed in again to a library that already has documents: no welcome
    // that asks for a first document, and no guide to adding one; an empty
    // library still gets both.
    void welcomeOnlyForAnEmptyLibrary_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("welcomed");
        QTest::newRow("library with documents") << 2 << false;
        QTest::newRow("empty library") << 0 << true;
    }

    void welcomeOnlyForAnEmptyLibrary()
    {
        QFETCH(int, documents);
        QFETCH(bool, welcomed);
        Settings::global()->setValue(Settings::Feature_WelcomeAndCitationPluginDialog, true,
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::Feature_OnboardingPopover, true,
                                     Settings::RunOnlyStorage);
        MainWindowFixture fixture;
        for (int i = 0; i < documents; ++i)
            fixture.addDocument(fixture.personal(), QStringLiteral("Paper %1").arg(i));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QStringList unfit;
        MainWindowModalAnswer welcome("WelcomeAndCitationPluginDialog", [&unfit](QWidget *dialog) {
            QCoreApplication::processEvents();
            unfit = clippedTexts(dialog);
            savePicture(dialog, QStringLiteral("welcome-dialog.png"));
            static_cast<QDialog *>(dialog)->reject();
        });
        QVERIFY(QMetaObject::invokeMethod(window, "onboardingCompleted"));
        QTest::qWait(1000);
        QCOMPARE(welcome.seen, welcomed ? 1 : 0);
        QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1String(" | "))));
        QTRY_COMPARE(window->findChildren<UserGuidePopoverWidget *>().isEmpty(), !welcomed);
    }
};

CORVANTA_TEST_CLASS(MainWindowFirstDayTest)
#include "tst_MainWindowFirstDay.moc"
