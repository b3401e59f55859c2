/*
 * Takes the presenter through searching for duplicates, merging and going back to the document
 * list, with real widgets over a real library store. DedupPresenterFixture builds the window's
 * parts, lays them out and makes the connections the window would make. A test fills the library,
 * shows the window, clicks a collection and starts a search, whose end is announced by
 * findDuplicatesFinished. Then the notice, the list, the duplicates view, the details pane and the
 * action flag must agree on which mode is on. The pane toggle is queued, so checks on the pane
 * need the event loop to run first.
 */
#include "common/DocumentsViewSetup.h"
#include "common/TestRegistry.h"
#include "pdfnet/TestPdfWriter.h"
#include "ui/FolderPresenterFixture.h"

#include "data/DeletedFilter.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/Folder.h"
#include "pdfViewer/PdfViewer.h"
#include "ui/deduplication/DeduplicationFilterPresenter.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/chrome/StatusBar.h"
#include "ui/actions/ActionStateManager.h"
#include "ui/widgets/CompactLabel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

// The library bar of the window, writing down every notice it is given.
class DedupPresenterNoticeBar : public NotificationBar
{
public:
    // Notes the text first and then lets the real bar show it, so both the history in texts and
    // the visible label can be checked.
    void addNotification(Notification::Pointer notification) override
    {
        texts.append(notification->text());
        NotificationBar::addNotification(notification);
    }
    // In order of arrival and not cleared here, so a notice that was replaced or closed is still
    // listed.
    QStringList texts;
};

// The window's parts the presenter switches between, over a real library
// store: the collections tree with its header and views, the document list
// and the duplicates view above the library notification bar, the details
// pane in its collapsible splitter with the mapper, the PDF tabs and the
// action states.
struct DedupPresenterFixture
{
    // Members are built in the order they are declared at the end of the struct, whatever the
    // order here. The mapper calls into the pane, so the pane must be built before it, and the
    // presenter comes last because it takes nearly all the others.
    DedupPresenterFixture()
        : documentsView(&table, nullptr, nullptr)
        , tabController(&mainTabs, &mainStack, &pane, &splitter, nullptr)
        , mapper(pane.notesWidget(), pane.documentEditor(), pane.documentEditorDeduplication(),
                 pane.bookmarksWidget(), &tabController, &pane, pane.detailsReviewPanel(),
                 pane.detailsDeduplicationPanel(), pane.detailsReadOnlyPanel(), &folders.header,
                 &dedupView, &statusBar, folders.collections.store.store.data(), &undoStack)
        , presenter(&dedupView, &documentsView, &folders.view, pane.documentEditor(),
                    pane.documentEditorDeduplication(), &mapper, &bar, &folders.views,
                    &folders.header, &actions, folders.collections.store.store.data(), nullptr,
                    Account(), nullptr, &splitter, &tabController, &pane)
    {
        configureDocumentsViewAsMainWindow(documentsView);
        documentsView.setDocumentsModel(&folders.documents);
        documentsView.setViewMode(DocumentsView::TableView);
        // Until a collection is clicked the list is set to the whole library.
        folders.documents.setFilterObject(folders.collections.library);
        dedupView.setDuplicateDocumentsFinder(finder);
        // The mapper and the viewers get this same stack, so its count covers what is done through
        // any of them.
        dedupView.setUndoStack(&undoStack);
        // The list and the duplicates view share one layout. Starting with this one hidden gives
        // the state listShown() describes.
        dedupView.hide();

        auto *listLayout = new QVBoxLayout(&libraryArea);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->addWidget(&bar);
        listLayout->addWidget(&table, 1);
        listLayout->addWidget(&dedupView, 1);
        splitter.addWidget(&libraryArea);
        splitter.addWidget(&pane);
        splitter.setPanes(&libraryArea, &pane);
        folders.window.layout()->addWidget(&splitter);
        // The page of the library tab, which has index 0. Viewers come after it, so tabCount() is
        // one more than the number of viewers opened.
        mainStack.addWidget(new QWidget);

        pane.setEventLog(&folders.log);
        pane.setViews(Filter::View::defaultDetailViews());
        QObject::connect(&mapper, &PropertiesContextMapper::activeDocumentsChanged, &pane,
                         &DetailsNotesPane::setSelectedDocuments);
        // Tab 0 starts with no document and is the current one.
        mapper.setDocument(0, Document::Pointer());
        mapper.setCurrentTabIndex(0);
        // As the window does: the pane toggle is queued, and a row picked
        // in the duplicates goes to the details pane.
        QObject::connect(&presenter, &DeduplicationFilterPresenter::toggleDocumentDetailsVisible,
                         &splitter, &SplitterToggle::togglePaneVisibility, Qt::QueuedConnection);
        QObject::connect(&dedupView, &DeduplicationView::userSelectionChanged, &mapper,
                         [this] { mapper.setDocuments(0, dedupView.selectedDocuments()); });
        folders.window.layout()->addWidget(&mainTabs);
        folders.window.layout()->addWidget(&mainStack);
        folders.window.resize(1300, 800);
        // The pane starts open, so a test that needs it closed has to close it first.
        splitter.setSizes({800, 400});
    }

    // Runs before the members go. The viewers hold the undo stack, the mapper's undo context and
    // the store's annotation service, so they are closed while these still exist.
    ~DedupPresenterFixture() { tabController.closeAllViewerTabs(); }

    bool show() { return folders.show(); }

    // The name is fixed because the expected notices quote it, as in "found in 'Reading'". The
    // documents should already be in the library, which add() sees to.
    Folder *folderWith(const QList<Document::Pointer> &documents)
    {
        Folder *folder = folders.addFolder(QStringLiteral("Reading"));
        folder->accept(documents);
        return folder;
    }

    // Makes a new document on each call, even for a title used before; two calls with one title
    // are how the tests get duplicates.
    Document::Pointer add(const QString &title)
    {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(DocumentEnums::TypeField,
                                QVariant::fromValue(DocumentEnums::JournalArticle));
        folders.collections.library->addDocuments({document});
        return document;
    }

    // Pairs of documents of one title each, a set per title.
    QList<Document::Pointer> pairs(int count)
    {
        // Three titles, so the count may be 0 to 3.
        static const QStringList titles {QStringLiteral("Sediment transport in river deltas"),
                                         QStringLiteral("Protein folding kinetics under pressure"),
                                         QStringLiteral("Glacier retreat in the Southern Alps")};
        QList<Document::Pointer> documents;
        // The twins stand side by side: pairs(2) gives A, A, B, B, so entries 0 and 1 are one set.
        for (int i = 0; i < count; ++i)
            documents << add(titles.at(i)) << add(titles.at(i));
        return documents;
    }

    void clickCollection(const Filter *filter)
    {
        // A folder inside a collapsed group has no row on screen that could be clicked.
        folders.view.expandAll();
        const QModelIndex index = folders.indexOf(filter);
        QVERIFY(index.isValid());
        folders.click(index);
    }

    // Searches the collection and waits until the result is in.
    bool search()
    {
        // The spy exists before the search starts. Should the signal come during the call, waiting
        // for another would time out, so the spy is first checked for one already caught.
        QSignalSpy finished(&dedupView, &DeduplicationView::findDuplicatesFinished);
        presenter.startDeduplication(false);
        return !finished.isEmpty() || finished.wait(TestTime::scaled(20000));
    }

    // What the label says now; bar.texts has everything the bar was given before.
    QString notice() const
    {
        return bar.findChild<CompactLabel *>(QStringLiteral("notificationBarTextLabel"))->text();
    }
    // Presses the bar's own button, because closing the notice is one of the ways to leave the
    // duplicates.
    void closeNotice()
    {
        QTest::mouseClick(
                bar.findChild<QPushButton *>(QStringLiteral("notificationBarCloseButton")),
                Qt::LeftButton);
    }
    QWidget *throbber() const
    {
        return folders.header.findChild<QWidget *>(QStringLiteral("throbberWidget"));
    }
    // Demands that the other view is hidden too. With both or neither visible this and listShown()
    // are both false, so one is not simply the opposite of the other.
    bool duplicatesShown() const { return dedupView.isVisible() && !table.isVisible(); }
    bool listShown() const { return table.isVisible() && !dedupView.isVisible(); }
    DocumentEditorDeduplication *checkBoxes() const { return pane.documentEditorDeduplication(); }
    DocumentDetailsDeduplicationPanel *panel() const { return pane.detailsDeduplicationPanel(); }
    // The presenter's toggle reaches the splitter through a queued connection. Right after a call
    // this may still give the old state, so tests retry or wait before they trust it.
    bool paneOpen() const { return splitter.isCollapsablePaneVisible(); }
    bool flagSet() const { return actions.stateEnabled(ActionStateManager::DeduplicationShown); }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The model can lag behind changes to the library, and a row number taken from an outdated
        // model could hit another document.
        folders.documents.ensureUpToDate();
        // On the title: the first columns are the favourite and read toggles.
        const QModelIndex index = table.model()->index(
                row, documentsView.currentColumns().indexOf(DocumentEnums::TitleField));
        // The click needs a position inside the viewport, which a row scrolled out of view does
        // not have.
        table.scrollTo(index);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers,
                          table.visualRect(index).center());
    }
    // The row holds for the present order only, so ask for it right before clicking.
    int rowOf(const Document::Pointer &document)
    {
        folders.documents.ensureUpToDate();
        return documentsView.findDocumentRow(document);
    }

    // Every document row of the duplicates view.
    QList<Document::Pointer> shownDuplicates() const
    {
        QList<Document::Pointer> documents;
        const QAbstractItemModel *model = dedupView.model();
        // The model is a tree with sets as top rows and documents as their children. Two sets of
        // two give four documents, and the set rows themselves are left out.
        for (int set = 0; set < model->rowCount(); ++set) {
            const QModelIndex parent = model->index(set, 0);
            for (int row = 0; row < model->rowCount(parent); ++row)
                documents.append(model->index(row, 0, parent)
                                         .data(Qt::UserRole + 1)
                                         .value<Document::Pointer>());
        }
        return documents;
    }
    // The role after Qt::UserRole carries the document. Without a current row the data is empty
    // and the result is a null pointer.
    Document::Pointer currentDuplicate() const
    {
        return dedupView.currentIndex().data(Qt::UserRole + 1).value<Document::Pointer>();
    }

    // A viewer tab on a one-page PDF of the document; returns its index.
    int openViewer(const Document::Pointer &document)
    {
        const QString pdf = files.filePath(QStringLiteral("page.pdf"));
        // Written on the first call and reused, so all viewers of a test show the same file and
        // differ by their document.
        if (!QFile::exists(pdf)) {
            TestPdfWriter writer;
            writer.addPage();
            writer.save(pdf);
        }
        auto *viewer
                = new PdfViewer(document, mapper.undoContext(), &undoStack,
                                QStringLiteral("1111111111111111111111111111111111111111"), pdf,
                                nullptr, folders.collections.store->annotationService(), {});
        // The index counts the library tab, so the first viewer gets 1, and the result can go
        // straight to clickTab().
        return tabController.addViewerTab(QStringLiteral("tab"), viewer);
    }
    // Clicks the bar itself instead of setting an index, so the change takes the way a user's
    // click takes.
    void clickTab(int index)
    {
        QTest::mouseClick(&mainTabs, Qt::LeftButton, Qt::NoModifier,
                          mainTabs.tabRect(index).center());
    }

    // First, as the other parts use its window, header, views and store. The widgets below also
    // sit in that window. Members are destroyed in reverse order, so each widget is gone and has
    // left its parent before the window is destroyed, and the window never deletes a member.
    PresenterFixture folders;
    QTemporaryDir files;
    QSharedPointer<DuplicateDocumentsFinder> finder {DuplicateDocumentsFinder::buildDefault()};
    QUndoStack undoStack;
    StatusBar statusBar;
    ActionStateManager actions;
    MainTabBar mainTabs;
    QStackedWidget mainStack;
    SplitterToggle splitter;
    QWidget libraryArea;
    DedupPresenterNoticeBar bar;
    DocumentsTableView table;
    DocumentsView documentsView;
    DeduplicationView dedupView;
    DetailsNotesPane pane;
    MainWindowTabViewController tabController;
    PropertiesContextMapper mapper;
    // Built last and destroyed first, so everything it points to outlives it.
    DeduplicationFilterPresenter presenter;
};

class DeduplicationFilterPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test creates a document.
    void initTestCase() { Document::initClass(); }

    void searchingAFolderShowsItsDuplicates_data()
    {
        // The notice is spelled out for each count because one set takes the singular.
        QTest::addColumn<int>("sets");
        QTest::addColumn<QString>("found");
        QTest::newRow("three sets") << 3 << "3 sets of duplicates found in 'Reading'";
        QTest::newRow("one set") << 1 << "1 set of duplicates found in 'Reading'";
    }

    void searchingAFolderShowsItsDuplicates()
    {
        QFETCH(int, sets);
        QFETCH(QString, found);
        DedupPresenterFixture fixture;
        // A pair outside the folder is not searched.
        fixture.add(QStringLiteral("Urban heat islands and vegetation cover"));
        // Searching the whole library instead of the folder would report one set more than
        // expected.
        fixture.add(QStringLiteral("Urban heat islands and vegetation cover"));
        // The last document has no twin and must not be shown: with three sets the folder holds 7
        // documents and 6 appear.
        const QList<Document::Pointer> inFolder = fixture.pairs(sets)
                << fixture.add(QStringLiteral("Tidal energy in estuaries"));
        Folder *folder = fixture.folderWith(inFolder);
        QVERIFY(fixture.show());
        // Closed on purpose, so that the open pane at the end is the work of the search.
        fixture.splitter.ensureCollapsablePaneIsNotVisible();
        QVERIFY(!fixture.paneOpen());
        fixture.clickCollection(folder);
        QVERIFY(fixture.listShown());
        QSignalSpy enabling(&fixture.presenter,
                            &DeduplicationFilterPresenter::enableSearchAndFilter);
        QSignalSpy finished(&fixture.dedupView, &DeduplicationView::findDuplicatesFinished);

        fixture.presenter.startDeduplication(false);
        // These checks come before the event loop runs again, so the notice, the throbber and the
        // disabled settings button must be set within the call itself.
        QCOMPARE(fixture.notice(), QStringLiteral("Searching duplicates in 'Reading'"));
        QVERIFY(fixture.throbber()->isVisible());
        QVERIFY(!fixture.folders.header.editSettingsButton()->isEnabled());
        QVERIFY(finished.wait(TestTime::scaled(20000)));

        QCOMPARE(fixture.notice(), found);
        // Exactly two notices, so the search does not announce anything in between.
        QCOMPARE(fixture.bar.texts, (QStringList {"Searching duplicates in 'Reading'", found}));
        QVERIFY(!fixture.throbber()->isVisible());
        QVERIFY(fixture.duplicatesShown());
        QCOMPARE(fixture.dedupView.model()->rowCount(), sets);
        QCOMPARE(fixture.shownDuplicates().size(), 2 * sets);
        QVERIFY(fixture.flagSet());
        QVERIFY(fixture.checkBoxes()->isDeduplicationView());
        QVERIFY(fixture.checkBoxes()->isVisible());
        QCOMPARE(enabling.count(), 1);
        // False turns searching and filtering off while the duplicates are shown; leaving sends
        // true.
        QCOMPARE(enabling.last().first().toBool(), false);
        QVERIFY(fixture.presenter.isDeduplicationShown());
        // The pane closed before opens for the review.
        QTRY_VERIFY(fixture.paneOpen());
    }

    void noDuplicatesLeaveTheList()
    {
        DedupPresenterFixture fixture;
        Folder *folder
                = fixture.folderWith({fixture.add(QStringLiteral("Tidal energy in estuaries")),
                                      fixture.add(QStringLiteral("Protein folding kinetics")),
                                      fixture.add(QStringLiteral("Urban heat islands"))});
        QVERIFY(fixture.show());
        fixture.clickCollection(folder);
        QSignalSpy enabling(&fixture.presenter,
                            &DeduplicationFilterPresenter::enableSearchAndFilter);
        QVERIFY(fixture.search());
        QCOMPARE(fixture.notice(), QStringLiteral("No duplicates found in 'Reading'"));
        QVERIFY(fixture.listShown());
        QVERIFY(!fixture.flagSet());
        // The duplicates were never entered, so there is nothing to switch off and back on.
        QVERIFY(enabling.isEmpty());
        QVERIFY(!fixture.presenter.isDeduplicationShown());
        QVERIFY(!fixture.throbber()->isVisible());
    }

    void leavingPutsTheListBack_data()
    {
        // When "byNotice" is false the user leaves by clicking another collection.
        QTest::addColumn<bool>("byNotice");
        QTest::addColumn<bool>("paneOpenBefore");
        QTest::newRow("notice closed, pane was closed") << true << false;
        QTest::newRow("another collection, pane was closed") << false << false;
        QTest::newRow("notice closed, pane was open") << true << true;
    }

    void leavingPutsTheListBack()
    {
        QFETCH(bool, byNotice);
        QFETCH(bool, paneOpenBefore);
        DedupPresenterFixture fixture;
        Folder *folder = fixture.folderWith(fixture.pairs(2));
        Folder *other = fixture.folders.addFolder(QStringLiteral("Other"));
        QVERIFY(fixture.show());
        if (!paneOpenBefore)
            fixture.splitter.ensureCollapsablePaneIsNotVisible();
        fixture.clickCollection(folder);
        // Something has to be selected here, or the empty selection checked after leaving would
        // prove nothing.
        fixture.clickRow(0);
        QCOMPARE(fixture.documentsView.selectedDocuments().size(), 1);
        QVERIFY(fixture.search());
        QVERIFY(fixture.duplicatesShown());
        // The pane is open by now in every row. Waiting for it also lets the queued toggle of the
        // entry run before the duplicates are left.
        QTRY_VERIFY(fixture.paneOpen());
        // Created after the search, so these spies count what leaving sends and nothing from
        // entering.
        QSignalSpy enabling(&fixture.presenter,
                            &DeduplicationFilterPresenter::enableSearchAndFilter);
        QSignalSpy selected(&fixture.presenter, &DeduplicationFilterPresenter::selectedDocuments);

        if (byNotice)
            fixture.closeNotice();
        else
            fixture.clickCollection(other);

        QVERIFY(fixture.listShown());
        QVERIFY(fixture.documentsView.selectedDocuments().isEmpty());
        QCOMPARE(selected.count(), 1);
        // The empty list tells listeners that no document is selected any more, in step with the
        // cleared list.
        QVERIFY(selected.first().first().value<QList<Document::Pointer>>().isEmpty());
        QVERIFY(!fixture.flagSet());
        QCOMPARE(enabling.count(), 1);
        QCOMPARE(enabling.first().first().toBool(), true);
        QVERIFY(!fixture.checkBoxes()->isDeduplicationView());
        QVERIFY(fixture.panel()->isHidden());
        QVERIFY(!fixture.presenter.isDeduplicationShown());
        // A fixed pause and not a retry: if the pane was open before, a retry would pass at once
        // and miss a queued toggle that closes it a moment later.
        QTest::qWait(50);
        QCOMPARE(fixture.paneOpen(), paneOpenBefore);
    }

    void startingAgainWhileShown()
    {
        DedupPresenterFixture fixture;
        Folder *folder = fixture.folderWith(fixture.pairs(2));
        QVERIFY(fixture.show());
        fixture.clickCollection(folder);
        QVERIFY(fixture.search());
        // The notices so far, to show that the next call adds none.
        const QStringList shown = fixture.bar.texts;

        QSignalSpy finished(&fixture.dedupView, &DeduplicationView::findDuplicatesFinished);
        fixture.presenter.startDeduplication(false);
        // A plain start while duplicates are shown keeps the present result. Here the test passes
        // when the 300 ms run out without a signal.
        QVERIFY(!finished.wait(300));
        QCOMPARE(fixture.bar.texts, shown);
        QVERIFY(!fixture.throbber()->isVisible());
        QVERIFY(fixture.duplicatesShown());

        // True searches again even though the duplicates are on screen, with the usual pair of
        // notices.
        fixture.presenter.startDeduplication(true);
        QCOMPARE(fixture.notice(), QStringLiteral("Searching duplicates in 'Reading'"));
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QCOMPARE(fixture.notice(), QStringLiteral("2 sets of duplicates found in 'Reading'"));
        QCOMPARE(fixture.dedupView.model()->rowCount(), 2);
        QVERIFY(fixture.duplicatesShown());
    }

    void withoutAGroupNothingIsSearched_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("no collection selected") << false;
        QTest::newRow("a collection outside any group") << true;
    }

    void withoutAGroupNothingIsSearched()
    {
        QFETCH(bool, trash);
        DedupPresenterFixture fixture;
        // There are duplicates to find, so an empty outcome means that no search took place.
        fixture.pairs(2);
        QVERIFY(fixture.show());
        if (trash) {
            const Filter *outside = nullptr;
            // Goes through the top rows of the sorted tree and picks out the one of type
            // DeletedFilter.
            for (int row = 0; row < fixture.folders.sorted.rowCount(); ++row) {
                Filter *filter = FiltersModel::filter(fixture.folders.sorted.index(row, 0));
                if (qobject_cast<DeletedFilter *>(filter))
                    outside = filter;
            }
            QVERIFY(outside);
            // The condition this case is about: no group above the filter.
            QVERIFY(!outside->ascendToGroup());
            fixture.clickCollection(outside);
            // Makes sure the row is really selected, or this case would be the same as the one
            // without a selection.
            QVERIFY(fixture.folders.view.selectionModel()->hasSelection());
        } else {
            fixture.folders.view.selectionModel()->clearSelection();
        }
        QSignalSpy finished(&fixture.dedupView, &DeduplicationView::findDuplicatesFinished);
        fixture.presenter.startDeduplication(false);
        QVERIFY(!finished.wait(300));
        // Not even the "Searching" notice may appear, so the presenter has to give up before it
        // announces anything.
        QVERIFY(fixture.bar.texts.isEmpty());
        QVERIFY(!fixture.throbber()->isVisible());
        QVERIFY(fixture.listShown());
        QVERIFY(!fixture.flagSet());
    }

    void mergingDocumentsPickedByHand_data()
    {
        QTest::addColumn<int>("picked");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
    }

    void mergingDocumentsPickedByHand()
    {
        QFETCH(int, picked);
        DedupPresenterFixture fixture;
        // Not alike at all: only the user says they are the same.
        const Document::Pointer first = fixture.add(QStringLiteral("Tidal energy in estuaries"));
        const Document::Pointer second = fixture.add(QStringLiteral("Urban heat islands"));
        fixture.add(QStringLiteral("Protein folding kinetics"));
        QVERIFY(fixture.show());
        // The whole library, so that all three documents have a row to click.
        fixture.clickCollection(fixture.folders.collections.library);
        // The first click has no modifier and selects one row; the next holds Control and adds to
        // it. Each row is looked up just before its click.
        if (picked >= 1)
            fixture.clickRow(fixture.rowOf(first));
        if (picked >= 2)
            fixture.clickRow(fixture.rowOf(second), Qt::ControlModifier);
        QCOMPARE(fixture.documentsView.selectedDocuments().size(), picked);

        fixture.presenter.manualMerge();
        // It takes two documents to merge. The wait lets a late reaction show itself, and the
        // return skips the checks that apply to two.
        if (picked < 2) {
            QTest::qWait(200);
            QVERIFY(fixture.bar.texts.isEmpty());
            QVERIFY(fixture.listShown());
            QVERIFY(!fixture.flagSet());
            return;
        }
        // Two notices come here: "Merge documents." is the first, and the label already shows a
        // later one.
        QCOMPARE(fixture.bar.texts.value(0), QStringLiteral("Merge documents."));
        QCOMPARE(fixture.notice(), QStringLiteral("Merging 2 documents"));
        // Checked without waiting, since a merge by hand has its documents already and needs no
        // search.
        QVERIFY(fixture.duplicatesShown());
        QVERIFY(fixture.flagSet());
        QCOMPARE(fixture.dedupView.model()->rowCount(), 1);
        // Compared as sets, as the order of the two documents within the set does not matter here.
        QCOMPARE(fixture.shownDuplicates().toSet(), (QSet<Document::Pointer> {first, second}));
        QVERIFY(!fixture.throbber()->isVisible());
    }

    // The pane's merge button while duplicates are shown merges the set
    // the view has current, as one undoable step.
    void theMergeButtonMergesTheCurrentSet()
    {
        DedupPresenterFixture fixture;
        const QList<Document::Pointer> set = fixture.pairs(1);
        Folder *folder = fixture.folderWith(set);
        QVERIFY(fixture.show());
        fixture.clickCollection(folder);
        QVERIFY(fixture.search());
        QVERIFY(fixture.duplicatesShown());
        fixture.pane.setAllowMerge(true);
        // Hands both documents to the details pane as the selection of tab 0; the merge button is
        // expected to show up after that.
        fixture.mapper.setDocuments(0, set);
        auto *merge = fixture.pane.findChild<QPushButton *>(QStringLiteral("mergeDocuments"));
        QTRY_VERIFY(merge->isVisible());

        QTest::mouseClick(merge, Qt::LeftButton);
        // The step is on the stack as soon as the click returns, while the view may take a moment
        // to drop the set.
        QCOMPARE(fixture.undoStack.count(), 1);
        QTRY_COMPARE(fixture.dedupView.model()->rowCount(), 0);
        // Both originals end up pending deletion, not just one of them.
        for (const Document::Pointer &document : set)
            QVERIFY(document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }

    void pdfTabsFollowTheDuplicates()
    {
        DedupPresenterFixture fixture;
        const QList<Document::Pointer> set = fixture.pairs(1);
        const Document::Pointer other = fixture.add(QStringLiteral("Tidal energy in estuaries"));
        Folder *folder = fixture.folderWith(set + QList<Document::Pointer> {other});
        QVERIFY(fixture.show());
        fixture.clickCollection(folder);
        QVERIFY(fixture.search());
        // No document row is current yet, so the one that is current after the next click was
        // chosen through its tab.
        QCOMPARE(fixture.dedupView.currentIndex().parent(), QModelIndex());
        const int ofDuplicate = fixture.openViewer(set.at(1));
        const int ofOther = fixture.openViewer(other);

        fixture.clickTab(ofDuplicate);
        QCOMPARE(fixture.currentDuplicate(), set.at(1));
        QVERIFY(fixture.checkBoxes()->isDeduplicationView());
        QVERIFY(!fixture.panel()->isHidden());

        // This document belongs to no set. The pane leaves its duplicates mode, but the view keeps
        // its current row.
        fixture.clickTab(ofOther);
        QVERIFY(!fixture.checkBoxes()->isDeduplicationView());
        QVERIFY(fixture.panel()->isHidden());
        QCOMPARE(fixture.currentDuplicate(), set.at(1));

        // Back on the library tab the duplicates are still shown, so the pane returns to its
        // duplicates mode.
        fixture.clickTab(0);
        QVERIFY(fixture.checkBoxes()->isDeduplicationView());
        QVERIFY(!fixture.panel()->isHidden());
    }

    void aDocumentLeavingTheDuplicatesClosesItsTabs()
    {
        DedupPresenterFixture fixture;
        const Document::Pointer third
                = fixture.add(QStringLiteral("Sediment transport in river deltas"));
        // The first title of pairs() is the one used above, so the search finds one set of three.
        const QList<Document::Pointer> set = fixture.pairs(1) << third;
        Folder *folder = fixture.folderWith(set);
        QVERIFY(fixture.show());
        fixture.clickCollection(folder);
        QVERIFY(fixture.search());
        QCOMPARE(fixture.shownDuplicates().size(), 3);
        // The third document gets two tabs with another document's tab between them, so closing
        // has to find both. Three viewers and the library tab make four.
        fixture.openViewer(third);
        fixture.openViewer(set.at(0));
        fixture.openViewer(third);
        QCOMPARE(fixture.tabController.tabCount(), 4);

        // The user takes the third document out of the set.
        QVERIFY(fixture.dedupView.selectDocument(third));
        auto *notADuplicate
                = fixture.panel()->findChild<QPushButton *>(QStringLiteral("notADuplicate"));
        QTRY_VERIFY(notADuplicate->isVisible());
        QTest::mouseClick(notADuplicate, Qt::LeftButton);

        // Both tabs of the third document go, 4 - 2 = 2, which leaves the library and one viewer.
        QTRY_COMPARE(fixture.tabController.tabCount(), 2);
        QCOMPARE(fixture.tabController.viewerTabForDocument(third, QString()), -1);
        // The remaining viewer was opened at index 2 and moved to 1 when the tab before it closed.
        QCOMPARE(fixture.tabController.viewerTab(1)->document(), set.at(0));
    }

    // A count that changes while the duplicates are shown is no new entry:
    // the pane, closed before, closes again on leaving.
    void aChangedCountKeepsThePaneStateOfEntering()
    {
        DedupPresenterFixture fixture;
        Folder *folder = fixture.folderWith(fixture.pairs(2));
        QVERIFY(fixture.show());
        fixture.splitter.ensureCollapsablePaneIsNotVisible();
        fixture.clickCollection(folder);
        QVERIFY(fixture.search());
        QTRY_VERIFY(fixture.paneOpen());

        // One set is not a duplicate after all.
        fixture.dedupView.selectRow(fixture.dedupView.model()->index(0, 0));
        // Works on the set selected above. The count drops from 2 to 1 and the notice follows at
        // once, without a new search.
        fixture.dedupView.notADuplicate();
        QCOMPARE(fixture.notice(), QStringLiteral("1 set of duplicates found in 'Reading'"));
        QVERIFY(fixture.duplicatesShown());

        fixture.closeNotice();
        QVERIFY(fixture.listShown());
        QTest::qWait(50);
        // Had the pane's state been noted again when the count changed, it would have been noted
        // as open and would stay open now.
        QVERIFY(!fixture.paneOpen());
    }

    void theTitleColumnStartsWhereTheListsDoes()
    {
        DedupPresenterFixture fixture;
        Folder *folder = fixture.folderWith(fixture.pairs(1));
        QVERIFY(fixture.show());
        fixture.clickCollection(folder);
        const int title = fixture.documentsView.currentColumns().indexOf(DocumentEnums::TitleField);
        // Other columns come before the title, so its start is not simply the left edge, where any
        // two views would agree.
        QVERIFY(title > 0);
        // Measured before the search, while the list is still visible and laid out.
        const int listTitleStart = fixture.table.horizontalHeader()->sectionViewportPosition(title);
        QVERIFY(listTitleStart > 0);

        QVERIFY(fixture.search());
        // Both views fill the same area of the layout, so equal positions in their viewports mean
        // that the titles line up on screen.
        QCOMPARE(fixture.dedupView.header()->sectionViewportPosition(
                         DeduplicationTreeModel::TitleColumn),
                 listTitleStart);
    }
};

// As the test class is defined in this source file, its moc output has to be included below it.
CORVANTA_TEST_CLASS(DeduplicationFilterPresenterTest)
#include "tst_DeduplicationFilterPresenter.moc"
