/*
 * Drives a real main window over a small prepared library and checks what follows from selecting
 * collections, documents, filter values and search terms. SelectionWindow fills the fixture's
 * library before the window opens, then offers helpers that click, type and read back what the
 * window shows. Each test builds its own SelectionWindow, calls show(), picks a collection with
 * click() and then compares list titles, notices, action states or view modes. Much of the
 * window's work runs through queued calls and searches that finish later, so steps are separated
 * by QTRY macros or searchesSettled(). A check made without waiting states that the effect is
 * there as soon as the triggering call returns.
 */
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/ExternalLibraryGroup.h"
#include "data/FieldsModel.h"
#include "data/FiltersModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/search/SearchFilter.h"
#include "data/sync/RecentlyReadService.h"
#include "entryView/EntryView.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "remote/RemoteStatus.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/details/FieldsTreeView.h"
#include "ui/lists/FiltersView.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/widgets/CompactLabel.h"
#include "ui/chrome/SearchField.h"
#include "ui/widgets/ComboBoxNoWheel.h"
#include "ui/widgets/LabelWithPixmap.h"

#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QtTest>

// A window over a library with tagged and authored documents, folders and
// groups of each kind, driven through its collections tree, documents list,
// filter pane and search field.
class SelectionWindow
{
public:
    // Everything is added before show(), and tests that need files or dates on these documents
    // also set them before they open the window. The tags overlap on purpose: "b" is on Article
    // and Book, "a" only on Article, so choosing "b" lists two documents and adding "a" narrows
    // the list to one.
    SelectionWindow()
    {
        Group *personal = f.personal();
        reading = f.addFolder(personal, QStringLiteral("Reading"));
        article = f.addDocument(personal, QStringLiteral("Article"));
        article->setType(DocumentEnums::JournalArticle);
        article->setTags({QStringLiteral("a"), QStringLiteral("b")});
        // An author is a list of name parts; the filter pane joins them, so this one is searched
        // as author:"Smith J".
        article->setFieldValue(DocumentEnums::AuthorsField,
                               QVariant::fromValue(QList<QStringList> {{"Smith", "J"}}));
        book = f.addDocument(personal, QStringLiteral("Book"));
        book->setType(DocumentEnums::Book);
        book->setTags({QStringLiteral("b"), QStringLiteral("say \"hi\"")});
        // Its tag "say" is the first word of Book's tag say "hi", which lets a test tell a whole
        // quoted term from one cut short at the inner quote.
        quoted = f.addDocument(personal, QStringLiteral("Said"));
        quoted->setTags({QStringLiteral("say")});
        // Article is the one document in "Reading". The highlight test and the folder search that
        // must not find Book both rest on this.
        reading->accept({article});
        // One document in each shared group, such as "Paper of Lab". They do not count in "All
        // Documents", where the tests expect just the three personal titles.
        for (const char *name : {"Followed", "Frozen", "Crowded", "Lab"})
            f.addDocument(f.addSharedGroup(QLatin1String(name)),
                          QStringLiteral("Paper of %1").arg(QLatin1String(name)));
        // The last argument puts the document in the trash: it is the single row expected there
        // and is absent from "All Documents".
        f.addDocument(personal, QStringLiteral("Binned"), true);
    }

    // Must be called before the helpers that use window. Returns null when the fixture cannot open
    // a window, so callers check the result first.
    MainWindow *show()
    {
        window = f.show();
        // Fixes the starting view, since selectRows() clicks in the table. Tests that need another
        // view set it after this call.
        if (window)
            window->documentsView()->setViewMode(DocumentsView::TableView);
        return window;
    }

    // The window's own store, once it is open.
    Group *group(const QString &name) const
    {
        // Matches by exact name and gives the first hit, or null if no group has that name.
        for (Group *group : IDatabaseService::instance()->dataStore()->groups()) {
            if (group->name() == name)
                return group;
        }
        return nullptr;
    }

    // Looks only through the rows now listed, so the right collection must be selected and loaded
    // first. Gives a null pointer when the title is not shown.
    Document::Pointer windowDocument(const QString &title) const
    {
        for (int row = 0; row < window->documentsView()->rowCount(); ++row) {
            const Document::Pointer document = window->documentsView()->documentForRow(row);
            if (document->fieldValue<QString>(DocumentEnums::TitleField) == title)
                return document;
        }
        return {};
    }

    // A file beside the library that documents can hold; empty on failure.
    QString localFile(const QString &name) const
    {
        const QString path = QDir(f.library.folder()).filePath(name);
        QFile file(path);
        // The file is closed when this function returns, so its content is written out before a
        // caller hands the path to a document.
        if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n") < 0)
            return QString();
        return path;
    }

    FiltersView *tree() const { return f.find<FiltersView>("foldersView"); }

    // Searches depth first and returns the first match, a parent before its children. Gives an
    // invalid index if nothing matches. The index is not persistent, so look it up again after the
    // tree may have changed instead of keeping it.
    QModelIndex treeIndex(const QString &label, const QModelIndex &parent = QModelIndex()) const
    {
        const QAbstractItemModel *model = tree()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            // Labels may carry markup, which is stripped before comparing: "<b>Lab</b>" matches
            // "Lab". The whole remaining text must be equal, not just a part of it.
            if (index.data().toString().remove(QRegularExpression("<[^>]*>")) == label)
                return index;
            const QModelIndex below = treeIndex(label, index);
            if (below.isValid())
                return below;
        }
        return {};
    }

    // Selects a collection as a user would, with a mouse click on its row. Returns false if no row
    // has the label. The list may still be loading on return, so callers wait for the titles or
    // the mode they expect.
    bool click(const QString &label)
    {
        // A row inside a collapsed branch has an empty visual rectangle, so there would be no
        // point to click. Expanding and then scrolling gives the row a place in the viewport.
        tree()->expandAll();
        const QModelIndex index = treeIndex(label);
        if (!index.isValid())
            return false;
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree()->visualRect(index).center());
        // The window follows the tree through queued calls.
        QCoreApplication::processEvents();
        // A queued call may itself queue another; the second pass delivers those posted during the
        // first.
        QCoreApplication::processEvents();
        return true;
    }

    // Sorted by default, for checks on which documents are listed. Pass false to keep the list's
    // own order, needed for row numbers and for tests of the ordering itself.
    QStringList titles(bool sorted = true) const
    {
        QStringList shown;
        DocumentsView *view = window->documentsView();
        for (int row = 0; row < view->rowCount(); ++row)
            shown.append(view->documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField));
        if (sorted)
            shown.sort();
        return shown;
    }

    // Clicks the rows of the list, the first alone, the others with Ctrl.
    void selectRows(const QStringList &wanted)
    {
        // Works on the table only, so the documents view must be in TableView, as show() leaves
        // it.
        auto *table = f.find<DocumentsTableView>("documentsTableView");
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (const QString &title : wanted) {
            // The row is counted in the documents view and then used in the table's model, which
            // relies on both having the same order. It is looked up anew for each title.
            const int row = titles(false).indexOf(title);
            // On failure the macro marks the test as failed and returns from this helper alone;
            // the calling test carries on with its next line.
            QVERIFY2(row >= 0, qPrintable(title));
            const QModelIndex index = table->model()->index(row, 4);
            table->scrollTo(index);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
                              table->visualRect(index).center());
            // From the second row on, Ctrl adds to the selection. A plain click would replace it,
            // so each call to this method starts a fresh selection.
            modifiers = Qt::ControlModifier;
        }
        // Events are handled here only after the last click, so the window meets the clicks as one
        // burst. The test of the details pane depends on that.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ComboBoxNoWheel *fieldChooser() const
    {
        // The combo box is recognised by one of its entries. Renaming "Filter by Authors" in the
        // pane would make this return null.
        for (ComboBoxNoWheel *combo : window->findChildren<ComboBoxNoWheel *>()) {
            if (combo->findText(QStringLiteral("Filter by Authors")) >= 0)
                return combo;
        }
        return nullptr;
    }

    // Switches the filter pane to another field by the text of its entry, such as "Filter by My
    // Tags". The values are gathered afterwards, which selectValues() waits for.
    void chooseField(const QString &text)
    {
        ComboBoxNoWheel *combo = fieldChooser();
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        // As the user's pick in the popup: the index changes, then activated.
        combo->setCurrentIndex(index);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex(), so code
        // listening to that signal needs it sent by hand.
        emit combo->activated(index);
    }

    FieldsTreeView *values() const { return window->findChild<FieldsTreeView *>(); }

    // Clicks values of the filter pane, the first alone, the others with Ctrl.
    void selectValues(const QStringList &shown)
    {
        // The order of the texts matters: it is the order of the clicks, and the terms of the
        // resulting query follow it.
        FieldsTreeView *view = values();
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (const QString &text : shown) {
            QModelIndex index;
            // The values are gathered a moment after the list changes.
            TestTime::waitFor([&] {
                // Tried again until a row matches or the wait runs out. If several rows match, the
                // last one is taken, as the loop does not stop at the first.
                for (int row = 0; row < view->model()->rowCount(); ++row) {
                    // "*": the first value after "All".
                    if (view->model()->index(row, 0).data().toString() == text
                        || (text == QLatin1String("*") && row == 1))
                        index = view->model()->index(row, 0);
                }
                return index.isValid();
            });
            // When the wait ends without a match the remaining values are not clicked, and control
            // goes back to the calling test.
            QVERIFY2(index.isValid(), qPrintable(text));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                              view->visualRect(index).center());
            modifiers = Qt::ControlModifier;
        }
    }

    // The filter in front of the list that the filter pane drives.
    SearchFilter *fieldValueFilter() const
    {
        // The two filters are stacked: this one feeds searchFilter(), whose rows the table shows.
        // A document is listed only if it passes both, so the pane's choice and the typed search
        // narrow the list together.
        return qobject_cast<SearchFilter *>(searchFilter()->sourceModel());
    }
    SearchFilter *searchFilter() const
    {
        // The table's own model is a proxy over the search filter, so the filter is one step down.
        // Both casts yield null if another model is put into this chain.
        auto *columns = qobject_cast<QAbstractProxyModel *>(
                f.find<DocumentsTableView>("documentsTableView")->model());
        return qobject_cast<SearchFilter *>(columns->sourceModel());
    }

    // Where the user types into the tool bar's search field.
    QLineEdit *searchEdit() const
    {
        // Typing here goes through the field's real key handling, Escape included, unlike the
        // tests that emit searchUpdated themselves.
        return window->mainToolBar()->searchField()->findChild<QLineEdit *>();
    }

    bool searchesSettled() const
    {
        // Waits until neither of the stacked filters is searching. Returns false if that takes
        // longer than 15 seconds, so callers wrap it in QVERIFY. The list or the notice may still
        // follow a moment later, which is why most checks after it use QTRY.
        return TestTime::waitFor(
                [this] {
                    return !fieldValueFilter()->searchInProgress()
                            && !searchFilter()->searchInProgress();
                },
                15000);
    }

    int filterEvents() const
    {
        // Counts over the whole log, so only the difference between two calls tells what a step
        // has logged.
        EventLog *log = window->eventLog();
        int events = 0;
        for (int i = 0; i < log->count(); ++i)
            events += log->fetchEvent(i).type() == Event::FilterByField ? 1 : 0;
        return events;
    }

    // Gives the notice as plain text, without its markup, and an empty string when the bar has no
    // notice. Tests may therefore compare against the words a reader sees.
    QString barText() const
    {
        const Notification::Pointer shown
                = f.find<NotificationBar>("libraryNotificationBar")->currentNotification();
        // The notice is rich text, as the bar shows it.
        return shown ? QTextDocumentFragment::fromHtml(shown->text()).toPlainText() : QString();
    }

    QAction *action(const char *name) const { return window->windowAction(QLatin1String(name)); }
    // Reads a state flag as it stands now. After a click, wait for some effect of it before
    // trusting the answer.
    bool state(ActionStateManager::State flag) const
    {
        return window->actionStateManager().stateEnabled(flag);
    }

    // Declared first and so destroyed last: the document pointers below are released before the
    // fixture they came from.
    MainWindowFixture f;
    MainWindow *window = nullptr;
    // Filled by the constructor and not deleted here.
    Folder *reading = nullptr;
    // The documents as the fixture made them. The window opens a store of its own, so a test that
    // needs the window's counterpart looks it up by uuid or through windowDocument().
    Document::Pointer article;
    Document::Pointer book;
    Document::Pointer quoted;
};

// A function ending in _data supplies rows, and Qt Test runs the function of the same name once
// for each row. No window is shared between tests or rows.
class MainWindowSelectionTest : public QObject
{
    Q_OBJECT

    static QString publicText()
    {
        // The tests compare these notices word for word, after markup is removed, so a change of
        // wording in the program has to be made here too.
        return QStringLiteral("This is a public group which you are following. If you wish to "
                              "edit these documents you can drag and drop them to your library "
                              "or another group.");
    }
    static QString externalText()
    {
        return QStringLiteral("This is an external library group, which is read only. "
                              "Documents, files and folders in the group cannot be modified or "
                              "moved.");
    }

private slots:
    // Qt Test runs this once before the first test, so the class is set up before any
    // SelectionWindow creates documents.
    void initTestCase() { Document::initClass(); }

    // An empty "bar" means that the bar must stay as it was before the click, and an empty
    // "message" means that the label under the list must be hidden.
    void collectionNotices_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("message");
        QTest::newRow("followed public group") << "Followed" << publicText() << QString();
        QTest::newRow("external library") << "External Library" << externalText() << QString();
        QTest::newRow("frozen group") << "Frozen" << QString() << "Frozen until renewed";
        QTest::newRow("space warning") << "Crowded" << QString() << "Almost out of space";
        QTest::newRow("plain group") << "Lab" << QString() << QString();
        QTest::newRow("library") << "All Documents" << QString() << QString();
    }

    // The bar above the list says why a group cannot be edited; the message
    // under it shows the group's service status, for the frozen state first.
    void collectionNotices()
    {
        QFETCH(QString, label);
        QFETCH(QString, bar);
        QFETCH(QString, message);
        // Permissions and statuses are set on the window's own groups after it has opened, and
        // before any of them is clicked.
        SelectionWindow w;
        QVERIFY(w.show());
        w.group("Followed")->setPermissions(Group::ReadOnly);
        // Read-only as well: the external notice stands instead of the public one.
        w.window->externalGroup()->setPermissions(Group::ReadOnly);
        Group *frozen = w.group("Frozen");
        frozen->setFrozen(true);
        // A space warning too: the frozen state wins.
        frozen->setSpaceWarning(true);
        // The space warning comes first in the list on purpose: taking simply the first status
        // would show "Frozen group is full" and fail the row that expects "Frozen until renewed".
        frozen->setStatuses({RemoteStatus(RemoteEnums::SpaceWarningStatus, "Frozen group is full", {}),
                             RemoteStatus(RemoteEnums::FrozenStatus, "Frozen until renewed", {})});
        Group *crowded = w.group("Crowded");
        crowded->setSpaceWarning(true);
        crowded->setStatuses({RemoteStatus(RemoteEnums::SpaceWarningStatus, "Almost out of space", {})});

        // A group with a status first, so that the message must hide again.
        QVERIFY(w.click(label == "Frozen" ? "Crowded" : "Frozen"));
        auto *messageLabel = w.f.find<LabelWithPixmap>("libraryMessage");
        QVERIFY(messageLabel->isVisible());
        // Neither "Frozen" nor "Crowded" is read only, so this is the bar's text without a group
        // notice, the baseline for rows that expect none.
        const QString before = w.barText();

        QVERIFY(w.click(label));
        // For a row without a message this waits until the label left visible by the first group
        // has gone. It fails if the old status stays on.
        QTRY_COMPARE(messageLabel->isVisible(), !message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(messageLabel->currentNotification()->text(), message);
        // One notice at most, and only for a group that cannot be edited.
        QCOMPARE(w.barText(), bar.isEmpty() ? before : bar);
    }

    // The trash is its own view: nothing can be added there, and the list
    // keeps a column layout of its own.
    void trashSwitchesModeStatesAndColumns()
    {
        // Goes from library to trash and back, and compares mode, states and column widths at each
        // stop.
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        // The column check needs the EntryView to be the visible list, so this replaces the table
        // view that show() sets.
        window->documentsView()->setViewMode(DocumentsView::EntryDocView);
        QVERIFY(w.click("All Documents"));
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);
        QVERIFY(w.state(ActionStateManager::LibraryCollectionSelected));
        QVERIFY(w.action("addFilesAction")->isEnabled());

        auto *entries = window->findChild<EntryView *>();
        QVERIFY(entries && entries->isVisible());
        QHeaderView *header = entries->horizontalHeader();
        // Walks back from the last section to the last one that is not hidden, since resizing a
        // hidden section would show nothing. Stops at section 0 at the latest.
        int section = header->count() - 1;
        while (section > 0 && header->isSectionHidden(section))
            --section;
        // The width works as a marker: it must be absent in the trash and back again in the
        // library, which proves that the two layouts are kept apart.
        header->resizeSection(section, 333);

        QVERIFY(w.click("Trash"));
        QTRY_COMPARE(window->viewMode(), MainWindow::TrashMode);
        // Only the trashed document is listed.
        QTRY_COMPARE(w.searchFilter()->rowCount(), 1);
        QVERIFY(!w.state(ActionStateManager::LibraryCollectionSelected));
        QVERIFY(!w.action("addFilesAction")->isEnabled());
        QVERIFY(header->sectionSize(section) != 333);

        QVERIFY(w.click("All Documents"));
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);
        QCOMPARE(header->sectionSize(section), 333);
        QVERIFY(w.state(ActionStateManager::LibraryCollectionSelected));
    }

    void recentlyReadListsNewestReadFirst()
    {
        // The files are attached before show(), so the documents the window loads already hold
        // them. Both point to the same file on disk but have different hashes, which keeps their
        // readings apart.
        SelectionWindow w;
        const QString path = w.localFile(QStringLiteral("read.pdf"));
        QVERIFY(!path.isEmpty());
        w.article->setFiles({DocumentFile(QStringLiteral("aaaa"), QUrl::fromLocalFile(path))});
        w.book->setFiles({DocumentFile(QStringLiteral("bbbb"), QUrl::fromLocalFile(path))});
        MainWindow *window = w.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QSharedPointer<RecentlyReadService> service = store->recentlyReadService();
        QVERIFY(service);
        // Readings are recorded against the ids in the window's own store, so the documents are
        // fetched from it by uuid instead of using w.article and w.book.
        const Document::Pointer article = store->documentFromUuid(
                w.article->fieldValue<QString>(DocumentEnums::UuidField));
        const Document::Pointer book
                = store->documentFromUuid(w.book->fieldValue<QString>(DocumentEnums::UuidField));
        QVERIFY(article && book);
        // Taken once, so that the recorded times differ by exactly the minutes given, however long
        // the test runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto read = [&](const Document::Pointer &document, const QString &hash, int minutesAgo) {
            // Another place each time: the same place again is no new reading.
            PdfViewState state(QPointF(1, minutesAgo), 1, {}, {}, {});
            state.setFileId(DocumentFile::Id {int(document->id()), hash});
            state.setTimestamp(now.addSecs(-60 * minutesAgo));
            service->record(state);
        };
        // The book was read 30 minutes ago and the article 10, so the article leads. Titles are
        // compared unsorted because the order is what is being tested.
        read(book, "bbbb", 30);
        read(article, "aaaa", 10);

        QVERIFY(w.click("Recently Read"));
        QTRY_COMPARE(w.titles(false), (QStringList {"Article", "Book"}));

        // The book read again: the service reports it, the list follows.
        read(book, "bbbb", 1);
        QTRY_COMPARE(w.titles(false), (QStringList {"Book", "Article"}));
    }

    void recentlyAddedFollowsTheDuration()
    {
        // Ages of 3, 20 and 60 days fall on different sides of the durations used: 7 days admits
        // Article, 30 adds Book, and 90 adds Said.
        SelectionWindow w;
        w.article->setFieldValue(DocumentEnums::AddedField,
                                 QDateTime::currentDateTime().addDays(-3));
        w.book->setFieldValue(DocumentEnums::AddedField, QDateTime::currentDateTime().addDays(-20));
        w.quoted->setFieldValue(DocumentEnums::AddedField,
                                QDateTime::currentDateTime().addDays(-60));
        MainWindow *window = w.show();
        QVERIFY(window);
        LibraryGroup *library = window->libraryGroup();
        // Sets a known starting value, so that the later change to 30 is a real change.
        library->setRecentlyAddedDuration(7);
        auto *folderFilter = window->findChild<FolderDocumentsFilter *>();
        QVERIFY(folderFilter);

        // Elsewhere a new duration leaves the list alone.
        QVERIFY(w.click("All Documents"));
        QTRY_COMPARE(w.titles().size(), 3);
        // The spies start only after the list has loaded. Signals from the loading itself would
        // otherwise be counted.
        QSignalSpy relaid(folderFilter, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(folderFilter, &QAbstractItemModel::modelReset);
        library->setRecentlyAddedDuration(30);
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
        // unwanted refresh time to show itself.
        QTest::qWait(50);
        QCOMPARE(relaid.count() + reset.count(), 0);

        // The duration of 30 set while another collection was selected must hold now. The changes
        // after this have to reach the list without a new click.
        QVERIFY(w.click("Recently Added"));
        QTRY_COMPARE(w.titles(), (QStringList {"Article", "Book"}));
        library->setRecentlyAddedDuration(7);
        QTRY_COMPARE(w.titles(), QStringList {"Article"});
        library->setRecentlyAddedDuration(90);
        QTRY_COMPARE(w.titles(), (QStringList {"Article", "Book", "Said"}));
    }

    // What the selection turns on, and what the tree and the fields page
    // learn from it.
    void selectedDocumentsSetStatesAndHighlights()
    {
        SelectionWindow w;
        const QString path = w.localFile(QStringLiteral("local.pdf"));
        QVERIFY(!path.isEmpty());
        // Only Article gets a local file. The rename action is expected to be enabled for it and
        // disabled for Book, which has none.
        w.article->setFiles({DocumentFile(QStringLiteral("aaaa"), QUrl::fromLocalFile(path))});
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("All Documents"));
        QTRY_COMPARE(w.titles().size(), 3);
        QAction *rename = w.action("renameDocumentAction");
        QVERIFY(rename);

        w.selectRows({"Article"});
        QTRY_VERIFY(w.state(ActionStateManager::DocumentsSelected));
        QVERIFY(!w.state(ActionStateManager::MultipleDocumentsSelected));
        QTRY_VERIFY(rename->isEnabled());
        QCOMPARE(window->documentsType(), int(DocumentEnums::JournalArticle));
        // The tree marks the folder that holds the one selected document.
        QTRY_VERIFY(w.treeIndex("Reading").data(FiltersModel::HighlightRole).toBool());

        w.selectRows({"Book"});
        QTRY_VERIFY(!rename->isEnabled());
        QVERIFY(!w.treeIndex("Reading").data(FiltersModel::HighlightRole).toBool());

        // Article is selected alone for a moment before Book joins it, so the test waits for the
        // state that only a multiple selection sets.
        w.selectRows({"Article", "Book"});
        QTRY_VERIFY(w.state(ActionStateManager::MultipleDocumentsSelected));
        QVERIFY(w.state(ActionStateManager::DocumentsSelected));
        QCOMPARE(window->selectedDocumentsOfWindow().size(), 2);
        // A journal article and a book have no type in common, which is reported as -1.
        QCOMPARE(window->documentsType(), -1);
        QVERIFY(!w.treeIndex("Reading").data(FiltersModel::HighlightRole).toBool());
    }

    // Clicks in quick succession show their documents in the details pane
    // once: each showing combines every selected document, which for the
    // thousands an import selects is costly.
    void detailsPaneFollowsABurstOfSelectionOnce()
    {
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("All Documents"));
        QTRY_COMPARE(w.titles().size(), 3);
        PropertiesContextMapper *mapper = window->propertiesContextMapper();
        QVERIFY(mapper);
        // Created after the list has loaded, so that it counts only what the clicks below cause.
        QSignalSpy shown(mapper, &PropertiesContextMapper::activeDocumentsChanged);
        DocumentEditor *editor = w.f.find<DetailsNotesPane>("detailsNotesPane")->documentEditor();

        w.selectRows({"Said", "Article", "Book"});
        QTRY_VERIFY(!shown.isEmpty());
        // Waiting for the first signal is not enough: a second one could come late. The pause lets
        // it arrive before the count is compared with 1.
        QTest::qWait(100);
        QCOMPARE(shown.count(), 1);
        const auto documents = shown.first().first().value<QList<Document::Pointer>>();
        // Compared as sets, since the order in which the documents are passed on does not matter.
        QCOMPARE(QSet<Document::Pointer>(documents.cbegin(), documents.cend()),
                 QSet<Document::Pointer>({w.windowDocument("Said"), w.windowDocument("Article"),
                                          w.windowDocument("Book")}));
        // The tags all three share: none.
        QVERIFY(editor->document()->tags().isEmpty());

        w.selectRows({"Article", "Book"});
        // The spy keeps counting: one showing from the first burst and one from this, though this
        // too takes two clicks.
        QTRY_COMPARE(shown.count(), 2);
        // Article has "a" and "b", Book has "b" and say "hi", so "b" is the one tag they share.
        QCOMPARE(editor->document()->tags(), QStringList({QStringLiteral("b")}));
    }

    void filterPaneMakesFieldTerms_data()
    {
        // The terms of a query narrow each other: tag "b" alone would list Article and Book, and
        // with "a" only Article is left. Swapping the clicks swaps the terms but not the result.
        // Adding "a" while "All" is selected leaves the query empty, so all three documents stay
        // listed.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("two tags") << "Filter by My Tags" << QStringList {"a", "b"}
                                  << "tag:\"a\" tag:\"b\"" << QStringList {"Article"};
        QTest::newRow("two tags, other order") << "Filter by My Tags" << QStringList {"b", "a"}
                                               << "tag:\"b\" tag:\"a\"" << QStringList {"Article"};
        QTest::newRow("after All") << "Filter by My Tags" << QStringList {"All", "a"} << QString()
                                   << QStringList {"Article", "Book", "Said"};
        QTest::newRow("author") << "Filter by Authors" << QStringList {"*"}
                                << "author:\"Smith J\"" << QStringList {"Article"};
        // The quote would end the term early and let "Said" in.
        QTest::newRow("quoted value") << "Filter by My Tags" << QStringList {"say \"hi\""}
                                      << "tag:\"say hi\"" << QStringList {"Book"};
    }

    void filterPaneMakesFieldTerms()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, chosen);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        SelectionWindow w;
        QVERIFY(w.show());
        QVERIFY(w.click("All Documents"));
        // Waits for the full list first, because the pane offers values gathered from the listed
        // documents.
        QTRY_COMPARE(w.titles().size(), 3);
        w.chooseField(field);
        w.selectValues(chosen);
        QVERIFY(w.searchesSettled());
        QTRY_COMPARE(w.titles(), shown);
        // Comparing the query as well as the titles matters, as different queries can list the
        // same documents.
        QCOMPARE(w.fieldValueFilter()->searchText(), query);
    }

    void filterPaneStartsOnAuthorsAndResetsOnSwitch()
    {
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("All Documents"));
        // Without a stored choice the pane starts on the authors.
        QCOMPARE(w.fieldChooser()->currentText(), QStringLiteral("Filter by Authors"));
        QCOMPARE(qobject_cast<FieldsModel *>(w.values()->model())->fields().value(0),
                 DocumentEnums::AuthorsField);

        w.chooseField("Filter by My Tags");
        w.selectValues({"b"});
        QTRY_COMPARE(w.titles(), (QStringList {"Article", "Book"}));
        // Taken after the choice of "b" was logged. The same number is expected later: resetting
        // the pane on a switch of field must not count as filtering by a field.
        const int events = w.filterEvents();
        QVERIFY(events > 0);

        w.chooseField("Filter by Author Keywords");
        // Checked without waiting: the old field's query must be gone as soon as the switch
        // returns, or the tag "b" would go on filtering under the new field.
        QCOMPARE(w.fieldValueFilter()->searchText(), QString());
        const QModelIndexList selected = w.values()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("All"));
        QCOMPARE(w.filterEvents(), events);
        QVERIFY(w.searchesSettled());
        QTRY_COMPARE(w.titles(), (QStringList {"Article", "Book", "Said"}));
    }

    void searchFieldSearchesTheLibrary()
    {
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("All Documents"));
        QTRY_COMPARE(w.titles().size(), 3);
        // Any view other than SearchView would do here; it is the one that must come back when the
        // search is cleared.
        window->documentsView()->setViewMode(DocumentsView::CitationsView);
        SearchField *field = window->mainToolBar()->searchField();

        field->setText(QStringLiteral("Article"));
        // setText() fills the field and the signal starts the search, so the test does not depend
        // on how typing is timed.
        emit field->searchUpdated(QStringLiteral("Article"));
        // The notice must say that a search is running before control returns to the event loop,
        // hence no waiting here.
        QVERIFY(w.barText().startsWith(QStringLiteral("Searching for \"Article\"")));
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::SearchView);
        QVERIFY(w.searchesSettled());
        QTRY_VERIFY(w.barText().contains(QStringLiteral("Results for \"Article\"")));
        QCOMPARE(w.titles(), QStringList {"Article"});

        field->setText(QStringLiteral("Zeppelin"));
        emit field->searchUpdated(QStringLiteral("Zeppelin"));
        QVERIFY(w.searchesSettled());
        QTRY_VERIFY2(w.barText().startsWith(QStringLiteral("No results for \"Zeppelin\"")),
                     qPrintable(w.barText()));
        // A search without results must leave an empty list, not the rows of the search before it.
        QCOMPARE(w.titles(), QStringList());

        field->setText(QString());
        emit field->searchUpdated(QString());
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
        QVERIFY(w.searchesSettled());
        QTRY_COMPARE(w.titles().size(), 3);

        // Later searches return to the same view.
        QTest::qWait(100);
        QVERIFY(w.searchesSettled());
        // The second round shows that the view to return to is still CitationsView and was not
        // replaced by SearchView during the first searches.
        field->setText(QStringLiteral("Book"));
        emit field->searchUpdated(QStringLiteral("Book"));
        QVERIFY(w.searchesSettled());
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::SearchView);
        field->setText(QString());
        emit field->searchUpdated(QString());
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
    }

    // The search notice's "All Documents" link takes a search that found
    // nothing in a folder to the whole library.
    void searchNoticeLinkSearchesAllDocuments()
    {
        // "Book" is in the library but not in "Reading", so the search fails in the folder and
        // succeeds once it runs over all documents.
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("Reading"));
        QTRY_COMPARE(w.titles(), QStringList {"Article"});
        SearchField *field = window->mainToolBar()->searchField();
        field->setText(QStringLiteral("Book"));
        emit field->searchUpdated(QStringLiteral("Book"));
        QVERIFY(w.searchesSettled());
        QTRY_VERIFY2(w.barText().startsWith(QStringLiteral("No results for \"Book\" in \"Reading\"")),
                     qPrintable(w.barText()));
        QVERIFY(w.barText().contains(QStringLiteral("Search in All Documents")));
        QCOMPARE(w.titles(), QStringList());

        auto *label = w.f.find<NotificationBar>("libraryNotificationBar")
                              ->findChild<CompactLabel *>(QStringLiteral("notificationBarTextLabel"));
        QVERIFY(label);
        // The label reports a click on the link so.
        emit label->linkActivated(QStringLiteral("searchIn://allDocuments"));
        // The move is made later, not inside the signal: right after it the tree still stands on
        // "Reading". The next line waits for the change.
        QCOMPARE(w.tree()->currentIndex(), w.treeIndex(QStringLiteral("Reading")));
        QTRY_COMPARE(w.tree()->currentIndex(), w.treeIndex(QStringLiteral("All Documents")));
        QVERIFY(w.searchesSettled());
        // The search text has to survive the change of collection. If it were dropped, all three
        // titles would be listed.
        QTRY_COMPARE(w.titles(), QStringList {"Book"});
        QTRY_VERIFY2(w.barText().startsWith(
                             QStringLiteral("Results for \"Book\" in \"All Documents\"")),
                     qPrintable(w.barText()));
    }

    void escapeClearsTheSearch_data()
    {
        // Escape might also be taken as leaving full screen, so the same steps run in both window
        // states and the state must not change.
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("window") << false;
        QTest::newRow("full screen") << true;
    }

    void escapeClearsTheSearch()
    {
        QFETCH(bool, fullScreen);
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("All Documents"));
        window->documentsView()->setViewMode(DocumentsView::CitationsView);
        w.chooseField("Filter by My Tags");
        w.selectValues({"b"});
        QVERIFY(w.searchesSettled());
        // The filter pane is narrowed first, so that Escape has two things to clear: the tag "b"
        // leaves two documents, and the typed "Article" then leaves one.
        QTRY_COMPARE(w.titles(), (QStringList {"Article", "Book"}));
        QLineEdit *edit = w.searchEdit();
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("Article"));
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::SearchView);
        QVERIFY(w.searchesSettled());
        QTRY_COMPARE(w.titles(), QStringList {"Article"});
        // Full screen once the window has settled from its first show. The
        // test screen (800 by 600) is narrower than the window's least width:
        // a later change of that least size would resize the window, and a
        // resize takes the window out of full screen without a word.
        if (fullScreen) {
            window->setMinimumSize(1, 1);
            window->setFullScreen(true);
        }
        // Also checked in the plain window row, where it confirms that the window is not in full
        // screen to begin with.
        QTRY_COMPARE(window->windowState().testFlag(Qt::WindowFullScreen), fullScreen);

        QTest::keyClick(edit, Qt::Key_Escape);
        // The field, the window state and the pane are checked at once after the key; the view and
        // the list may follow later and are waited for.
        QCOMPARE(edit->text(), QString());
        QCOMPARE(window->windowState().testFlag(Qt::WindowFullScreen), fullScreen);
        // The search and the filter pane's choice are both gone.
        QCOMPARE(w.fieldValueFilter()->searchText(), QString());
        const QModelIndexList selected = w.values()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("All"));
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
        QVERIFY(w.searchesSettled());
        QTRY_COMPARE(w.titles(), (QStringList {"Article", "Book", "Said"}));
        // Checked again after the list has settled, in case work that ran later has taken the
        // window out of full screen.
        QCOMPARE(window->windowState().testFlag(Qt::WindowFullScreen), fullScreen);
        QCOMPARE(window->isViewerFullScreen(), fullScreen);
    }

    void searchTypedRightAfterEscapeShowsItsResults()
    {
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("All Documents"));
        QTRY_COMPARE(w.titles().size(), 3);
        window->documentsView()->setViewMode(DocumentsView::CitationsView);
        QLineEdit *edit = w.searchEdit();
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("Article"));
        QTRY_COMPARE(w.titles(), QStringList {"Article"});

        // Cleared and typed again at once, as a quick typist does.
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClicks(edit, QStringLiteral("Book"));
        // Says where the typed text stopped: in the field, or before it.
        const auto state = [&] {
            return QStringLiteral("search \"%1\", field \"%2\" (%3, %4)")
                    .arg(w.searchFilter()->searchText(), edit->text(),
                         edit->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                         edit->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        };
        // If clearing finishes late it must not wipe out the new text or its search. The message
        // shows whether the text was lost in the field or on its way to the filter.
        QTRY_VERIFY2(w.searchFilter()->searchText() == QLatin1String("Book"), qPrintable(state()));
        QVERIFY(w.searchesSettled());
        // Gives late work from the clearing a chance to run before the titles and the view are
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(w.titles(), QStringList {"Book"});
        QCOMPARE(window->documentsView()->viewMode(), DocumentsView::SearchView);

        // Typing straight after Escape must not make SearchView the view to return to: clearing
        // once more still leads back to CitationsView.
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
    }

    void emptyFiltersDismissTheNoticeWhileEnabled_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void emptyFiltersDismissTheNoticeWhileEnabled()
    {
        QFETCH(bool, enabled);
        SelectionWindow w;
        MainWindow *window = w.show();
        QVERIFY(window);
        QVERIFY(w.click("All Documents"));
        SearchField *field = window->mainToolBar()->searchField();
        emit field->searchUpdated(QStringLiteral("Article"));
        QVERIFY(w.searchesSettled());
        QTRY_VERIFY(!w.barText().isEmpty());
        // Set after the search has put up its notice and before the search is cleared, so only the
        // clearing meets the changed state.
        w.values()->setEnabled(enabled);
        emit field->searchUpdated(QString());
        QVERIFY(w.searchesSettled());
        // With the values view enabled, the empty search removes the notice; with it disabled, the
        // notice for "Article" stays.
        QTRY_COMPARE(w.barText().isEmpty(), enabled);
    }
};

// Q_OBJECT is used in a source file, so the .moc include has to stay below the class it belongs
// to.
CORVANTA_TEST_CLASS(MainWindowSelectionTest)
#include "tst_MainWindowSelection.moc"
