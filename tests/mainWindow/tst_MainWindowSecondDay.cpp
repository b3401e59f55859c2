/*
 * Drives a complete main window with simulated clicks, key presses and triggered actions, then
 * checks what the list, details pane, status line, PDF viewer and dialogs show. Each test builds
 * its own library or window fixture and prepares documents, files or server replies before the
 * window is shown. Effects that arrive through the event loop are awaited with the QTRY macros,
 * while plain checks cover what must already hold. Objects that answer dialogs have to exist
 * before the step that opens the dialog. Feature flags and the citation style live in shared
 * instances that outlast a test, so scope guards undo those changes even when a check returns
 * early.
 */
#include "common/TestRegistry.h"
#include "mainWindow/DocumentCommandsFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"
#include "ui/ViewerTabsFixture.h"

#include "common/TestTime.h"
#include "data/AnnotationService.h"
#include "citationFormat/CitationsDocumentsModel.h"
#include "citationFormat/CslStyles.h"
#include "data/DocumentsModel.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/chrome/UserGuidePopoverWidget.h"
#include "ui/jobs/CancelButton.h"
#include "ui/jobs/JobTracker.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/widgets/SearchLineEdit.h"

#include "entryView/EntryView.h"
#include "data/RemoteDataStore.h"
#include "ui/chrome/StatusBar.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/webViews/MyPublicationsContainerDialog.h"
#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/webViews/MyPublicationsInfoDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

#include <algorithm>

// A personal library of three papers, worked through the window as a user
// does on an ordinary day: the sidebar, the list's two views and their
// commands.
struct SecondDayLibrary : DocumentCommandsLibrary
{
    // The titles double as the keys by which the helpers and tests look papers up, so they must
    // stay distinct. They are added in alphabetical order, which is also the order the tests
    // expect in the list.
    SecondDayLibrary()
    {
        for (const char *title : {"Alpha", "Beta", "Gamma"})
            add(fixture.personal(), QLatin1String(title));
    }

    // Asks the window's own data store, so a test sees the state the window works on rather than
    // the synced() documents it prepared. Needs a shown window.
    Document::Pointer live(const QString &title)
    {
        return fixture.window->dataStore()->documentFromUuid(uuids.value(title));
    }

    // The pane, its editor and the document may each be absent for a while. Any gap gives an empty
    // string, so a QTRY_COMPARE can keep polling while the pane fills.
    QString paneTitle()
    {
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        const Document::Pointer shown = pane && pane->documentEditor()
                ? pane->documentEditor()->document()
                : Document::Pointer();
        return shown ? shown->fieldValue<QString>(DocumentEnums::TitleField) : QString();
    }

    // Looks the bar up at every call, so a polling check reads the present message. The bar must
    // exist, as the result is used at once.
    QString statusText() { return fixture.find<StatusBar>("statusBar")->message(); }

    // Several actions in the window may carry the same object name. The one wanted is attached to
    // a widget such as a menu or tool bar, where a user can reach it. Gives null when no action
    // qualifies.
    QAction *windowAction(const char *name)
    {
        for (QAction *action : fixture.window->findChildren<QAction *>(QLatin1String(name))) {
            if (!action->associatedWidgets().isEmpty())
                return action;
        }
        return nullptr;
    }

    // Clicks the row of the title in the entry table.
    bool selectInEntries(const QString &title)
    {
        auto *entries = fixture.window->findChild<EntryView *>();
        const int row = rowOf(title);
        // Refusing here makes the caller's QVERIFY fail at the cause: no entry view, a hidden one,
        // or a title that is not listed (a row below 0).
        if (!entries || !entries->isVisible() || row < 0)
            return false;
        // The row from rowOf is used as a row of this view's own model, so the two have to agree
        // on the order of the documents.
        const QModelIndex index = entries->model()->index(row, 1);
        // visualRect is in viewport coordinates, so the click must go to the viewport and not to
        // the view around it.
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, Qt::NoModifier,
                          entries->visualRect(index).center());
        QCoreApplication::processEvents();
        return true;
    }

    // Does nothing unless the environment variable names a folder. The folder must already exist,
    // since saving does not create it, and a failed save is ignored so that a picture cannot
    // decide a test's result.
    static void savePicture(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("CORVANTA_TEST_PICTURES");
        if (!folder.isEmpty())
            widget->grab().save(QDir(folder).filePath(name));
    }
};

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. The class has no data members, so no test depends on what another left in
// it.
class MainWindowSecondDayTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the document class is set up before a library creates
    // its papers.
    void initTestCase() { Document::initClass(); }

    // My Publications is shown inside the list area, in place of the
    // documents list, and goes when another collection is picked; Escape
    // on either of its pages leaves it as it is.
    void myPublicationsIsAPageOfTheListArea()
    {
        SecondDayLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("My Publications")));
        auto *container = window->findChild<MyPublicationsContainerDialog *>();
        QVERIFY(container);
        QTRY_VERIFY(container->isVisible());
        // A page of the list area must not be a window of its own: it belongs to the main window
        // and is the current page of a stack.
        QVERIFY(!container->isWindow());
        QCOMPARE(container->window(), window);
        auto *stack = qobject_cast<QStackedWidget *>(container->parentWidget());
        QVERIFY(stack);
        QCOMPARE(stack->currentWidget(), container);
        // mapTo turns the page's corner into window coordinates, so the rectangles share an
        // origin. A page of 700 by 500 at (200, 60), for example, needs a window at least 900 wide
        // and 560 high.
        QVERIFY(QRect(QPoint(), window->size())
                        .contains(QRect(container->mapTo(window, QPoint()), container->size())));
        // The collections tree beside it is not covered.
        auto *tree = library.fixture.find<QWidget>("foldersView");
        QVERIFY(!QRect(container->mapTo(window, QPoint()), container->size())
                         .intersects(QRect(tree->mapTo(window, QPoint()), tree->size())));
        SecondDayLibrary::savePicture(window, QStringLiteral("my-publications.png"));

        MyPublicationsDragDropDialog *dropPage = container->dragDropDialog();
        auto *import = dropPage->findChild<QPushButton *>(QStringLiteral("importPushButton"));
        QVERIFY(import);
        import->setFocus();
        // The button does not use Escape, so the key travels on to its parents. A QDialog answers
        // Escape by rejecting itself, which would hide an embedded page and leave a hole in the
        // list area.
        QTest::keyClick(import, Qt::Key_Escape);
        // Nothing is expected to change, so there is no new state to wait for. Pending events are
        // run first, so that a close set off by the key would show in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(container->isVisible());
        QVERIFY(dropPage->isVisible());

        QTest::mouseClick(dropPage->findChild<QPushButton *>(QStringLiteral("whatsThisPushButton")),
                          Qt::LeftButton);
        MyPublicationsInfoDialog *infoPage = container->infoDialog();
        QTRY_VERIFY(infoPage->isVisible());
        auto *back = infoPage->findChild<QPushButton *>(QStringLiteral("backPushButton"));
        QVERIFY(back);
        back->setFocus();
        QTest::keyClick(back, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // Escape must neither step back to the first page nor close the container, so both are
        // checked. Only the Back button, clicked next, changes the page.
        QVERIFY(infoPage->isVisible());
        QVERIFY(container->isVisible());
        SecondDayLibrary::savePicture(window, QStringLiteral("my-publications-info.png"));
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(dropPage->isVisible());

        // Leaving by the sidebar brings the documents list back.
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        // The container going is only half of it: the list must also hold its three papers and its
        // table must be visible again.
        QTRY_VERIFY(!container->isVisible());
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta", "Gamma"}));
        QVERIFY(window->documentsView()->tableView()->isVisible());
    }

    void viewSwitchKeepsSelectionForCommands_data()
    {
        // Both rows make the same switch and end in the same checks. They differ only in how the
        // removal is asked for.
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Delete key") << true;
        QTest::newRow("Delete command") << false;
    }

    // After Library as Table becomes Library as Citations the rows picked
    // in the table are the highlighted ones, and the details pane, the
    // status line and Delete all act on them.
    void viewSwitchKeepsSelectionForCommands()
    {
        QFETCH(bool, byKey);
        SecondDayLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        // Start from the entry table whatever view the window came up in, so that the later change
        // to citations is a real switch.
        library.windowAction("actionViewAsEntries")->trigger();
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::EntryDocView);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta", "Gamma"}));
        QVERIFY(library.selectInEntries(QStringLiteral("Beta")));
        // The pane naming Beta shows that the selection has taken effect before the view is
        // switched.
        QTRY_COMPARE(library.paneTitle(), QStringLiteral("Beta"));

        library.windowAction("actionViewAsCitations")->trigger();
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
        DocumentsTableView *table = library.table();
        QTRY_VERIFY(table->isVisible());
        // Read from the table's selection model, which is what the user sees highlighted, so a
        // selection remembered elsewhere but not shown would fail here.
        const QModelIndexList highlighted = table->selectionModel()->selectedRows();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.first().row(), library.rowOf(QStringLiteral("Beta")));
        QTRY_COMPARE(library.statusText(), QStringLiteral("1 of 3 documents selected"));
        QCOMPARE(library.paneTitle(), QStringLiteral("Beta"));
        SecondDayLibrary::savePicture(window, QStringLiteral("view-switch.png"));

        // Has to be in place before either route runs, because the removal asks its question
        // during that step.
        RemovalConfirmation confirmation(QMessageBox::Ok);
        if (byKey) {
            library.pressDelete(table, Qt::NoModifier);
        } else {
            QAction *remove = library.windowAction("removeDocumentAction");
            QVERIFY(remove);
            // Waiting for the enabled state also shows that the command is offered for the
            // selection carried over from the other view.
            QTRY_VERIFY(remove->isEnabled());
            remove->trigger();
        }
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Gamma"}));
        // A removed paper stays in the store with its pending flag set, so it can still be looked
        // up. Alpha is checked because it is the first row: a switch that lost Beta and fell back
        // to row 0 would flag Alpha instead.
        QVERIFY(library.live("Beta")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(!library.live("Alpha")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // With the selected row gone the line returns to counting the collection: 3 papers less 1
        // leaves 2, both still unread.
        QTRY_COMPARE(library.statusText(), QStringLiteral("2 documents in collection (2 unread)"));
    }

    // Library as Citations fills every row with its document's entry, and
    // fills them again in a style chosen after.
    void citationsViewFillsItsRowsInTheChosenStyle()
    {
        SecondDayLibrary library;
        // Gives Alpha 2015, Beta 2016 and Gamma 2017, so the three entries differ in more than
        // their titles.
        int year = 2015;
        for (const char *title : {"Alpha", "Beta", "Gamma"}) {
            const Document::Pointer document = library.fixture.synced()->documentFromUuid(
                    library.uuids.value(QLatin1String(title)));
            document->setType(DocumentEnums::JournalArticle);
            // Each author is a first name followed by a surname, which the expected texts below
            // turn into "Lopes, A." and "A. Lopes".
            document->setFieldValue(DocumentEnums::AuthorsField,
                                    QList<QStringList> {{"Ana", "Lopes"}, {"Bola", "Okafor"}});
            document->setFieldValue(DocumentEnums::YearField, year++);
            document->setFieldValue(DocumentEnums::PublicationField,
                                    QStringLiteral("Marine Geology"));
        }
        // The style is kept before anything changes it. The guard holds its own copy and runs on
        // every way out, including a failed check, so later tests do not inherit IEEE.
        const CslStyles::StyleConfig before = CslStyles::instance()->styleConfig();
        const auto restore
                = qScopeGuard([before] { CslStyles::instance()->setSelectedStyle(before); });
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        library.windowAction("actionViewAsCitations")->trigger();
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta", "Gamma"}));
        auto *model = window->findChild<CitationsDocumentsModel *>();
        QVERIFY(model);
        // Each row's entry by its document's title.
        const int column = model->columnForField(DocumentEnums::CitationField);
        // Rebuilt at every call, since the entries are filled in over time. Two rows with the same
        // title would collapse into one key, which the size check in filledWith then catches.
        const auto entries = [model, column] {
            QMap<QString, QString> rows;
            for (int row = 0; row < model->rowCount(); ++row) {
                const Document::Pointer document = model->document(model->index(row, 0));
                rows.insert(document->fieldValue<QString>(DocumentEnums::TitleField),
                            model->index(row, column).data().toString());
            }
            return rows;
        };
        // Every row shows its document's entry, with the authors as given.
        const auto filledWith = [&entries](const QString &authors) {
            const QMap<QString, QString> rows = entries();
            // The title shows that an entry belongs to its own row, and the authors show the style
            // it was written in. A row still blank fails both.
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                if (!it.value().contains(it.key()) || !it.value().contains(authors))
                    return false;
            }
            // An empty model passes the loop without a single comparison, so the count is what
            // keeps it from passing as filled.
            return rows.size() == 3;
        };
        // The entry is markup, so the ampersand is matched in its escaped form. No style has been
        // chosen yet, so this text rests on the one in force at the start.
        QTRY_VERIFY_WITH_TIMEOUT(filledWith(QStringLiteral("Lopes, A., &#38; Okafor, B.")), 30000);
        SecondDayLibrary::savePicture(window, QStringLiteral("citations-view.png"));

        // The choice the style dialog commits: IEEE gives initials first.
        CslStyles::StyleConfig ieee = before;
        // Only the style's id changes; the other settings are carried over in the copy.
        ieee.styleId = QStringLiteral("http://www.zotero.org/styles/ieee");
        QVERIFY(CslStyles::instance()->setSelectedStyle(ieee));
        // The earlier text "Lopes, A., &#38; Okafor, B." does not contain this one, so the check
        // passes only once all three rows have been filled again.
        QTRY_VERIFY_WITH_TIMEOUT(filledWith(QStringLiteral("A. Lopes and B. Okafor")), 30000);
        SecondDayLibrary::savePicture(window, QStringLiteral("citations-view-restyled.png"));
    }

    void optionsShowTheSelectedDocumentsType_data()
    {
        // The type travels as an int through the table and into the final comparison. The article
        // row shows that Options does not simply open on Book each time.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("shown");
        QTest::newRow("two books") << QStringList {"Beta", "Gamma"} << int(DocumentEnums::Book);
        QTest::newRow("an article") << QStringList {"Alpha"} << int(DocumentEnums::JournalArticle);
    }

    // Options opens its document-details page on the type the selected
    // documents share.
    void optionsShowTheSelectedDocumentsType()
    {
        QFETCH(QStringList, selected);
        QFETCH(int, shown);
        SecondDayLibrary library;
        library.fixture.synced()
                ->documentFromUuid(library.uuids.value("Alpha"))
                ->setType(DocumentEnums::JournalArticle);
        for (const char *title : {"Beta", "Gamma"})
            library.fixture.synced()
                    ->documentFromUuid(library.uuids.value(QLatin1String(title)))
                    ->setType(DocumentEnums::Book);
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta", "Gamma"}));
        QVERIFY(library.select(selected));
        // Options must find the full selection, so wait for it: two papers in the first row, one
        // in the second.
        QTRY_COMPARE(window->documentsView()->selectedDocuments().size(), selected.size());

        QVariant type;
        // Runs while the dialog is open, so the combo is read here and its value carried out in a
        // variable declared before this object. Rejecting the dialog lets the trigger below
        // return. The checks stay outside, as a failed QVERIFY in here would leave only the
        // lambda.
        MainWindowModalAnswer answer("PreferencesDialog", [&](QWidget *dialog) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("typeCombo"));
            // Without the combo the value stays invalid, and the test fails at canConvert below
            // instead of crashing here.
            type = combo ? combo->currentData() : QVariant();
            SecondDayLibrary::savePicture(dialog, QStringLiteral("options-type.png"));
            static_cast<QDialog *>(dialog)->reject();
        });
        library.windowAction("actionOptions")->trigger();
        QCOMPARE(answer.seen, 1);
        // value() would otherwise hand back a default type for an invalid variant, which could
        // pass for a real answer.
        QVERIFY(type.canConvert<DocumentEnums::Type>());
        QCOMPARE(int(type.value<DocumentEnums::Type>()), shown);
    }

    // Takes the first label found in the bar, so the match text has to be that one. The fallback
    // text makes a missing label readable in a failure message.
    static QString findBarText(PdfWidgetImpl *widget)
    {
        const QList<QLabel *> labels = widget->searchBar()->findChildren<QLabel *>();
        return labels.isEmpty() ? QStringLiteral("no label") : labels.first()->text();
    }

    // A PDF is opened, searched and annotated: the find bar keeps telling
    // the matches while the highlight tool is taken. Reading, not
    // annotating, marks a document read: a one-page document whose view
    // never scrolls past 60 % of its height stays unread after a highlight.
    void annotatingLeavesReadMarkToReadingAndSearchStays()
    {
        // Declared before the library so that it is destroyed after it: the file stays in place as
        // long as the window may have it open.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("annotated.pdf"));
        {
            // The block ends the painter and then the writer, so the file is complete before it is
            // attached to a document. At the writer's default 1200 dots per inch, x = 600 is half
            // an inch from the left margin. The two lines hold "beta" twice, and there is no
            // second page.
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            QFont font = painter.font();
            font.setPointSize(14);
            painter.setFont(font);
            painter.drawText(QPointF(600, 800), QStringLiteral("Alpha beta gamma"));
            painter.drawText(QPointF(600, 1600), QStringLiteral("beta again"));
        }
        SecondDayLibrary library;
        library.fixture.synced()
                ->documentFromUuid(library.uuids.value("Alpha"))
                ->setFiles({documentCommandsFileOf(pdf)});
        MainWindow *window = library.show();
        QVERIFY(window);
        QApplication::setActiveWindow(window);
        // A widget reports keyboard focus only in an active window, and the find shortcut and
        // typing below depend on that focus.
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.statusText(), QStringLiteral("3 documents in collection (3 unread)"));

        window->openViewerTabFromUuid(library.uuids.value("Alpha"));
        PdfViewer *viewer = window->tabViewController()->currentViewerTab();
        QVERIFY(viewer);
        auto *widget = static_cast<PdfWidgetImpl *>(viewer->pdfWidget());
        // The tab opens before its file is necessarily loaded, so the page count is awaited before
        // any key is sent.
        QTRY_COMPARE(widget->pageCount(), 1);
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
        QTest::keyClick(widget, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(widget->searchBar()->contentsVisible());
        // Typed into whatever has the focus, so this also relies on the shortcut having moved the
        // focus into the find bar.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("beta"));
        QTRY_COMPARE(widget->searchBar()->matchCount(), 2);
        QTRY_COMPARE(findBarText(widget), QStringLiteral("Showing match 1 of 2"));

        QToolButton *highlightButton = toolBarButton(window, QStringLiteral("highlightAction"));
        QVERIFY(highlightButton);
        QTest::mouseClick(highlightButton, Qt::LeftButton);
        // The button may take up either highlight tool, so both are accepted here and the text
        // tool is chosen further down.
        QTRY_VERIFY(widget->toolMode() == PdfWidget::HighlightTextMode
                    || widget->toolMode() == PdfWidget::HighlightRectangleMode);
        QCoreApplication::processEvents();
        // A plain comparison after running pending events: the text must not have changed, so
        // there is nothing to wait for.
        QCOMPARE(findBarText(widget), QStringLiteral("Showing match 1 of 2"));
        QCOMPARE(widget->searchBar()->matchCount(), 2);
        SecondDayLibrary::savePicture(window, QStringLiteral("viewer-highlight-tool.png"));

        // The drag below runs from word to word and so needs the text tool. If the button took the
        // rectangle, the text entry is picked from its menu.
        if (widget->toolMode() != PdfWidget::HighlightTextMode) {
            QAction *highlightText = DocumentCommandsLibrary::entry(
                    highlightButton->defaultAction()->menu(), QStringLiteral("highlightTextAction"));
            QVERIFY(highlightText);
            highlightText->trigger();
            QTRY_COMPARE(widget->toolMode(), PdfWidget::HighlightTextMode);
        }
        const QRect from = ViewerTabsFixture::wordRect(widget, pdf, QStringLiteral("Alpha"));
        const QRect to = ViewerTabsFixture::wordRect(widget, pdf, QStringLiteral("gamma"));
        QVERIFY(from.isValid() && to.isValid());
        // Starts one pixel inside the left edge of "Alpha" and ends one pixel inside the right
        // edge of "gamma", each at mid-height, so the drag covers the first line and leaves the
        // second alone.
        ViewerTabsFixture::drag(widget, QPoint(from.left() + 1, from.center().y()),
                                QPoint(to.right() - 1, to.center().y()));
        const Document::Pointer alpha = library.live(QStringLiteral("Alpha"));
        AnnotationService *annotations
                = qobject_cast<LocalDataStore *>(window->dataStore())->annotationService();
        // One drag over three words makes a single annotation. Waiting for it also ensures that
        // the highlight exists before the read mark is checked.
        QTRY_COMPARE(annotations->annotationsForDocument(alpha).size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!alpha->fieldValue<bool>(DocumentEnums::ReadField));

        // Back in the library the document still counts as unread.
        auto *tabBar = library.fixture.find<MainTabBar>("mainTabBar");
        // The first tab leads back to the library, as the view mode awaited next confirms.
        QTest::mouseClick(tabBar, Qt::LeftButton, Qt::NoModifier, tabBar->tabRect(0).center());
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);
        QTRY_COMPARE(library.statusText(), QStringLiteral("3 documents in collection (3 unread)"));
        QVERIFY(!alpha->fieldValue<bool>(DocumentEnums::ReadField));
    }

    // A new home: the welcome asking for a first document, and the guide to
    // adding one after it, wait for the start-up sync however it ends, and
    // show once unless that sync brought the user's library.
    void welcomeWaitsForTheStartUpSync_data()
    {
        // The welcome is left out only where the sync delivers documents. The last row differs in
        // order alone: the window is told that onboarding is complete after the sync has ended,
        // not before.
        QTest::addColumn<int>("onServer");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("welcomes");
        QTest::newRow("sync brings documents") << 2 << QString() << 0;
        QTest::newRow("sync brings nothing") << 0 << QString() << 1;
        QTest::newRow("sync fails") << 0 << QStringLiteral("fail") << 1;
        QTest::newRow("sync cancelled") << 0 << QStringLiteral("cancel") << 1;
        QTest::newRow("sync over before the check") << 0 << QStringLiteral("late check") << 1;
    }

    void welcomeWaitsForTheStartUpSync()
    {
        QFETCH(int, onServer);
        QFETCH(QString, route);
        QFETCH(int, welcomes);
        Settings::global()->setValue(Settings::Feature_WelcomeAndCitationPluginDialog, true,
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::Feature_OnboardingPopover, true,
                                     Settings::RunOnlyStorage);
        // The test waits for the start-up sync, so the setting that holds it back is cleared
        // before the window is built.
        Settings::global()->remove(Settings::Debug_DisableSyncOnStartup);
        const auto restore = qScopeGuard([] {
            Settings::global()->remove(Settings::Feature_WelcomeAndCitationPluginDialog);
            Settings::global()->remove(Settings::Feature_OnboardingPopover);
        });
        MainWindowFixture fixture;
        // Two documents give the ids w1 and w2; with 0 the loop does not run and the server stays
        // empty.
        for (int i = 1; i <= onServer; ++i)
            fixture.service.putDocument({{"id", QStringLiteral("w%1").arg(i)},
                                         {"title", QStringLiteral("Web %1").arg(i)},
                                         {"type", "journal"}});
        if (route == QLatin1String("fail"))
            fixture.service.fault(StatefulWebService::groupsPath(), 1,
                                  TestHttpServer::text(500, QByteArray()));
        // The groups listing comes late, so that the cancel meets the run's
        // first stage.
        if (route == QLatin1String("cancel"))
            fixture.service.intercept = [&service = fixture.service](
                                                const TestHttpServer::Request &request,
                                                TestHttpServer::Response *response) {
                // Other requests are declined here and get their usual answer. Only the groups
                // listing is held back, with its normal content.
                if (request.path() != StatefulWebService::groupsPath())
                    return false;
                *response = ApiTestEnvironment::response(
                        service.WebServiceLibrary::answer(ApiTestEnvironment::call(request)));
                // Leaves time to find the cancel button and click it while the first stage is
                // still waiting for its reply.
                response->delayMs = TestTime::scaled(1500);
                return true;
            };
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        // Attached before the steps below run the event loop, because the wait for the sync's
        // start relies on what it records.
        QSignalSpy syncs(store, &RemoteDataStore::synchronising);
        MainWindowModalAnswer welcome("WelcomeAndCitationPluginDialog", [](QWidget *dialog) {
            SecondDayLibrary::savePicture(dialog, QStringLiteral("welcome.png"));
            static_cast<QDialog *>(dialog)->reject();
        });
        // Called by name, which works whatever the slot's access. An unknown name returns false
        // and fails the check.
        if (route != QLatin1String("late check"))
            QVERIFY(QMetaObject::invokeMethod(window, "onboardingCompleted"));

        // The start has to be seen first. Before it, isSyncing() is false as well, and the wait
        // for the end would pass at once.
        QTRY_VERIFY_WITH_TIMEOUT(!syncs.isEmpty(), 10000);
        if (route == QLatin1String("cancel")) {
            auto *cancel = window->jobTracker()->findChild<CancelButton *>();
            QVERIFY(cancel);
            QTRY_VERIFY(cancel->isVisible());
            // The click must meet a run still in progress, or the row would only repeat the case
            // of a sync that brings nothing.
            QVERIFY(store->isSyncing());
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        // Cancelled before any step after the groups listing.
        if (route == QLatin1String("cancel"))
            QVERIFY(fixture.service.api.server.requestsTo(StatefulWebService::documentsPath())
                            .isEmpty());
        // The window shows the sync over, however it ended.
        QAction *synchronize = nullptr;
        // Picks the action attached to a widget, as windowAction does; this test uses the bare
        // window fixture and has no such helper.
        for (QAction *action : window->findChildren<QAction *>(QStringLiteral("synchronizeAction"))) {
            if (!action->associatedWidgets().isEmpty())
                synchronize = action;
        }
        QVERIFY(synchronize);
        QTRY_VERIFY(synchronize->isEnabled());
        // Confirms what each row sets up: both documents arrived in the first, and none did where
        // the sync failed, was cancelled or found nothing.
        QCOMPARE(IDatabaseService::instance()->dataStore()->groupFromId(0)->documents().size(),
                 onServer);
        if (route == QLatin1String("late check"))
            QVERIFY(QMetaObject::invokeMethod(window, "onboardingCompleted"));

        // Only an expected welcome can be waited for. That none appears is checked after the fixed
        // pause below.
        if (welcomes)
            QTRY_COMPARE_WITH_TIMEOUT(welcome.seen, 1, 10000);
        // Nothing brings it up a second time.
        MainWindowModalAnswer again("WelcomeAndCitationPluginDialog",
                                    [](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
        // The guide goes with the welcome: one popover where the welcome was shown, none where the
        // sync brought documents.
        QTRY_COMPARE(window->findChildren<UserGuidePopoverWidget *>().size(), welcomes);
        // Absence cannot be polled for, so a full second is left for a late or repeated dialog
        // before the counts are compared again.
        QTest::qWait(1000);
        QCOMPARE(welcome.seen, welcomes);
        QCOMPARE(again.seen, 0);
        QCOMPARE(window->findChildren<UserGuidePopoverWidget *>().size(), welcomes);
    }

    // The external library keeps no count: the status line shows none
    // rather than a negative number.
    void externalLibraryShowsNoNegativeCount()
    {
        SecondDayLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.statusText(), QStringLiteral("3 documents in collection (3 unread)"));
        QVERIFY(library.clickCollection(QStringLiteral("External Library")));
        // Wait for the previous collection's text to go first; otherwise the check for "-1" could
        // pass on the old message.
        QTRY_VERIFY(!library.statusText().contains(QLatin1String("3 documents")));
        // A short pause lets a count that arrives after the first update reach the line too.
        QTest::qWait(100);
        QVERIFY2(!library.statusText().contains(QLatin1String("-1")),
                 qPrintable(library.statusText()));
    }
};

// Follows the class because it needs the complete type. The include after it brings in the moc
// code that a Q_OBJECT class defined in a .cpp file requires.
CORVANTA_TEST_CLASS(MainWindowSecondDayTest)

#include "tst_MainWindowSecondDay.moc"
