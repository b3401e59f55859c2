#include "common/QtWarningCapture.h"
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/DocumentCommandsFixture.h"
#include "mainWindow/MainWindowImportFixture.h"

#include "pdfViewer/PdfWidget.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/chrome/SearchField.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/mainWindow/MainWindowViewerActionsController.h"
#include "ui/jobs/JobTracker.h"

#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QMenuBar>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <algorithm>

// Closes whatever a command opens: modal dialogs (a message box by its
// escape button, so nothing is confirmed), pop-ups and new top-level
// windows, and keeps their class names.
class MainWindowOpenedWindows : public QObject
{
public:
    explicit MainWindowOpenedWindows(QWidget *window)
        : m_window(window)
    {
        connect(&m_timer, &QTimer::timeout, this, &MainWindowOpenedWindows::closeOpened);
        m_timer.start(20);
    }

    // What was open before the command: not the command's.
    void rememberOpen()
    {
        m_known.clear();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                m_known.insert(widget);
    }

    void closeOpened()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (modal->isVisible() && modal != m_window) {
                closeOne(modal);
                return;
            }
        }
        if (QWidget *popup = QApplication::activePopupWidget()) {
            closeOne(popup);
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget != m_window && widget->isVisible() && !m_known.contains(widget)
                && !widget->inherits("QTipLabel")) {
                closeOne(widget);
                return;
            }
        }
    }

    QStringList opened;
    // Syncs started: they may end before anyone looks.
    int syncs = 0;
    // A sync runs in stages (the group list, then each library), each
    // reported as started, with a quiet pause between them.
    bool syncing = false;

private:
    void closeOne(QWidget *widget)
    {
        opened.append(QLatin1String(widget->metaObject()->className()));
        m_known.insert(widget);
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (box->escapeButton())
                box->escapeButton()->click();
            else
                box->reject();
        } else if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->reject();
        } else {
            widget->close();
        }
    }

    QWidget *m_window;
    QSet<QWidget *> m_known;
    QTimer m_timer;
};

// Every command of the window's menus and tool bar runs something: each is
// triggered once in a window over a real library (in the list, then in the
// PDF viewer), and must open a window or change what the window, the
// library, the clipboard, the desktop or the web service see. A command
// added later and wired to nothing fails here.
class MainWindowAllActionsTest : public QObject
{
    Q_OBJECT

    struct Sweep
    {
        QStringList triggered;
        QStringList dead;
        QStringList skipped;
        // For each command that acted: the first part of the window's state
        // it changed, to tell a command's effect from work still going on.
        QHash<QString, QString> how;
    };

    // The commands of the menu bar (sub-menus included, each filled as when
    // it opens) and of the window's tool bars, each once.
    static QList<QAction *> commandsOf(MainWindow *window)
    {
        QList<QAction *> commands;
        std::function<void(QMenu *)> walk = [&](QMenu *menu) {
            emit menu->aboutToShow();
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                if (action->menu())
                    walk(action->menu());
                else if (!commands.contains(action))
                    commands.append(action);
            }
        };
        for (QAction *top : window->menuBar()->actions())
            if (top->menu())
                walk(top->menu());
        for (QToolBar *bar :
             window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
            for (QAction *action : bar->actions())
                // Not the search field and spacers the bar holds as widgets.
                if (!action->isSeparator() && !qobject_cast<QWidgetAction *>(action)
                    && qobject_cast<QToolButton *>(bar->widgetForAction(action))
                    && !commands.contains(action))
                    commands.append(action);
        return commands;
    }

    static QString nameOf(QAction *action)
    {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        return action->objectName().isEmpty()
                ? QStringLiteral("\"%1\"").arg(text)
                : QStringLiteral("%1 (\"%2\")").arg(action->objectName(), text);
    }

    // What a command can change, as text. The triggered action's own check
    // mark (and its group's) is left out: Qt flips it without any receiver.
    static QStringList state(MainWindow *window, const MainWindowOpenedWindows &windows,
                             const RecordingDesktopOpener &desktop, const QSet<QAction *> &ownMarks)
    {
        QStringList parts;
        parts << QString::number(window->viewMode())
              << QString::number(window->documentsView()->viewMode())
              << QString::number(window->isFullScreen())
              << QString::number(window->isViewerFullScreen())
              << QString::number(window->tabViewController()->tabCount())
              << QString::number(window->isVisible()) << window->windowTitle()
              << window->statusBar()->currentMessage()
              << QString::number(window->selectedDocumentsOfWindow().size());
        QStringList visible;
        for (QWidget *widget : window->findChildren<QWidget *>())
            if (widget->isVisible() && !widget->inherits("QMenu"))
                visible << QString::number(quintptr(widget), 16);
        parts << visible.join(QLatin1Char(','));
        // A panel made for later showing (a group's creation form in the
        // collection header) counts too.
        parts << QString::number(window->findChildren<QWidget *>().size());
        for (QAction *action : window->findChildren<QAction *>())
            if (action->isCheckable() && !ownMarks.contains(action))
                parts << action->objectName() + QString::number(action->isChecked());
        // The notice each bar shows: a command may give the same text again.
        for (NotificationBar *bar : window->findChildren<NotificationBar *>())
            parts << QString::number(quintptr(bar->currentNotification().data()), 16);
        parts << QString::number(quintptr(QApplication::focusWidget()), 16);
        if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            parts << field->text();
        const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
        parts << (clip ? clip->formats().join(QLatin1Char(',')) + clip->text() : QString());
        if (LibraryGroup *library = window->libraryGroup()) {
            for (const Document::Pointer &document : library->documents())
                parts << document->fieldValue<QString>(DocumentEnums::TitleField)
                                + document->fieldValue<QString>(DocumentEnums::DeletionPendingField)
                                + QString::number(document->files().size());
            parts << QString::number(library->allFolders().size());
        }
        if (QUndoStack *undo = window->findChild<QUndoStack *>())
            parts << QString::number(undo->count()) + QString::number(undo->index());
        // Not the web service's requests: the window makes some of its own
        // accord (style and update checks).
        parts << QString::number(desktop.opened.size()) << QString::number(windows.syncs);
        // Where the PDF and the lists are scrolled to, and the PDF's page.
        for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>())
            if (area->isVisible())
                parts << QString::number(area->verticalScrollBar()->value()) + QLatin1Char('/')
                                + QString::number(area->horizontalScrollBar()->value());
        if (PdfWidget *pdf = window->viewerActionsController()->currentPdfWidget())
            parts << QString::number(pdf->pageNumber()) + QString::number(pdf->zoom())
                            + QString::number(pdf->rotation()) + QString::number(pdf->toolMode());
        return parts;
    }

    // The window's state once nothing changes on its own any more: work an
    // earlier command started (an import, a style load, a late answer)
    // ends before the next command is tried, so that a change seen after a
    // command is that command's. A sync is not over at its first quiet
    // moment: its next stage starts later and would be taken for the next
    // command's doing.
    static QStringList settledState(MainWindow *window, const MainWindowOpenedWindows &windows,
                                    const RecordingDesktopOpener &desktop,
                                    const QSet<QAction *> &ownMarks)
    {
        QStringList last = state(window, windows, desktop, ownMarks);
        QElapsedTimer quiet;
        quiet.start();
        QDeadlineTimer limit(TestTime::scaled(20000));
        while (!limit.hasExpired() && (quiet.elapsed() < 200 || windows.syncing)) {
            QTest::qWait(30);
            const QStringList now = state(window, windows, desktop, ownMarks);
            if (now != last) {
                last = now;
                quiet.restart();
            }
        }
        return last;
    }

    static QString firstChange(const QStringList &before, const QStringList &after)
    {
        for (int i = 0; i < qMax(before.size(), after.size()); ++i)
            if (before.value(i) != after.value(i))
                return QStringLiteral("part %1: \"%2\" -> \"%3\"")
                        .arg(i)
                        .arg(before.value(i).left(60), after.value(i).left(60));
        return QStringLiteral("a window opened");
    }

    // Brings the window back to the place the sweep works in.
    static void returnTo(MainWindow *window, int tab, const Document::Pointer &selected)
    {
        // Closing a dialog gives the activation back to the window on a
        // desktop, but on the offscreen platform to no window at all. In an
        // inactive window setFocus() only notes the widget for later and the
        // focus shown stays empty: a command that moves the focus (Find)
        // would look dead.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        }
        if (window->isViewerFullScreen())
            window->setFullScreen(false);
        if (window->tabViewController()->tabCount() > tab)
            window->tabViewController()->selectTab(tab);
        // The PDF on its middle page, so that every page command can move.
        if (tab > 0) {
            if (PdfWidget *pdf = window->viewerActionsController()->currentPdfWidget())
                pdf->goToPage(2);
        }
        // An empty clipboard: each copy command shows, even of the same text.
        QGuiApplication::clipboard()->clear();
        // A collection selected (a command may have left none).
        auto *collections = window->findChild<QTreeView *>(QStringLiteral("foldersView"));
        if (tab == 0 && collections && collections->selectionModel()
            && collections->selectionModel()->selectedIndexes().isEmpty())
            window->selectAllDocuments();
        // A name editor a collection command opened is given up.
        if (collections) {
            for (QLineEdit *editor : collections->viewport()->findChildren<QLineEdit *>())
                if (editor->isVisible())
                    QTest::keyClick(editor, Qt::Key_Escape);
        }
        // Edit commands act on the focused widget: the list.
        if (tab == 0) {
            for (QAbstractItemView *list : window->findChildren<QAbstractItemView *>())
                if (list->isVisible()
                    && (list->inherits("EntryView") || list->inherits("DocumentsTableView")))
                    list->setFocus();
        }
        if (tab == 0 && window->selectedDocumentsOfWindow().isEmpty() && selected) {
            window->selectAllDocuments();
            window->highlightAndScrollTo({selected});
            // A command may have moved that document to the trash: another
            // one the list still shows will do.
            const QSet<Document::Pointer> listed = window->libraryGroup()
                    ? window->libraryGroup()->documents()
                    : QSet<Document::Pointer>();
            for (const Document::Pointer &other : listed) {
                if (!window->selectedDocumentsOfWindow().isEmpty())
                    break;
                if (!other->fieldValue<bool>(DocumentEnums::DeletionPendingField))
                    window->highlightAndScrollTo({other});
            }
        }
        QCoreApplication::processEvents();
    }

    static Sweep sweep(MainWindow *window, MainWindowOpenedWindows &windows,
                       const RecordingDesktopOpener &desktop, int tab,
                       const Document::Pointer &selected, const QSet<QAction *> &done,
                       const QSet<QString> &leftOut)
    {
        Sweep result;
        // Guarded: a menu filled again when it opens replaces its entries.
        QList<QPointer<QAction>> commands;
        for (QAction *action : commandsOf(window))
            commands.append(action);
        for (const QPointer<QAction> &guarded : qAsConst(commands)) {
            returnTo(window, tab, selected);
            if (QTest::currentTestFailed())
                return result;
            QAction *action = guarded.data();
            if (!action || done.contains(action) || leftOut.contains(action->objectName()))
                continue;
            // One command shown in several places (a shared action's entries
            // keep its name) runs once: a second run may find its panel open.
            if (!action->objectName().isEmpty()
                && std::any_of(result.triggered.cbegin(), result.triggered.cend(),
                               [action](const QString &name) {
                                   return name.startsWith(action->objectName() + QLatin1Char(' '));
                               }))
                continue;
            if (!action->isVisible() || !action->isEnabled()) {
                result.skipped << nameOf(action);
                continue;
            }
            QSet<QAction *> ownMarks {action};
            if (action->actionGroup())
                for (QAction *sibling : action->actionGroup()->actions())
                    ownMarks.insert(sibling);
            windows.rememberOpen();
            const QStringList before = settledState(window, windows, desktop, ownMarks);
            const int openedBefore = windows.opened.size();
            const QString name = nameOf(action);
            // Cut shows on text: a field with its text selected.
            QLineEdit scratch;
            if (action->objectName() == QLatin1String("actionCut")) {
                window->statusBar()->addWidget(&scratch);
                scratch.setText(QStringLiteral("cut me"));
                scratch.selectAll();
                scratch.setFocus();
                QCoreApplication::processEvents();
            }
            // Paste shows with something to paste: a record to import.
            if (action->objectName() == QLatin1String("actionPaste"))
                QGuiApplication::clipboard()->setText(QString::fromUtf8(
                        MainWindowImportFixture::risRecord(QStringLiteral("Pasted paper"))));
            action->trigger();
            // Some commands answer from a worker or after a queued call.
            const bool acted = TestTime::waitFor(
                    [&] {
                        return windows.opened.size() > openedBefore
                                || state(window, windows, desktop, ownMarks) != before;
                    },
                    5000);
            result.triggered << name;
            if (!acted)
                result.dead << name;
            else
                result.how.insert(name, firstChange(before, state(window, windows, desktop, ownMarks)));
        }
        return result;
    }

private slots:
    void init()
    {
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
    }

    void cleanup()
    {
        MainWindowFixture::forgetWindowState();
        QGuiApplication::clipboard()->clear();
    }

    void everyMenuAndToolBarCommandRuns()
    {
        QTemporaryDir files;
        // With the import framework the program gives the window.
        MainWindowImportFixture imports;
        MainWindowFixture &fixture = imports.fixture;
        Folder *folder = fixture.addFolder(fixture.personal(), QStringLiteral("Reading"));
        // Three pages, so that every page command has somewhere to go.
        const QString pdf = files.filePath(QStringLiteral("tides.pdf"));
        {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            for (int page = 1; page <= 3; ++page) {
                if (page > 1)
                    writer.newPage();
                painter.drawText(QPointF(500, 500),
                                 QStringLiteral("Page %1 of the tides").arg(page));
            }
        }
        const Document::Pointer written
                = fixture.addDocument(fixture.personal(), QStringLiteral("Tidal gardens"));
        written->setFiles({documentCommandsFileOf(pdf)});
        written->addToFolder(folder);
        fixture.addDocument(fixture.personal(), QStringLiteral("Salt marsh survey"));

        QtWarningCapture warnings;
        MainWindow *window = imports.show();
        QVERIFY(window);
        RecordingDesktopOpener desktop;
        MainWindowOpenedWindows windows(window);
        connect(qobject_cast<RemoteDataStore *>(window->dataStore()),
                &RemoteDataStore::synchronising, &windows, [&windows](bool running) {
                    if (running)
                        ++windows.syncs;
                    windows.syncing = running;
                });

        // A command wired to nothing, planted in the Tools menu: the check
        // must find it, or it finds nothing.
        auto *planted = new QAction(QStringLiteral("Planted"), window);
        planted->setObjectName(QStringLiteral("plantedDeadAction"));
        window->findChild<QMenu *>(QStringLiteral("menuSettings"))->addAction(planted);

        // Signing out restarts the program and Quit ends it: both have
        // tests of their own; Quit is the last command here.
        // New Group opens the group form over the document area, where the
        // commands swept after it (Find, the details pane) have nothing to
        // act on; the form has tests of its own.
        const QSet<QString> leftOut {QStringLiteral("actionSignOut"), QStringLiteral("actionQuit"),
                                     QStringLiteral("newGroupAction")};

        // The window's own copy of the document, read from the file.
        Document::Pointer paper;
        for (const Document::Pointer &document : window->libraryGroup()->documents())
            if (document->fieldValue<QString>(DocumentEnums::TitleField)
                == written->fieldValue<QString>(DocumentEnums::TitleField))
                paper = document;
        QVERIFY(paper);
        window->selectAllDocuments();
        QVERIFY(window->highlightAndScrollTo({paper}));
        QTRY_VERIFY(!window->selectedDocumentsOfWindow().isEmpty());
        const Sweep library = sweep(window, windows, desktop, 0, paper, {}, leftOut);
        QSet<QAction *> done;
        for (QAction *action : commandsOf(window))
            if (library.triggered.contains(nameOf(action)))
                done.insert(action);

        window->openViewerTab(pdf);
        QTRY_COMPARE(window->viewMode(), MainWindow::PdfViewerMode);
        const int viewerTab = window->tabViewController()->tabCount() - 1;
        const Sweep viewer = sweep(window, windows, desktop, viewerTab, paper, done, leftOut);

        const QStringList dead = library.dead + viewer.dead;
        qInfo("Triggered %d commands; opened: %s",
              int(library.triggered.size() + viewer.triggered.size()),
              qPrintable(windows.opened.join(QLatin1String(", "))));
        qInfo("Hidden or disabled throughout: %s",
              qPrintable((QSet<QString>(viewer.skipped.begin(), viewer.skipped.end())
                          & QSet<QString>(library.skipped.begin(), library.skipped.end()))
                                 .values()
                                 .join(QLatin1String(", "))));
        QVERIFY2(dead == QStringList {nameOf(planted)},
                 qPrintable(QStringLiteral("The planted command changed %1. ")
                                    .arg(library.how.value(nameOf(planted),
                                                           viewer.how.value(nameOf(planted))))
                            + QStringLiteral("Commands that did nothing: ")
                            + dead.join(QLatin1String("; ")) + QStringLiteral(" || triggered: ")
                            + (library.triggered + viewer.triggered).join(QLatin1String("; "))
                            + QStringLiteral(" || skipped: ")
                            + (library.skipped + viewer.skipped).join(QLatin1String("; "))));
        // Find acted by its own effect, the focus in the search field, and
        // not by a late stage of the sync started just before it.
        QAction *find = window->windowAction(QStringLiteral("findAction"));
        auto *searchLine = window->mainToolBar()->searchField()->findChild<QLineEdit *>();
        QVERIFY(find && searchLine);
        const QString findChanged = library.how.value(nameOf(find));
        QVERIFY2(findChanged.contains(QString::number(quintptr(searchLine), 16)),
                 qPrintable(findChanged));
        for (const char *name : {"actionOptions", "actionWatchFolder", "actionImportFile",
                                 "synchronizeAction", "actionViewAsCitations"})
            QVERIFY2(std::any_of(library.triggered.cbegin(), library.triggered.cend(),
                                 [name](const QString &triggered) {
                                     return triggered.startsWith(QLatin1String(name) + ' ');
                                 }),
                     name);

        // No connection of the window failed to be made.
        for (const QString &warning : QtWarningCapture::messages())
            QVERIFY2(!warning.contains(QLatin1String("QObject::connect")), qPrintable(warning));

        // Quit closes the window.
        returnTo(window, 0, paper);
        window->findChild<QAction *>(QStringLiteral("actionQuit"))->trigger();
        QTRY_VERIFY(!window->isVisible());
    }
};

CORVANTA_TEST_CLASS(MainWindowAllActionsTest)
#include "tst_MainWindowAllActions.moc"
