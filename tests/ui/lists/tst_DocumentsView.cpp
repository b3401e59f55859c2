/*
 * Exercises the documents list over a real library store and checks what a user would notice:
 * columns, sorting, selection, repainting, drag and drop, tool tips, row heights and the optional
 * entry table. A test builds its own fixture, adds documents, calls show() and then acts on the
 * view or sends events to its widgets. show() links the store's documents through the collection,
 * field and search filters into the view, so documents and collection belong in place before it.
 * The view gives the table a ColumnFilter as its model, and the tests read shown columns and sort
 * state back from that. Sections are looked up by field, because mode, read-only state and
 * temporary columns shift them.
 */
#include "common/DocumentsViewSetup.h"
#include "common/PaintRegionRecorder.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/DocumentsTableFixture.h"
#include "data/Folder.h"
#include "data/FolderDocumentsFilter.h"
#include "data/search/SearchFilter.h"
#include "entryView/DocEntryProvider.h"
#include "entryView/EntryController.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryView.h"
#include "shared/ColumnFilter.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/DocumentsViewEventFilter.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QSettings>
#include <QtTest>

using Field = DocumentEnums::Field;
using FieldList = QList<DocumentEnums::Field>;

// The documents list as the main window configures it, over the model chain
// of a real library store: documents, collection, field query, search box;
// with the entry table of the main document list when asked for.
class DocumentsViewFixture
{
public:
    // Members are built in the order they are declared, so store exists when library is read from
    // it. Without the entry table the controller stays null, and show() then skips everything that
    // concerns the entry window.
    explicit DocumentsViewFixture(bool withEntryTable = false)
        : library(store->groupFromId(0))
        , controller(withEntryTable ? new EntryController(&entryWindow) : nullptr)
        , view(&table, controller, nullptr)
    {
        // The column lists per mode are in place before show() hands over a model, so the first
        // layout already uses them.
        configureDocumentsViewAsMainWindow(view);
        // Small enough that forty rows have to scroll, and tall enough that a single row leaves
        // empty space below it; highlightAndScrollTo and rightClickBelowRows depend on this.
        table.resize(700, 300);
    }

    // Shared with the configuration, so expected column lists follow a change there. The layout
    // keys in the tests do spell out the count of 8, and the read-only row relies on star and read
    // being the first two columns.
    static FieldList tableColumns() { return mainWindowTableColumns(); }

    // The author is set before the document joins the library; an empty one leaves the field as
    // the document helper made it. The returned pointer lets a test find the document again
    // whatever row sorting gives it.
    Document::Pointer add(const QString &title, const QString &author = QString())
    {
        Document::Pointer document = DocumentsTableFixture::document(title);
        if (!author.isEmpty())
            document->setFieldValue(DocumentEnums::AuthorsField, author);
        library->addDocuments({document});
        return document;
    }

    // Call once the documents are in the library.
    bool show(DocumentsView::ViewMode mode = DocumentsView::TableView)
    {
        // The chain is linked from the source upwards: documents, then collection, then field
        // query, then search box. The view sees just the last filter, so its row numbers are those
        // of searchFilter and not of the model.
        model.reset(new DocumentsModel(store.store.data()));
        folderFilter.setSourceModel(model.data());
        folderFilter.setFilterObject(collection ? collection : library);
        fieldFilter.setSearchFlags(SearchEngine::SearchFlags(0x05));
        fieldFilter.setSourceModel(&folderFilter);
        searchFilter.setSearchFlags(SearchEngine::SearchFlags(0x7F));
        searchFilter.setSortRole(DocumentsModel::SortRole);
        searchFilter.setSortLocaleAware(true);
        searchFilter.setDynamicSortFilter(true);
        searchFilter.setSourceModel(&fieldFilter);
        folderFilter.ensureUpToDate();
        view.setDocumentsModel(&searchFilter);
        // The entry window is on screen before the provider is set, so the entry table fills at
        // its final size of 800 by 400.
        if (controller) {
            entryWindow.resize(800, 400);
            controller->view()->setGeometry(0, 0, 800, 400);
            entryWindow.show();
            // A window that is not exposed in time makes show() return false, so callers wrap it
            // in QVERIFY to stop before they send events to it.
            if (!QTest::qWaitForWindowExposed(&entryWindow, TestTime::scaled(5000)))
                return false;
            // The provider gets both ends of the chain: the source model and the filtered, sorted
            // list whose rows the entry table has to match.
            provider = new DocEntryProvider(model.data(), &searchFilter, &entryWindow);
            controller->setProvider(provider);
        }
        // Set after the provider, so that switching to the entry table finds its rows and columns
        // available.
        view.setViewMode(mode);
        // The documents view decides which of its lists shows.
        if (mode != DocumentsView::EntryDocView) {
            table.show();
            if (!QTest::qWaitForWindowExposed(&table, TestTime::scaled(5000)))
                return false;
        }
        // The entry model may still be filling when the provider has been set, so wait until it
        // has as many rows as the search filter. Without a controller the result is true at once.
        return !controller || TestTime::waitFor([this] {
            return controller->model()->rowCount() == searchFilter.rowCount();
        });
    }

    // The entry accessors dereference the controller, so they need a fixture built with
    // withEntryTable set to true. Those that map a field to a column also need show(), which
    // creates the provider.
    EntryView *entryTable() const { return controller->view(); }
    QHeaderView *entryHeader() const { return controller->view()->horizontalHeader(); }
    // The entry table keeps a column for a field and hides its section, so visibility is asked of
    // the header. The plain table instead drops columns from its model, see shownColumns().
    bool entryColumnHidden(Field field) const
    {
        return entryHeader()->isSectionHidden(provider->columnForField(field));
    }

    // The filter lists the source columns it lets through, and a source column number is the
    // field's own number. The position in the returned list is the table's section, which is why
    // tests use indexOf(field) as a column; a field not shown gives -1.
    FieldList shownColumns() const
    {
        FieldList fields;
        for (int column : filter()->columns())
            fields.append(Field(column));
        return fields;
    }

    // Null when the table's model is of another type. The filter comes from the view, so it is
    // there only once show() has run.
    ColumnFilter *filter() const { return qobject_cast<ColumnFilter *>(table.model()); }

    // Goes through the view and not the table, so it reads whichever list is active.
    QList<QString> titlesInOrder() const
    {
        QList<QString> titles;
        for (int row = 0; row < view.rowCount(); ++row)
            titles.append(view.documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField));
        return titles;
    }

    // In viewport coordinates, as mouse and drop events expect. The row has to be scrolled into
    // view for the point to hit it.
    QPoint rowCentre(int row) const
    {
        return table.visualRect(table.model()->index(row, 0)).center();
    }

    // First member on purpose: library is read from it during construction, and members are
    // destroyed in reverse order, so it outlives the models, filters and widgets that refer to its
    // documents.
    TestLibraryStore store;
    Group *library;
    // The collection shown; the library when null.
    Filter *collection = nullptr;
    // Created in show() rather than with the fixture, so it starts from a library already filled.
    // It is declared ahead of the filters and the view and so is destroyed after them.
    QScopedPointer<DocumentsModel> model;
    FolderDocumentsFilter folderFilter;
    SearchFilter fieldFilter;
    SearchFilter searchFilter;
    // Before the view: its widgets go after the documents view.
    QWidget entryWindow;
    // Null unless the fixture was asked for the entry table.
    EntryController *controller;
    DocEntryProvider *provider = nullptr;
    // The view takes this table's address when constructed, so the table must be declared before
    // it and destroyed after it.
    DocumentsTableView table;
    DocumentsView view;
};

// Qt Test runs the private slots as test functions and calls init() before each of them and before
// each data row. A slot with the suffix _data supplies the rows for the slot of the same name.
class DocumentsViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Column layouts are kept per layout key in the settings; other tests of
    // this process leave theirs, which would scroll columns out of view.
    void init() { QSettings().remove(QStringLiteral("HeaderViewStates")); }

    // The key is built from the mode, the number of configured columns, those hidden and those
    // added temporarily. A read-only table gives "TableView:8-2+0": eight configured, two hidden,
    // none added, so six are shown. An insertPos of -1 means no temporary columns.
    void columnsPerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("insertPos");
        QTest::addColumn<FieldList>("columns");
        QTest::addColumn<QString>("key");

        // The test passes these as {a, b}. Prepending puts them in front one after the other, so b
        // lands before a and the expected list starts {b, a}; appending keeps their order.
        const Field a = DocumentEnums::NoteField;
        const Field b = DocumentEnums::TagsField;
        const FieldList table = DocumentsViewFixture::tableColumns();
        QTest::newRow("citations") << int(DocumentsView::CitationsView) << false << -1
                                   << FieldList {DocumentEnums::FavouriteField,
                                                 DocumentEnums::ReadField,
                                                 DocumentEnums::AttachmentIconField,
                                                 DocumentEnums::CitationField,
                                                 DocumentEnums::AddedFieldShort}
                                   << "CitationsView:5-0+0";
        QTest::newRow("search") << int(DocumentsView::SearchView) << false << -1
                                << FieldList {DocumentEnums::FavouriteField,
                                              DocumentEnums::ReadField,
                                              DocumentEnums::AttachmentIconField,
                                              DocumentEnums::SearchResultField}
                                << "SearchView:4-0+0";
        QTest::newRow("table") << int(DocumentsView::TableView) << false << -1 << table
                               << "TableView:8-0+0";
        // mid(2) drops the first two columns, star and read, which are the ones the key counts as
        // hidden.
        QTest::newRow("table read-only")
                << int(DocumentsView::TableView) << true << -1 << table.mid(2)
                << "TableView:8-2+0";
        QTest::newRow("prepended") << int(DocumentsView::TableView) << false
                                   << int(DocumentsView::PrependColumns)
                                   << (FieldList {b, a} + table) << "TableView:8-0+2";
        QTest::newRow("appended") << int(DocumentsView::TableView) << false
                                  << int(DocumentsView::AppendColumns)
                                  << (table + FieldList {a, b}) << "TableView:8-0+2";
    }

    // The main window's configuration gives each mode its columns; temporary
    // columns go in front (in reverse) or behind, and a read-only collection
    // hides star and read. Each combination has a layout key of its own.
    void columnsPerMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, readOnly);
        QFETCH(int, insertPos);
        QFETCH(FieldList, columns);
        QFETCH(QString, key);

        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"));
        QVERIFY(fixture.show(DocumentsView::ViewMode(mode)));
        // Temporary columns are set while the mode is already showing; the setViewDetails call
        // below applies the mode again and must keep them.
        if (insertPos >= 0)
            fixture.view.setTemporaryExtraColumns({DocumentEnums::NoteField,
                                                   DocumentEnums::TagsField},
                                                  DocumentsView::TempColumnInsertPos(insertPos));
        // show() has already chosen this mode, yet setViewDetails applies it once more together
        // with the read-only flag, which setViewMode has no argument for.
        fixture.view.setViewDetails(DocumentsView::ViewMode(mode), readOnly);

        QCOMPARE(fixture.shownColumns(), columns);
        // The table must really have these columns, not merely report them: with "prepended" the
        // count is 8 + 2 = 10.
        QCOMPARE(fixture.table.model()->columnCount(), columns.size());
        QCOMPARE(fixture.view.columnStateDescription(), key);
        QCOMPARE(fixture.view.isReadOnlyMode(), readOnly);
    }

    // A section width changed under one key is kept when another key is
    // shown and comes back with its key.
    void layoutRememberedPerKey()
    {
        // Two different widths, 333 and 211, are used so that a layout restored under the wrong
        // key cannot pass for the right one.
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"), QStringLiteral("Doe, J."));
        QVERIFY(fixture.show());
        QHeaderView *header = fixture.table.horizontalHeader();
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        header->resizeSection(title, 333);

        fixture.view.setReadOnlyMode(true);
        QCOMPARE(fixture.view.columnStateDescription(), QStringLiteral("TableView:8-2+0"));
        // The title has to be looked up again: with star and read gone it sits two sections
        // further left than in the writable layout.
        const int readOnlyTitle = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        header->resizeSection(readOnlyTitle, 211);

        fixture.view.setReadOnlyMode(false);
        QCOMPARE(fixture.view.columnStateDescription(), QStringLiteral("TableView:8-0+0"));
        QCOMPARE(header->sectionSize(title), 333);
        // Going back a second time shows that the read-only width was stored as well when its key
        // was left.
        fixture.view.setReadOnlyMode(true);
        QCOMPARE(header->sectionSize(readOnlyTitle), 211);
    }

    // Only setViewDetails applies the same mode again, so a column list
    // configured meanwhile shows only then.
    void sameModeAppliesOnlyThroughDetails()
    {
        // The new column list is stored for the mode in use, and the table goes on showing the old
        // one until the mode is applied again.
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"));
        QVERIFY(fixture.show());
        fixture.view.setColumns(DocumentsView::TableView,
                                {DocumentEnums::TitleField, DocumentEnums::YearField},
                                DocumentEnums::TitleField);
        // The mode is unchanged, so this call must leave the columns alone; the full default list
        // is still expected afterwards.
        fixture.view.setViewMode(DocumentsView::TableView);
        QCOMPARE(fixture.shownColumns(), DocumentsViewFixture::tableColumns());
        fixture.view.setViewDetails(DocumentsView::TableView, false);
        QCOMPARE(fixture.shownColumns(), (FieldList {DocumentEnums::TitleField,
                                                     DocumentEnums::YearField}));
    }

    // The two modes show the date through different fields, AddedField and AddedFieldShort, so
    // sortByDateAdded has to pick the one that the current mode displays.
    void sortByDateAdded_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Field>("field");
        QTest::newRow("table") << int(DocumentsView::TableView) << DocumentEnums::AddedField;
        QTest::newRow("citations")
                << int(DocumentsView::CitationsView) << DocumentEnums::AddedFieldShort;
    }

    // Recently Added lists the newest documents first.
    void sortByDateAdded()
    {
        QFETCH(int, mode);
        QFETCH(Field, field);

        DocumentsViewFixture fixture;
        const Document::Pointer older = fixture.add(QStringLiteral("Older"));
        // Fixed UTC times, four years apart, keep the order independent of the machine's clock and
        // time zone, whatever date the documents had on being added.
        older->setFieldValue(DocumentEnums::AddedField,
                             QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC));
        const Document::Pointer newer = fixture.add(QStringLiteral("Newer"));
        newer->setFieldValue(DocumentEnums::AddedField,
                             QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
        QVERIFY(fixture.show(DocumentsView::ViewMode(mode)));

        fixture.view.sortByDateAdded();
        QHeaderView *header = fixture.table.horizontalHeader();
        // Header indicator and filter sort state are checked separately, since the arrow could
        // move without the rows being sorted, or the other way round.
        QCOMPARE(header->sortIndicatorSection(), fixture.shownColumns().indexOf(field));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(fixture.filter()->currentSortColumn(), fixture.shownColumns().indexOf(field));
        QCOMPARE(fixture.filter()->sortOrder(), Qt::DescendingOrder);
    }

    // A field no column shows cannot be sorted by: a warning, order kept.
    void sortByHiddenFieldKeepsOrder()
    {
        // Authors and titles are in opposite order: by author "B title" comes first, by title "A
        // title" does. A switch from one of these columns to the other would therefore swap the
        // rows and be noticed.
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("B title"), QStringLiteral("Alpha"));
        fixture.add(QStringLiteral("A title"), QStringLiteral("Beta"));
        QVERIFY(fixture.show());
        const QList<QString> before = fixture.titlesInOrder();
        const int section = fixture.table.horizontalHeader()->sortIndicatorSection();

        // Has to be announced before the call that emits it. Qt Test also fails the test if the
        // warning does not appear, so this checks the message as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Unable to sort by field NoteField")));
        fixture.view.setSortField(DocumentEnums::NoteField, Qt::DescendingOrder);
        QCOMPARE(fixture.titlesInOrder(), before);
        QCOMPARE(fixture.table.horizontalHeader()->sortIndicatorSection(), section);
    }

    // Clicking the title header sorts the rows by title; the search
    // results' header does not react to clicks.
    void headerClicks()
    {
        // By author Zebra comes first and by title Apple does, so the row order tells which column
        // was really used.
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Zebra"), QStringLiteral("Alpha"));
        fixture.add(QStringLiteral("Apple"), QStringLiteral("Beta"));
        QVERIFY(fixture.show());

        QHeaderView *header = fixture.table.horizontalHeader();
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        // The middle of the section, well away from its edges, where a press would start a resize
        // instead of a click.
        const QPoint centre(header->sectionViewportPosition(title) + header->sectionSize(title) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(header->sortIndicatorSection(), title);
        QCOMPARE(fixture.filter()->currentSortColumn(), title);
        QCOMPARE(fixture.titlesInOrder(), (QList<QString> {"Apple", "Zebra"}));
        // A second click on the section already sorted by reverses its order.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(fixture.filter()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(fixture.titlesInOrder(), (QList<QString> {"Zebra", "Apple"}));

        // Same header object, other mode: the view has to switch off clicking and the sort arrow
        // on it. The click below then confirms that the sort section stays as it was.
        fixture.view.setViewMode(DocumentsView::SearchView);
        QVERIFY(!header->sectionsClickable());
        QVERIFY(!header->isSortIndicatorShown());
        const int before = header->sortIndicatorSection();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), before);
    }

    // The table's proxy is reset when the mode changes; the selected
    // documents stay selected.
    void selectionKeptFromCitationsToTable()
    {
        // Two rows that need not be adjacent are selected, with a third document left out, so a
        // selection that grew to cover everything would show in the count.
        DocumentsViewFixture fixture;
        const Document::Pointer first = fixture.add(QStringLiteral("First"), QStringLiteral("A"));
        fixture.add(QStringLiteral("Second"), QStringLiteral("B"));
        const Document::Pointer third = fixture.add(QStringLiteral("Third"), QStringLiteral("C"));
        QVERIFY(fixture.show(DocumentsView::CitationsView));
        // selectRow adds to the selection, as the expected count of 2 shows. Rows are found
        // through the document, because the mode's sorting decides where each one is.
        fixture.view.selectRow(fixture.view.findDocumentRow(first));
        fixture.view.selectRow(fixture.view.findDocumentRow(third));
        QCOMPARE(fixture.view.selectedDocuments().size(), 2);

        fixture.view.setViewMode(DocumentsView::TableView);
        // Compared by membership and not by order, since the two modes need not sort their rows
        // alike.
        QList<Document::Pointer> selected = fixture.view.selectedDocuments();
        QCOMPARE(selected.size(), 2);
        QVERIFY(selected.contains(first));
        QVERIFY(selected.contains(third));
    }

    // Overlapping ranges of a selection still list each document once,
    // from the top.
    void selectedDocumentsOnceEach()
    {
        // Ranges go straight to the selection model: rows 2 to 3 first, then 1 to 2. Row 2 lies in
        // both and the lower range comes first, so collecting range by range would give 2, 3, 1, 2
        // instead of the expected 1, 2, 3.
        DocumentsViewFixture fixture;
        QList<Document::Pointer> documents;
        for (const char *title : {"D0", "D1", "D2", "D3"})
            documents.append(fixture.add(QLatin1String(title), QLatin1String(title)));
        QVERIFY(fixture.show());
        QAbstractItemModel *model = fixture.table.model();
        QItemSelectionModel *selection = fixture.table.selectionModel();
        const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
        selection->select(QItemSelection(model->index(2, 0), model->index(3, 0)), rows);
        selection->select(QItemSelection(model->index(1, 0), model->index(2, 0)), rows);

        QList<Document::Pointer> expected;
        for (int row = 1; row <= 3; ++row)
            expected.append(fixture.view.documentForRow(row));
        QCOMPARE(fixture.view.selectedDocuments(), expected);
    }

    // Covers a request in which no document is listed and one in which two are, given in the
    // opposite order to their rows.
    void highlightAndScrollTo()
    {
        DocumentsViewFixture fixture;
        QList<Document::Pointer> documents;
        // Numbers are padded to two digits so that sorting as text agrees with counting: "Paper
        // 02" comes before "Paper 10".
        for (int i = 0; i < 40; ++i)
            documents.append(fixture.add(QStringLiteral("Paper %1").arg(i, 2, 10, QLatin1Char('0')),
                                         QStringLiteral("Author %1").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(fixture.show());
        // Something is selected beforehand, so that the failed request below is seen to clear the
        // selection and not merely to leave it empty.
        fixture.view.selectRow(0);

        // None listed: nothing selected, nothing scrolled.
        QVERIFY(!fixture.view.highlightAndScrollTo({DocumentsTableFixture::document("Elsewhere")}));
        QVERIFY(fixture.view.selectedDocuments().isEmpty());
        QCOMPARE(fixture.table.verticalScrollBar()->value(), 0);

        // Fifteen rows, 25 to 39, remain from here on. They must be enough to fill the viewport,
        // or the scroll bar would reach its end before row 25 gets to the top.
        const int topRow = 25;
        const Document::Pointer top = fixture.view.documentForRow(topRow);
        const Document::Pointer lower = fixture.view.documentForRow(33);
        // The lower document is passed first, yet the upper one must end at the top of the
        // viewport and the selection must be listed in row order.
        QVERIFY(fixture.view.highlightAndScrollTo({lower, top}));
        QCOMPARE(fixture.view.selectedDocuments(), (QList<Document::Pointer> {top, lower}));
        // Retried for a while, as the scroll position may settle after the call has returned.
        QTRY_COMPARE(fixture.table.rowAt(0), topRow);
    }

    // Only the visible cells holding a phrase are repainted; quotes do not
    // count as part of a phrase.
    void highlightRepaintsMatchingCells()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Alpha paper"), QStringLiteral("One"));
        fixture.add(QStringLiteral("Quantum dots"), QStringLiteral("Two"));
        fixture.add(QStringLiteral("Gamma paper"), QStringLiteral("Three"));
        QVERIFY(fixture.show());
        // Lets the painting caused by showing the window finish first; it covers every row and
        // would otherwise end up in the recorder.
        QTest::qWait(20);
        QCoreApplication::processEvents();

        PaintRegionRecorder recorder;
        // Item views paint in their viewport, so the paint events have to be watched there and not
        // on the table itself.
        fixture.table.viewport()->installEventFilter(&recorder);
        // Quoted and in lower case, while the title reads "Quantum dots": the match has to drop
        // the quotes and ignore case.
        fixture.view.setHighlightText(QStringLiteral("\"quantum dots\""));
        // First wait for any repaint at all, then 20 ms longer, so that a late repaint of other
        // rows is still recorded before the checks.
        QTRY_VERIFY(!recorder.region.isEmpty());
        QTest::qWait(20);

        const int row = fixture.titlesInOrder().indexOf(QStringLiteral("Quantum dots"));
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        const QRect cell = fixture.table.visualRect(fixture.table.model()->index(row, title));
        // The wanted cell is tested against the bounding rectangle, but the other rows below
        // against the exact region, since a bounding rectangle could cover cells that were not
        // painted.
        QVERIFY(recorder.region.boundingRect().intersects(cell));
        for (int other = 0; other < fixture.view.rowCount(); ++other) {
            if (other == row)
                continue;
            const QRect otherCell =
                    fixture.table.visualRect(fixture.table.model()->index(other, title));
            QVERIFY2(!recorder.region.intersects(otherCell), qPrintable(QString::number(other)));
        }
    }

    void doubleClick_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no file") << false;
        QTest::newRow("file") << true;
    }

    // Without a file a double click asks for the editor, with one it asks to open the file. Both
    // signals are counted, so that one firing in addition to the other fails too.
    void doubleClick()
    {
        QFETCH(bool, withFile);
        DocumentsViewFixture fixture;
        const Document::Pointer document = fixture.add(QStringLiteral("Paper"));
        QTemporaryDir dir;
        // No file is written at this path; the test looks at the signal and the document it
        // carries, not at the opening itself.
        if (withFile)
            document->setFiles({DocumentFile(QStringLiteral("aaaa"),
                                             QUrl::fromLocalFile(dir.filePath("a.pdf")))});
        QVERIFY(fixture.show());
        QSignalSpy editor(&fixture.view, &DocumentsView::showDocumentEditor);
        QSignalSpy open(&fixture.view, &DocumentsView::openFile);
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        const QPoint pos = fixture.table.visualRect(fixture.table.model()->index(0, title)).center();
        // A single click comes first, as it does with a real mouse, and must not emit either
        // signal itself.
        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseDClick(fixture.table.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QCOMPARE(editor.count(), withFile ? 0 : 1);
        QCOMPARE(open.count(), withFile ? 1 : 0);
        if (withFile)
            QCOMPARE(open.first().first().value<Document::Pointer>(), document);
    }

    // A menu is still requested over the empty area, but with a null document and the old
    // selection cleared, so that its actions do not apply to a row the user did not click.
    void rightClickBelowRows()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"));
        QVERIFY(fixture.show());
        fixture.view.selectRow(0);
        QSignalSpy menu(&fixture.view, &DocumentsView::documentContextMenuRequested);
        // Five pixels above the bottom edge; the check below makes sure that the single row does
        // not reach that far.
        const QPoint below(50, fixture.table.viewport()->height() - 5);
        QVERIFY(!fixture.table.indexAt(below).isValid());
        // Sent to the viewport, which is where such events arrive, with the same point given in
        // local and in global coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, below,
                                fixture.table.viewport()->mapToGlobal(below));
        QApplication::sendEvent(fixture.table.viewport(), &event);
        QCOMPARE(menu.count(), 1);
        // The third argument is the document under the pointer and the first is the position, in
        // viewport coordinates.
        QVERIFY(!menu.first().at(2).value<Document::Pointer>());
        QCOMPARE(menu.first().at(0).toPoint(), below);
        QVERIFY(fixture.view.selectedDocuments().isEmpty());
    }

    // Enabled, the key is reported by the view's signal; disabled, it is not reported and has to
    // stay unaccepted.
    void deleteKey()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("A"), QStringLiteral("A"));
        fixture.add(QStringLiteral("B"), QStringLiteral("B"));
        QVERIFY(fixture.show());
        fixture.table.setFocus();
        fixture.table.setCurrentIndex(fixture.table.model()->index(0, 3));
        QSignalSpy pressed(&fixture.view, &DocumentsView::deleteKeyPressed);

        fixture.view.setDeleteKeyEnabled(true);
        QTest::keyClick(&fixture.table, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(pressed.count(), 1);
        // The two arguments tell whether Shift and Control were held. Here it was Shift, hence
        // {true, false}; entryTableDeleteKeyFilter has the opposite case with Control.
        QCOMPARE(pressed.first(), (QList<QVariant> {true, false}));
        QCOMPARE(fixture.table.currentIndex().row(), 0);

        // Disabled, the key reaches the table, whose item view handling
        // ignores Delete so that it can travel on.
        fixture.view.setDeleteKeyEnabled(false);
        // Built by hand because keyClick gives no access to the event afterwards. It starts out
        // accepted, so a cleared flag at the end must come from the handling.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
        key.setAccepted(true);
        QApplication::sendEvent(&fixture.table, &key);
        QCOMPARE(pressed.count(), 1);
        QVERIFY(!key.isAccepted());
    }

    // On the entry table the filter takes Delete and Backspace while they
    // are enabled and lets every other key through.
    void entryTableDeleteKeyFilter()
    {
        // The library stays empty: whether the filter takes a key depends on the key and on the
        // enabled state, not on a selection.
        DocumentsViewFixture fixture;
        QVERIFY(fixture.show());
        DocumentsViewEventFilter filter(&fixture.view);
        QWidget entryTable;
        entryTable.installEventFilter(&filter);
        QSignalSpy pressed(&fixture.view, &DocumentsView::deleteKeyPressed);

        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier);
        // The filter is called directly, since its return value is what matters: false lets the
        // event go on to the widget, true ends it there. The same event is used again below once
        // the key is enabled.
        QVERIFY(!filter.eventFilter(&entryTable, &backspace));
        QCOMPARE(pressed.count(), 0);

        fixture.view.setDeleteKeyEnabled(true);
        QVERIFY(filter.eventFilter(&entryTable, &backspace));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first(), (QList<QVariant> {false, true}));
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QVERIFY(!filter.eventFilter(&entryTable, &other));
        QCOMPARE(pressed.count(), 1);
    }

    // Tool tips are checked twice, first by calling the view's handler and looking at the event,
    // then through the events a hovering mouse causes.
    void toolTips()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Short"), QStringLiteral("A"));
        fixture.add(QStringLiteral("A very long title that cannot possibly fit into its narrow "
                                   "column however wide the screen is"),
                    QStringLiteral("B"));
        QVERIFY(fixture.show());
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        // At 200 px the column holds "Short" in full but has to elide the long title.
        fixture.table.horizontalHeader()->resizeSection(title, 200);
        QCoreApplication::processEvents();

        // True only if the view handled the event and left it ignored, which is how it suppresses
        // a tip. The event starts out accepted, so the cleared flag has to come from the handler.
        const auto tipAt = [&](int row) {
            const QPoint pos =
                    fixture.table.visualRect(fixture.table.model()->index(row, title)).center();
            QHelpEvent event(QEvent::ToolTip, pos, fixture.table.viewport()->mapToGlobal(pos));
            event.setAccepted(true);
            return fixture.view.handleToolTipEvent(&event) ? !event.isAccepted() : false;
        };
        const int shortRow = fixture.titlesInOrder().indexOf(QStringLiteral("Short"));
        // A fitting text has its tip suppressed; an elided one keeps the model's.
        QVERIFY(tipAt(shortRow));
        // There are two rows, so 1 - shortRow is the other one: 1 for row 0 and 0 for row 1.
        QVERIFY(!tipAt(1 - shortRow));

        // As the user hovers: the table's viewport gets the tool-tip events.
        const auto hover = [&](int row) {
            const QModelIndex index = fixture.table.model()->index(row, title);
            const QPoint pos = fixture.table.visualRect(index).center();
            QHelpEvent event(QEvent::ToolTip, pos, fixture.table.viewport()->mapToGlobal(pos));
            QApplication::sendEvent(fixture.table.viewport(), &event);
        };
        const QString modelTip = fixture.table.model()
                                         ->index(1 - shortRow, title)
                                         .data(Qt::ToolTipRole)
                                         .toString();
        // Guards the comparison further down: without a tip in the model, nothing would appear for
        // the long title either.
        QVERIFY(!modelTip.isEmpty());
        // The order matters: nothing may show over the short title at first, then the long one
        // brings up its tip, which gives the last step a visible tip to remove.
        hover(shortRow);
        QVERIFY(!QToolTip::isVisible());
        hover(1 - shortRow);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), modelTip);
        // Back over the fitting text the shown tip goes away.
        hover(shortRow);
        // Retried, because Qt hides a tool tip after a short delay and not within the call.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // A document of a sub-folder is listed in its parent's list; dragged
    // from there and dropped back it would be filed into the parent as well.
    void rowsDroppedOnOwnListChangeNothing()
    {
        // Drops two documents on the same list, one dragged from that list and one from elsewhere,
        // so that the difference in outcome comes from where the document was.
        DocumentsViewFixture fixture;
        auto *parent
                = new Folder(QStringLiteral("Papers"), nullptr, fixture.library, nullptr, false);
        auto *child = new Folder(QStringLiteral("Old"), parent, fixture.library, nullptr, false);
        fixture.library->addFolders({parent, child});
        const Document::Pointer listed = fixture.add(QStringLiteral("Listed"), QStringLiteral("A"));
        const Document::Pointer elsewhere
                = fixture.add(QStringLiteral("Elsewhere"), QStringLiteral("B"));
        // Filed into the sub-folder alone. The parent lists it through the child, so a wrongly
        // accepted drop would show up as a second folder on the document.
        child->accept({listed});
        // Must be set before show(), which reads the collection once when it sets up the folder
        // filter.
        fixture.collection = parent;
        QVERIFY(fixture.show());
        QCOMPARE(fixture.titlesInOrder(), QList<QString> {QStringLiteral("Listed")});

        // Sends the enter, move and drop events in the order a real drag has them, since a view
        // decides while the drag enters and moves whether it will take the drop. The data stays
        // with the caller, whose scoped pointer deletes it.
        const auto dropOnList = [&fixture](QMimeData *data) {
            QWidget *viewport = fixture.table.viewport();
            const QPoint pos = fixture.rowCentre(0);
            const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QDropEvent drop(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
        };

        // The list's own drag: the selected row's data from its model.
        fixture.view.selectRow(0);
        QScopedPointer<QMimeData> own(
                fixture.table.model()->mimeData(fixture.table.selectionModel()->selectedIndexes()));
        // Makes sure that the drag really carries the document; with empty data the unchanged
        // folders below would prove nothing.
        QCOMPARE(DocumentsModel::documentListFromMimeData(own.data()),
                 QList<Document::Pointer> {listed});
        dropOnList(own.data());
        // Still the child alone: the parent was not added although the drop landed on its list.
        QCOMPARE(listed->folders(), QList<Folder *> {child});
        QCOMPARE(fixture.titlesInOrder(), QList<QString> {QStringLiteral("Listed")});

        // A document from elsewhere is taken in by the same drop.
        QScopedPointer<QMimeData> other(
                fixture.model->mimeData(QList<Document::Pointer> {elsewhere}));
        dropOnList(other.data());
        // The document had been in the library without appearing in this list. After the drop it
        // is filed in the parent, and the list grows from one row to two.
        QCOMPARE(elsewhere->folders(), QList<Folder *> {parent});
        QCOMPARE(fixture.view.rowCount(), 2);
    }

    // Lines and margin are the values expected with the preview state of the same row, so the
    // preview rows already contain the additional line and 2 px.
    void rowHeights_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("margin");
        QTest::newRow("table") << int(DocumentsView::TableView) << false << 2 << 3;
        QTest::newRow("citations") << int(DocumentsView::CitationsView) << false << 2 << 6;
        QTest::newRow("table, preview") << int(DocumentsView::TableView) << true << 3 << 5;
        QTest::newRow("citations, preview") << int(DocumentsView::CitationsView) << true << 3 << 8;
    }

    // Rows hold the mode's lines of text and margin; the full-text preview
    // adds a line and 2 px, and leaves again when switched off.
    void rowHeights()
    {
        QFETCH(int, mode);
        QFETCH(bool, preview);
        QFETCH(int, lines);
        QFETCH(int, margin);

        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"), QStringLiteral("Doe"));
        fixture.add(QStringLiteral("Other"), QStringLiteral("Roe"));
        // Set before the list is shown, so the first layout must take the preview into account;
        // the switch further down covers a change while it is visible.
        fixture.view.setShowFullTextPreview(preview);
        QVERIFY(fixture.show(DocumentsView::ViewMode(mode)));

        const QFontMetrics metrics(fixture.table.font());
        // The margin counts above and below, the leading only between lines. With a font 15 px
        // high and no leading, a table row takes 2 * 15 + 2 * 3 = 36 px, and with the preview 3 *
        // 15 + 2 * 5 = 55 px.
        const auto rowHeight = [&metrics](int lines, int margin) {
            return lines * metrics.height() + 2 * margin + metrics.leading() * (lines - 1);
        };
        QHeaderView *rows = fixture.table.verticalHeader();
        QCOMPARE(rows->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(rows->defaultSectionSize(), rowHeight(lines, margin));
        QCOMPARE(fixture.table.rowHeight(1), rowHeight(lines, margin));
        // The second row starts exactly where the first one ends, so the height really shapes the
        // layout and there is no additional gap.
        QCOMPARE(fixture.table.visualRect(fixture.table.model()->index(1, 0)).top(),
                 rowHeight(lines, margin));

        // The switch is tested in both directions. "table, preview" starts at 3 lines and margin 5
        // and must drop to 2 and 3; "table" starts at 2 and 3 and must rise to 3 and 5.
        fixture.view.setShowFullTextPreview(!preview);
        const int baseLines = preview ? lines - 1 : lines;
        const int baseMargin = preview ? margin - 2 : margin;
        QCOMPARE(fixture.table.rowHeight(1),
                 preview ? rowHeight(baseLines, baseMargin)
                         : rowHeight(baseLines + 1, baseMargin + 2));
    }

    // The second width does not give a whole number: 0.7 of 1001 is 700.7, which is cut to 700, so
    // rounding up would fail there.
    void columnSizeHintCapped_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("700 px") << 700;
        QTest::newRow("1001 px") << 1001;
    }

    // Fitting a column to its contents never takes more than 0.7 of the
    // table's width; a narrow column keeps its own size.
    void columnSizeHintCapped()
    {
        QFETCH(int, width);
        DocumentsViewFixture fixture;
        // Over 300 characters, far wider than either cap, so the title column is sure to be
        // limited.
        fixture.add(
                QString(QStringLiteral("A title long enough to need far more room ")).repeated(8),
                QStringLiteral("Doe"));
        // Resized before show(), because the cap follows from the table's width.
        fixture.table.resize(width, 300);
        QVERIFY(fixture.show());

        const int cap = int(0.7f * float(width));
        // Called through the base class, where sizeHintForColumn is public; QTableView declares it
        // protected.
        QAbstractItemView &table = fixture.table;
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        const int year = fixture.shownColumns().indexOf(DocumentEnums::YearField);
        QCOMPARE(table.sizeHintForColumn(title), cap);
        QVERIFY(table.sizeHintForColumn(year) > 0);
        QVERIFY(table.sizeHintForColumn(year) < cap);
        // The limit must also hold when the header applies the hint, not just when it is asked for
        // directly.
        fixture.table.resizeColumnToContents(title);
        QVERIFY(fixture.table.horizontalHeader()->sectionSize(title) <= cap);
    }

    // The configs are applied one after another and the last one decides. "recently read, then
    // library" checks that the last-read column is hidden again on leaving, and "trash, then
    // recently read" that it appears when coming from another kind.
    void entryTableColumnsPerCollection_data()
    {
        QTest::addColumn<QList<int>>("configs");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("lastReadShown");

        const int library = DocumentsView::LibraryColumns;
        const int read = DocumentsView::RecentlyReadColumns;
        QTest::newRow("library") << QList<int> {library} << false << false;
        QTest::newRow("recently read") << QList<int> {read} << false << true;
        QTest::newRow("recently read, then library")
                << QList<int> {read, library} << false << false;
        QTest::newRow("trash, then recently read")
                << QList<int> {int(DocumentsView::TrashColumns), read} << false << true;
        QTest::newRow("recently added")
                << QList<int> {int(DocumentsView::RecentlyAddedColumns)} << false << false;
        QTest::newRow("read-only library") << QList<int> {library} << true << false;
        QTest::newRow("read-only recently read") << QList<int> {read} << true << true;
    }

    // The entry table shows when it last was read only inside Recently
    // Read; a read-only collection loses the star and read columns there too.
    void entryTableColumnsPerCollection()
    {
        QFETCH(QList<int>, configs);
        QFETCH(bool, readOnly);
        QFETCH(bool, lastReadShown);

        DocumentsViewFixture fixture(true);
        fixture.add(QStringLiteral("Paper"), QStringLiteral("Doe"));
        QVERIFY(fixture.show(DocumentsView::EntryDocView));
        // tableView() follows the mode, so in this one it has to return the entry table and not
        // the plain one.
        QCOMPARE(fixture.view.tableView(), fixture.entryTable());
        QVERIFY(fixture.entryColumnHidden(DocumentEnums::LastReadField));

        // Read-only is set first, so every configuration applied afterwards has to leave star and
        // read hidden.
        fixture.view.setReadOnlyMode(readOnly);
        for (int config : configs)
            fixture.view.filterChanged(DocumentsView::ColumnConfig(config));
        QCOMPARE(!fixture.entryColumnHidden(DocumentEnums::LastReadField), lastReadShown);
        QCOMPARE(fixture.entryColumnHidden(DocumentEnums::FavouriteField), readOnly);
        QCOMPARE(fixture.entryColumnHidden(DocumentEnums::ReadField), readOnly);
        // A column that no case touches; it shows that the hiding is limited to the columns
        // concerned.
        QVERIFY(!fixture.entryColumnHidden(DocumentEnums::TitleField));
    }

    // A collection kind shown for the first time takes the list's default
    // layout with its columns fitted to their contents; the layout a user
    // gave a kind comes back with it.
    void entryTableLayoutPerCollection()
    {
        // The steps are library with default layout, library changed by the user, trash with
        // default layout, library again. Trash in between shows that a changed layout does not
        // spread to a kind shown for the first time.
        DocumentsViewFixture fixture(true);
        fixture.add(QStringLiteral("A rather long title of a paper on entry tables"),
                    QStringLiteral("Doe, J."));
        fixture.add(QStringLiteral("Short"), QStringLiteral("Roe, R."));
        QVERIFY(fixture.show(DocumentsView::EntryDocView));
        QHeaderView *header = fixture.entryHeader();
        QAbstractItemView &entryTable = *fixture.entryTable();
        const int title = fixture.provider->columnForField(DocumentEnums::TitleField);
        const int year = fixture.provider->columnForField(DocumentEnums::YearField);
        const int added = fixture.provider->columnForField(DocumentEnums::AddedField);
        // The larger of what the cells and the header text need, so a column with short contents
        // is still wide enough for its title.
        const auto contentsWidth = [&](int column) {
            return qMax(entryTable.sizeHintForColumn(column), header->sectionSizeHint(column));
        };
        // Taken before the first filterChanged, so it holds the list's own defaults and none of
        // the layouts stored later.
        const EntryController::ColumnsDisplayState defaults
                = fixture.controller->currentColumnDisplayState();

        // Every shown column but the last, which stretches to the edge. The
        // provider's default widths are its columns' content widths.
        const auto checkDefaultLayout = [&] {
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column) || column == added)
                    continue;
                QCOMPARE(header->sectionSize(column), contentsWidth(column));
                QCOMPARE(header->sectionSize(column), defaults.columns.at(column).width);
            }
            // Default sorting is by date added, newest first.
            QCOMPARE(header->sortIndicatorSection(), added);
            QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        };
        fixture.view.filterChanged(DocumentsView::LibraryColumns);
        checkDefaultLayout();
        // A failing QCOMPARE inside the lambda returns only from the lambda, so the test itself
        // has to stop here.
        if (QTest::currentTestFailed())
            return;

        // The user's layout for the library: a wider title, sorted by year.
        header->resizeSection(title, 333);
        // Sorting is changed by a click, as a user would do it; 5 px into the section is enough to
        // hit it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(year) + 5, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), year);

        fixture.view.filterChanged(DocumentsView::TrashColumns);
        checkDefaultLayout();
        if (QTest::currentTestFailed())
            return;

        // Both parts of the user's layout must return, the width of 333 and the sorting by year.
        fixture.view.filterChanged(DocumentsView::LibraryColumns);
        QCOMPARE(header->sectionSize(title), 333);
        QCOMPARE(header->sortIndicatorSection(), year);
    }

    // With the entry table active every request reaches it: rows,
    // selection, sorting, visibility, the provider's open-file button and
    // the delete key.
    void entryTableIsTheActiveList()
    {
        // Two documents, one with a file and one without, so the button search below has one row
        // to look in and the row lookups have to tell them apart.
        DocumentsViewFixture fixture(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        const Document::Pointer withFile
                = fixture.add(QStringLiteral("With file"), QStringLiteral("A"));
        withFile->setFiles({DocumentFile(QStringLiteral("aaaa"), QUrl::fromLocalFile(path))});
        const Document::Pointer plain = fixture.add(QStringLiteral("Plain"), QStringLiteral("B"));
        QVERIFY(fixture.show(DocumentsView::EntryDocView));
        EntryView *entryTable = fixture.entryTable();
        QVERIFY(entryTable->isVisible());
        QVERIFY(!fixture.table.isVisible());
        QCOMPARE(fixture.view.rowCount(), 2);

        const int plainRow = fixture.view.findDocumentRow(plain);
        QVERIFY(plainRow >= 0);
        QCOMPARE(fixture.provider->documentForRow(plainRow), plain);
        // Two documents take rows 0 and 1, so row 2 is past the end and must give a null document.
        QVERIFY(!fixture.view.documentForRow(2));
        QSignalSpy selectionChanged(&fixture.view, &DocumentsView::documentSelectionChanged);
        QTest::mouseClick(
                entryTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                entryTable
                        ->visualRect(fixture.controller->model()->index(
                                plainRow,
                                fixture.provider->columnForField(DocumentEnums::TitleField)))
                        .center());
        // At least one signal is enough, since a click may change the selection in more than one
        // step; what counts is the final selection checked next.
        QVERIFY(selectionChanged.count() > 0);
        QCOMPARE(fixture.view.selectedDocuments(), QList<Document::Pointer> {plain});

        fixture.view.setSortField(DocumentEnums::TitleField, Qt::AscendingOrder);
        // The view is given a field, while the header works with sections, so the provider
        // translates between them.
        QCOMPARE(fixture.entryHeader()->sortIndicatorSection(),
                 fixture.provider->columnForField(DocumentEnums::TitleField));

        // The attachment button of the row with a file.
        const QRect pdfCell = entryTable->visualRect(fixture.controller->model()->index(
                fixture.view.findDocumentRow(withFile),
                fixture.provider->columnForField(DocumentEnums::AttachmentIconField)));
        // Buttons are child widgets of the entry table without a lookup by row. The right one is
        // found by position: visible, and with its centre inside the attachment cell. That cell
        // was measured after sorting, which may have moved the row.
        QPushButton *button = nullptr;
        // The search is repeated until a button turns up, as it may be created after the rows have
        // been shown.
        QTRY_VERIFY([&] {
            for (QPushButton *candidate : entryTable->findChildren<QPushButton *>()) {
                if (candidate->isVisible() && pdfCell.contains(candidate->geometry().center()))
                    button = candidate;
            }
            return button != nullptr;
        }());
        QSignalSpy opened(&fixture.view, &DocumentsView::openFile);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<Document::Pointer>(), withFile);

        QSignalSpy pressed(&fixture.view, &DocumentsView::deleteKeyPressed);
        fixture.view.setDeleteKeyEnabled(true);
        QTest::keyClick(entryTable, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first(), (QList<QVariant> {true, false}));

        // Hiding and showing must act on the active list alone: the plain table stays hidden in
        // both steps and does not appear along with the entry table.
        fixture.view.setVisible(false);
        QVERIFY(!entryTable->isVisible());
        QVERIFY(!fixture.table.isVisible());
        fixture.view.setVisible(true);
        QVERIFY(entryTable->isVisible());
        QVERIFY(!fixture.table.isVisible());

        // Leaving the entry mode swaps the two lists, both in what tableView() returns and in what
        // is visible.
        fixture.view.setViewMode(DocumentsView::TableView);
        QCOMPARE(fixture.view.tableView(), &fixture.table);
        QVERIFY(!entryTable->isVisible());
        QVERIFY(fixture.table.isVisible());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc file has to be included after it, as
// done below.
CORVANTA_TEST_CLASS(DocumentsViewTest)
#include "tst_DocumentsView.moc"
