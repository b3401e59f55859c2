/*
 * Runs DocumentsView and its table over a real library store and checks columns, layouts, sorting,
 * selection, highlighting, mouse and key handling and tooltips. The fixture builds the chain:
 * store, documents model, folder filter, field filter, search filter, then the column proxy that
 * the table shows. A test adds its documents, calls show(), and from then on works through the
 * view or sends events to the table. Columns are named by field, and shownColumns() turns a field
 * into the header section it currently has. A small event filter records which areas are
 * repainted.
 */
#include "common/TestRegistry.h"

#include "DocumentsTableFixture.h"
#include "data/FolderDocumentsFilter.h"
#include "data/search/SearchFilter.h"
#include "shared/ColumnFilter.h"
#include "ui/DocumentsTableView.h"
#include "ui/DocumentsView.h"
#include "ui/DocumentsViewEventFilter.h"

#include <QHelpEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using Field = DocumentEnums::Field;
using FieldList = QList<DocumentEnums::Field>;

// The documents list as the main window configures it, over the model chain
// of a real library store: documents, collection, field query, search box.
class DocumentsViewFixture
{
public:
    DocumentsViewFixture()
        : library(store->groupFromId(0))
        , view(&table, nullptr, nullptr)
    {
        using L = LibraryItemActionDelegate;
        view.setColumns(DocumentsView::CitationsView,
                        {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                         DocumentEnums::AttachmentIconField, DocumentEnums::CitationField,
                         DocumentEnums::AddedFieldShort},
                        DocumentEnums::CitationField);
        view.setColumns(DocumentsView::SearchView,
                        {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                         DocumentEnums::AttachmentIconField, DocumentEnums::SearchResultField},
                        DocumentEnums::SearchResultField);
        view.setColumns(DocumentsView::TableView, tableColumns(), DocumentEnums::AuthorsField);
        // The three modes share one set of action columns. Opening a file and the file icon both
        // sit on the attachment column, while PresentInLibraryField is in none of the column lists
        // given above.
        for (DocumentsView::ViewMode mode :
             {DocumentsView::CitationsView, DocumentsView::SearchView, DocumentsView::TableView}) {
            view.setActionColumn(mode, L::ToggleFavourite, DocumentEnums::FavouriteField);
            view.setActionColumn(mode, L::ToggleRead, DocumentEnums::ReadField);
            view.setActionColumn(mode, L::OpenFile, DocumentEnums::AttachmentIconField);
            view.setActionColumn(mode, L::FileIcon, DocumentEnums::AttachmentIconField);
            view.setActionColumn(mode, L::AddToLibrary, DocumentEnums::PresentInLibraryField);
        }
        // These two fields are what the "-2" in the read-only layout keys counts.
        view.setReadOnlyHiddenColumns({DocumentEnums::FavouriteField, DocumentEnums::ReadField});
        table.resize(700, 300);
    }

    static FieldList tableColumns()
    {
        // Star and read have to stay the first two entries: the read-only row of columnsPerMode
        // drops them with mid(2).
        return {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                DocumentEnums::AttachmentIconField, DocumentEnums::AuthorsField,
                DocumentEnums::TitleField, DocumentEnums::YearField,
                DocumentEnums::PublicationField, DocumentEnums::AddedField};
    }

    // The same pointer goes into the library and back to the caller, so tests can look for it in
    // rows and selections. An empty author leaves that field untouched.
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
        // The model is created here and not in the constructor, over a store that already holds
        // the test's documents. Each filter then takes the one before it as its source, and the
        // view is given the last.
        model.reset(new DocumentsModel(store.store.data()));
        folderFilter.setSourceModel(model.data());
        folderFilter.setFilterObject(library);
        fieldFilter.setSearchFlags(SearchEngine::SearchFlags(0x05));
        fieldFilter.setSourceModel(&folderFilter);
        searchFilter.setSearchFlags(SearchEngine::SearchFlags(0x7F));
        searchFilter.setSortRole(DocumentsModel::SortRole);
        searchFilter.setSortLocaleAware(true);
        searchFilter.setDynamicSortFilter(true);
        searchFilter.setSourceModel(&fieldFilter);
        // The folder filter is brought up to date before the view is attached, as the tests ask
        // for rows and columns straight after show().
        folderFilter.ensureUpToDate();
        view.setDocumentsModel(&searchFilter);
        // The mode is set once the view has its model, and the result is false when the window is
        // not exposed in time; callers wrap the call in QVERIFY.
        view.setViewMode(mode);
        table.show();
        return QTest::qWaitForWindowExposed(&table);
    }

    // The column proxy lists field numbers in display order, so an index in this list is also a
    // section number of the header. indexOf() gives -1 for a field that is not shown.
    FieldList shownColumns() const
    {
        FieldList fields;
        for (int column : filter()->columns())
            fields.append(Field(column));
        return fields;
    }

    // Null unless the table's model is a ColumnFilter, so call it after show().
    ColumnFilter *filter() const { return qobject_cast<ColumnFilter *>(table.model()); }

    // Reads the titles through the view's rows, so the list follows the current sorting and
    // filtering.
    QList<QString> titlesInOrder() const
    {
        QList<QString> titles;
        for (int row = 0; row < view.rowCount(); ++row)
            titles.append(view.documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField));
        return titles;
    }

    QPoint rowCentre(int row) const
    {
        return table.visualRect(table.model()->index(row, 0)).center();
    }

    // The order of these members matters. library is fetched from store and view is built on
    // table, so each has to come after what it needs; destruction runs in reverse and removes the
    // view and the filters before the model and the store.
    TestLibraryStore store;
    Group *library;
    QScopedPointer<DocumentsModel> model;
    FolderDocumentsFilter folderFilter;
    SearchFilter fieldFilter;
    SearchFilter searchFilter;
    DocumentsTableView table;
    DocumentsView view;
};

// Collects the regions a widget is asked to paint.
class PaintRegionRecorder : public QObject
{
public:
    // Grows with each paint event and is never reset, so install the recorder only after earlier
    // painting is done.
    QRegion region;

    // The base class returns false, so the paint event still reaches the widget and drawing goes
    // on as usual.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(object, event);
    }
};

class DocumentsViewTest : public QObject
{
    Q_OBJECT

private slots:
    void columnsPerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("insertPos");
        QTest::addColumn<FieldList>("columns");
        QTest::addColumn<QString>("key");

        const Field a = DocumentEnums::NoteField;
        const Field b = DocumentEnums::TagsField;
        const FieldList table = DocumentsViewFixture::tableColumns();
        // A key reads as mode name, configured columns, minus hidden, plus temporary:
        // "TableView:8-2+0" is eight configured, two hidden and none added. An insert position of
        // -1 means no temporary columns.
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
        QTest::newRow("table read-only")
                << int(DocumentsView::TableView) << true << -1 << table.mid(2)
                << "TableView:8-2+0";
        // Note and Tags are passed in that order but expected as Tags, Note, as if each were put
        // at the very front in turn.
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
        if (insertPos >= 0)
            fixture.view.setTemporaryExtraColumns({DocumentEnums::NoteField,
                                                   DocumentEnums::TagsField},
                                                  DocumentsView::TempColumnInsertPos(insertPos));
        // show() has already set this mode, but setViewDetails() applies it once more, so the
        // temporary columns and the read-only flag are both in force for the checks.
        fixture.view.setViewDetails(DocumentsView::ViewMode(mode), readOnly);

        QCOMPARE(fixture.shownColumns(), columns);
        QCOMPARE(fixture.table.model()->columnCount(), columns.size());
        QCOMPARE(fixture.view.columnStateDescription(), key);
        QCOMPARE(fixture.view.isReadOnlyMode(), readOnly);
    }

    // A section width changed under one key is kept when another key is
    // shown and comes back with its key.
    void layoutRememberedPerKey()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"), QStringLiteral("Doe, J."));
        QVERIFY(fixture.show());
        QHeaderView *header = fixture.table.horizontalHeader();
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        // The widths 333 and 211 differ, so a layout restored under the wrong key cannot pass.
        header->resizeSection(title, 333);

        fixture.view.setReadOnlyMode(true);
        QCOMPARE(fixture.view.columnStateDescription(), QStringLiteral("TableView:8-2+0"));
        // The title has moved: with star and read hidden it is section 2 instead of 4, so its
        // index has to be looked up again.
        const int readOnlyTitle = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        header->resizeSection(readOnlyTitle, 211);

        fixture.view.setReadOnlyMode(false);
        QCOMPARE(fixture.view.columnStateDescription(), QStringLiteral("TableView:8-0+0"));
        QCOMPARE(header->sectionSize(title), 333);
        // Going back a second time shows that the read-only layout was stored too when it was
        // left.
        fixture.view.setReadOnlyMode(true);
        QCOMPARE(header->sectionSize(readOnlyTitle), 211);
    }

    // Only setViewDetails applies the same mode again, so a column list
    // configured meanwhile shows only then.
    void sameModeAppliesOnlyThroughDetails()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"));
        QVERIFY(fixture.show());
        fixture.view.setColumns(DocumentsView::TableView,
                                {DocumentEnums::TitleField, DocumentEnums::YearField},
                                DocumentEnums::TitleField);
        fixture.view.setViewMode(DocumentsView::TableView);
        QCOMPARE(fixture.shownColumns(), DocumentsViewFixture::tableColumns());
        fixture.view.setViewDetails(DocumentsView::TableView, false);
        QCOMPARE(fixture.shownColumns(), (FieldList {DocumentEnums::TitleField,
                                                     DocumentEnums::YearField}));
    }

    void sortByDateAdded_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Field>("field");
        QTest::newRow("table") << int(DocumentsView::TableView) << DocumentEnums::AddedField;
        // The citations list shows AddedFieldShort and no AddedField, so sorting by date has to
        // pick the date column that the mode has.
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
        // Fixed dates in UTC, so the expected order does not hang on when the test adds the
        // documents.
        older->setFieldValue(DocumentEnums::AddedField,
                             QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC));
        const Document::Pointer newer = fixture.add(QStringLiteral("Newer"));
        newer->setFieldValue(DocumentEnums::AddedField,
                             QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
        QVERIFY(fixture.show(DocumentsView::ViewMode(mode)));

        fixture.view.sortByDateAdded();
        QHeaderView *header = fixture.table.horizontalHeader();
        QCOMPARE(header->sortIndicatorSection(), fixture.shownColumns().indexOf(field));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // The arrow in the header and the sorting of the proxy are separate states, and both have
        // to name the same column and order.
        QCOMPARE(fixture.filter()->currentSortColumn(), fixture.shownColumns().indexOf(field));
        QCOMPARE(fixture.filter()->sortOrder(), Qt::DescendingOrder);
    }

    // A field no column shows cannot be sorted by: a warning, order kept.
    void sortByHiddenFieldKeepsOrder()
    {
        DocumentsViewFixture fixture;
        // Titles and authors sort in opposite ways, so a switch from one order to the other would
        // show in the titles.
        fixture.add(QStringLiteral("B title"), QStringLiteral("Alpha"));
        fixture.add(QStringLiteral("A title"), QStringLiteral("Beta"));
        QVERIFY(fixture.show());
        const QList<QString> before = fixture.titlesInOrder();
        const int section = fixture.table.horizontalHeader()->sortIndicatorSection();

        // This has to precede the call that warns. Qt Test also fails the test if the message
        // never comes, so the warning itself is checked.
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
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Zebra"), QStringLiteral("Alpha"));
        fixture.add(QStringLiteral("Apple"), QStringLiteral("Beta"));
        QVERIFY(fixture.show());

        QHeaderView *header = fixture.table.horizontalHeader();
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        // sectionViewportPosition() allows for horizontal scrolling, so the point is right for a
        // click sent to the header's viewport.
        const QPoint centre(header->sectionViewportPosition(title) + header->sectionSize(title) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(header->sortIndicatorSection(), title);
        QCOMPARE(fixture.filter()->currentSortColumn(), title);
        QCOMPARE(fixture.titlesInOrder(), (QList<QString> {"Apple", "Zebra"}));
        // A second click on the same section reverses the order.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(fixture.filter()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(fixture.titlesInOrder(), (QList<QString> {"Zebra", "Apple"}));

        fixture.view.setViewMode(DocumentsView::SearchView);
        QVERIFY(!header->sectionsClickable());
        QVERIFY(!header->isSortIndicatorShown());
        // The header may still hold an earlier sort section, so the click is checked for leaving
        // it unchanged and not for a fixed value.
        const int before = header->sortIndicatorSection();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), before);
    }

    // The table's proxy is reset when the mode changes; the selected
    // documents stay selected.
    void selectionKeptFromCitationsToTable()
    {
        DocumentsViewFixture fixture;
        const Document::Pointer first = fixture.add(QStringLiteral("First"), QStringLiteral("A"));
        fixture.add(QStringLiteral("Second"), QStringLiteral("B"));
        const Document::Pointer third = fixture.add(QStringLiteral("Third"), QStringLiteral("C"));
        QVERIFY(fixture.show(DocumentsView::CitationsView));
        // selectRow() adds to the selection: after two calls, two documents are selected.
        fixture.view.selectRow(fixture.view.findDocumentRow(first));
        fixture.view.selectRow(fixture.view.findDocumentRow(third));
        QCOMPARE(fixture.view.selectedDocuments().size(), 2);

        fixture.view.setViewMode(DocumentsView::TableView);
        QList<Document::Pointer> selected = fixture.view.selectedDocuments();
        QCOMPARE(selected.size(), 2);
        // Rows may be ordered differently in the new mode, so the documents are looked for without
        // regard to position.
        QVERIFY(selected.contains(first));
        QVERIFY(selected.contains(third));
    }

    // Overlapping ranges of a selection still list each document once,
    // from the top.
    void selectedDocumentsOnceEach()
    {
        DocumentsViewFixture fixture;
        QList<Document::Pointer> documents;
        for (const QString &title : {"D0", "D1", "D2", "D3"})
            documents.append(fixture.add(title, title));
        QVERIFY(fixture.show());
        QAbstractItemModel *model = fixture.table.model();
        QItemSelectionModel *selection = fixture.table.selectionModel();
        const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
        // Rows 2 to 3 are selected first, then 1 to 2 without clearing, so row 2 is in both ranges
        // and the later range starts higher up. The expected answer is rows 1, 2, 3, once each and
        // in row order.
        selection->select(QItemSelection(model->index(2, 0), model->index(3, 0)), rows);
        selection->select(QItemSelection(model->index(1, 0), model->index(2, 0)), rows);

        QList<Document::Pointer> expected;
        for (int row = 1; row <= 3; ++row)
            expected.append(fixture.view.documentForRow(row));
        QCOMPARE(fixture.view.selectedDocuments(), expected);
    }

    void highlightAndScrollTo()
    {
        DocumentsViewFixture fixture;
        QList<Document::Pointer> documents;
        // The numbers are padded to two digits so that text order equals number order: "Paper 09"
        // comes before "Paper 10". Forty rows do not fit into a table 300 pixels high, so there is
        // something to scroll.
        for (int i = 0; i < 40; ++i)
            documents.append(fixture.add(QStringLiteral("Paper %1").arg(i, 2, 10, QLatin1Char('0')),
                                         QStringLiteral("Author %1").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(fixture.show());
        // Something has to be selected beforehand, or the next check could not show that a failed
        // search clears the selection.
        fixture.view.selectRow(0);

        // None listed: nothing selected, nothing scrolled.
        QVERIFY(!fixture.view.highlightAndScrollTo({DocumentsTableFixture::document("Elsewhere")}));
        QVERIFY(fixture.view.selectedDocuments().isEmpty());
        QCOMPARE(fixture.table.verticalScrollBar()->value(), 0);

        const int topRow = 25;
        const Document::Pointer top = fixture.view.documentForRow(topRow);
        const Document::Pointer lower = fixture.view.documentForRow(33);
        // The lower document is passed first on purpose: the list must scroll to the topmost
        // match, not to the first one given.
        QVERIFY(fixture.view.highlightAndScrollTo({lower, top}));
        QCOMPARE(fixture.view.selectedDocuments(), (QList<Document::Pointer> {top, lower}));
        // rowAt(0) is the row at the upper edge of the viewport. The check is retried because the
        // scroll position may settle only after further events.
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
        // Lets the painting caused by showing the window finish, since the recorder would
        // otherwise take it for a repaint of the highlight.
        QTest::qWait(20);
        QCoreApplication::processEvents();

        PaintRegionRecorder recorder;
        // An item view paints its cells on the viewport, so the filter goes there and not on the
        // table.
        fixture.table.viewport()->installEventFilter(&recorder);
        // The phrase is quoted and in lower case while the title has a capital Q, so the match
        // must drop the quotes and ignore case.
        fixture.view.setHighlightText(QStringLiteral("\"quantum dots\""));
        QTRY_VERIFY(!recorder.region.isEmpty());
        // The line above ends at the first paint; this pause lets later ones arrive, so an
        // unwanted repaint is not missed.
        QTest::qWait(20);

        const int row = fixture.titlesInOrder().indexOf(QStringLiteral("Quantum dots"));
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        const QRect cell = fixture.table.visualRect(fixture.table.model()->index(row, title));
        QVERIFY(recorder.region.boundingRect().intersects(cell));
        for (int other = 0; other < fixture.view.rowCount(); ++other) {
            if (other == row)
                continue;
            const QRect otherCell =
                    fixture.table.visualRect(fixture.table.model()->index(other, title));
            // The exact region is tested here, because a bounding rectangle could cover cells that
            // lie between two painted areas.
            QVERIFY2(!recorder.region.intersects(otherCell), qPrintable(QString::number(other)));
        }
    }

    void doubleClick_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no file") << false;
        QTest::newRow("file") << true;
    }

    void doubleClick()
    {
        QFETCH(bool, withFile);
        DocumentsViewFixture fixture;
        const Document::Pointer document = fixture.add(QStringLiteral("Paper"));
        QTemporaryDir dir;
        // No file is ever written at this path; an attached URL is enough for the view to ask for
        // opening.
        if (withFile)
            document->setFiles({DocumentFile(QStringLiteral("aaaa"),
                                             QUrl::fromLocalFile(dir.filePath("a.pdf")))});
        QVERIFY(fixture.show());
        QSignalSpy editor(&fixture.view, &DocumentsView::showDocumentEditor);
        QSignalSpy open(&fixture.view, &DocumentsView::openFile);
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        const QPoint pos = fixture.table.visualRect(fixture.table.model()->index(0, title)).center();
        // QAbstractItemView accepts a double click only on the item that was pressed before, so a
        // plain click comes first, as with a real mouse.
        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseDClick(fixture.table.viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        // Exactly one of the two signals is due: a document with a file is opened, one without
        // goes to the editor.
        QCOMPARE(editor.count(), withFile ? 0 : 1);
        QCOMPARE(open.count(), withFile ? 1 : 0);
        if (withFile)
            QCOMPARE(open.first().first().value<Document::Pointer>(), document);
    }

    void rightClickBelowRows()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Paper"));
        QVERIFY(fixture.show());
        fixture.view.selectRow(0);
        QSignalSpy menu(&fixture.view, &DocumentsView::documentContextMenuRequested);
        const QPoint below(50, fixture.table.viewport()->height() - 5);
        QVERIFY(!fixture.table.indexAt(below).isValid());
        // The event is built by hand because the clicks that QTest simulates carry mouse events
        // only, not a context menu event.
        QContextMenuEvent event(QContextMenuEvent::Mouse, below,
                                fixture.table.viewport()->mapToGlobal(below));
        QApplication::sendEvent(fixture.table.viewport(), &event);
        QCOMPARE(menu.count(), 1);
        // The third argument is the document under the pointer, null below the rows; the first is
        // the position in viewport coordinates. The earlier selection has to be gone as well.
        QVERIFY(!menu.first().at(2).value<Document::Pointer>());
        QCOMPARE(menu.first().at(0).toPoint(), below);
        QVERIFY(fixture.view.selectedDocuments().isEmpty());
    }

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
        // The two arguments tell whether Shift and Control were held, in that order. The entry
        // table test below gets the opposite pair with Control.
        QCOMPARE(pressed.first(), (QList<QVariant> {true, false}));
        QCOMPARE(fixture.table.currentIndex().row(), 0);

        // Disabled, the key reaches the table, whose item view handling
        // ignores Delete so that it can travel on.
        fixture.view.setDeleteKeyEnabled(false);
        // keyClick() would not reveal whether the key was accepted, so the event is made by hand.
        // It starts out accepted, and finding it ignored afterwards must be the work of a handler.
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
        DocumentsViewFixture fixture;
        QVERIFY(fixture.show());
        DocumentsViewEventFilter filter(&fixture.view);
        QWidget entryTable;
        entryTable.installEventFilter(&filter);
        QSignalSpy pressed(&fixture.view, &DocumentsView::deleteKeyPressed);

        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier);
        // The handling of the delete key is off until a test enables it, so the filter returns
        // false and emits nothing. Calling eventFilter() directly is what makes its return value
        // visible.
        QVERIFY(!filter.eventFilter(&entryTable, &backspace));
        QCOMPARE(pressed.count(), 0);

        fixture.view.setDeleteKeyEnabled(true);
        // True means that the key is consumed and goes no further to the entry table.
        QVERIFY(filter.eventFilter(&entryTable, &backspace));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first(), (QList<QVariant> {false, true}));
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QVERIFY(!filter.eventFilter(&entryTable, &other));
        QCOMPARE(pressed.count(), 1);
    }

    void toolTips()
    {
        DocumentsViewFixture fixture;
        fixture.add(QStringLiteral("Short"), QStringLiteral("A"));
        fixture.add(QStringLiteral("A very long title that cannot possibly fit into its narrow "
                                   "column however wide the screen is"),
                    QStringLiteral("B"));
        QVERIFY(fixture.show());
        const int title = fixture.shownColumns().indexOf(DocumentEnums::TitleField);
        // A fixed width of 200 leaves room for "Short" and cuts off the long title, whatever
        // widths the columns had before.
        fixture.table.horizontalHeader()->resizeSection(title, 200);
        QCoreApplication::processEvents();

        const auto tipAt = [&](int row) {
            const QPoint pos =
                    fixture.table.visualRect(fixture.table.model()->index(row, title)).center();
            QHelpEvent event(QEvent::ToolTip, pos, fixture.table.viewport()->mapToGlobal(pos));
            // Set to accepted so that the state read afterwards comes from the handler.
            event.setAccepted(true);
            // True only if the handler took the event and left it ignored, which is how a
            // suppressed tip shows. An event that was not handled counts as false, meaning the
            // model's own tip may appear.
            return fixture.view.handleToolTipEvent(&event) ? !event.isAccepted() : false;
        };
        const int shortRow = fixture.titlesInOrder().indexOf(QStringLiteral("Short"));
        // A fitting text has its tip suppressed; an elided one keeps the model's.
        QVERIFY(tipAt(shortRow));
        // There are just two rows, so 1 - shortRow is the other one: 0 becomes 1 and 1 becomes 0.
        QVERIFY(!tipAt(1 - shortRow));
    }
};

CORVANTA_TEST_CLASS(DocumentsViewTest)
#include "tst_DocumentsView.moc"
