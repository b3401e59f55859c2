/*
 * Drives two alternative tables over one document list: a classic table behind a ColumnFilter, and
 * an optional entry table owned by a controller. The view mode decides which of them tableView()
 * returns, and row lookups, selection and scrolling go through that choice, so a row number has a
 * meaning only for the table shown. Changes of mode, read-only state or temporary columns end in
 * applyViewMode(), which rebuilds columns, header state, sorting and visibility. Changes of
 * selection end in announceSelectionIfChanged(), which compares with the last documents told to
 * the window. While the list changes under the entry table, the selected documents are held aside
 * and selected again once the row counts agree.
 */
#include "ui/lists/DocumentsView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QSet>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <vector>

#include "data/DocumentSearchParser.h"
#include "data/DocumentsModel.h"
#include "data/search/SearchParameters.h"
#include "entryView/DocEntryProvider.h"
#include "entryView/EntryQuery.h"
#include "entryView/EntryView.h"
#include "libCorvanta/StretchHeaderView.h"
#include "shared/ColumnFilter.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsViewEventFilter.h"
#include "ui/lists/ScrollingHelper.h"
#include "ui/UiUtilities.h"
#include "ui/delegates/ItemInputDelegate.h"
#include "ui/widgets/CitationTextDelegate.h"
#include "ui/widgets/SizeToContentsHeader.h"

DocumentsView::DocumentsView(DocumentsTableView *table, EntryController *controller,
                             QWidget *parent)
    : QObject(nullptr)
    , m_tableView(table)
    , m_entryController(controller)
{
    Q_UNUSED(parent);
    table->setDocumentsView(this);

    m_columnFilter = new ColumnFilter(this);
    table->setModel(m_columnFilter);

    // Connected after setModel(), because a view gets a new selection model with each model it is
    // given; a connection made earlier would listen to the wrong one.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DocumentsView::announceSelection);
    connect(table, &QWidget::customContextMenuRequested, this,
            &DocumentsView::contextMenuRequested);
    connect(table, &QAbstractItemView::doubleClicked, this, &DocumentsView::itemDoubleClicked);

    auto *stretchHeader = new Corvanta::StretchHeaderView(Qt::Horizontal, table);
    table->setHorizontalHeader(stretchHeader);
    stretchHeader->setMainAbstractItemView(table);
    stretchHeader->setDynamicResize(true);
    stretchHeader->setSectionsClickable(true);
    table->setSortingEnabled(true);
    table->setDropIndicatorShown(false);

    m_rowHeader = new SizeToContentsHeader(table);
    table->setVerticalHeader(m_rowHeader);
    m_rowHeader->hide();
    m_rowHeader->setSectionResizeMode(QHeaderView::Fixed);

    // The width of one X in the header font is the unit for the minimum widths below, so they grow
    // with the font.
    const int x = QFontMetrics(stretchHeader->font()).horizontalAdvance(QLatin1Char('X'));
    HeaderSection icon;
    icon.resizeMode = QHeaderView::Fixed;
    icon.size = 24;
    // The defaults are stored by field and not by section number, as each view mode puts its
    // columns in another order; updateHeaderSections() looks them up for the columns shown.
    for (DocumentEnums::Field field :
         {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
          DocumentEnums::AttachmentIconField, DocumentEnums::PresentInLibraryField})
        m_headerDefaults.insert(field, icon);
    HeaderSection stretch;
    stretch.resizeMode = QHeaderView::Stretch;
    m_headerDefaults.insert(DocumentEnums::CitationField, stretch);
    m_headerDefaults.insert(DocumentEnums::SearchResultField, stretch);
    HeaderSection contents;
    contents.resizeMode = QHeaderView::ResizeToContents;
    m_headerDefaults.insert(DocumentEnums::AddedFieldShort, contents);
    // Takes a minimum width in characters and a share of the spare width. With an X of 8 pixels,
    // the authors column gets at least 12 * 8 + 4 = 100 pixels and the title 18 * 8 + 4 = 148, and
    // the title has twice the stretch factor, 6 against 3.
    auto interactive = [x](int chars, int factor) {
        HeaderSection section;
        section.minimumSize = chars * x + 4;
        section.stretchFactor = factor;
        return section;
    };
    m_headerDefaults.insert(DocumentEnums::AuthorsField, interactive(12, 3));
    m_headerDefaults.insert(DocumentEnums::TitleField, interactive(18, 6));
    m_headerDefaults.insert(DocumentEnums::YearField, interactive(6, 1));
    for (DocumentEnums::Field field : {DocumentEnums::PublicationField, DocumentEnums::AddedField,
                                       DocumentEnums::LastReadField})
        m_headerDefaults.insert(field, interactive(10, 2));

    m_citationDelegate = new CitationTextDelegate(this);
    m_citationDelegate->setLinesPerItem(2);
    m_actionDelegate = new LibraryItemActionDelegate(this);
    QTextCharFormat linkFormat;
    linkFormat.setForeground(table->palette().brush(QPalette::Link));
    m_actionDelegate->setLinkFormat(linkFormat);
    connect(m_actionDelegate, &LibraryItemActionDelegate::showDocumentEditor, this,
            &DocumentsView::showDocumentEditor);
    connect(m_actionDelegate, &LibraryItemActionDelegate::openFile, this,
            &DocumentsView::openFile);
    connect(m_actionDelegate, &LibraryItemActionDelegate::addDocument, this,
            &DocumentsView::addDocument);

    // The input delegate is the one installed on the table; it is given the citation delegate for
    // rendering and editing and the action delegate for the action columns. Changes to those two,
    // such as indentation or highlighted phrases, therefore need no new delegate on the table.
    m_inputDelegate = new ItemInputDelegate(this);
    m_inputDelegate->setRenderDelegate(m_citationDelegate);
    m_inputDelegate->setEditDelegate(m_citationDelegate);
    m_inputDelegate->setActionDelegate(m_actionDelegate);
    table->setItemDelegate(m_inputDelegate);
    m_inputDelegate->addView(table);
    // The row header is given the table's own delegate and view options, so that rows are measured
    // with what paints them.
    m_rowHeader->setSizeHintDelegate(m_inputDelegate);
    m_rowHeader->setSizeHintOption(table->viewOptions());

    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_viewOptions[SearchView].columns = {DocumentEnums::SearchResultField};
    stretchHeader->setContextMenuPolicy(Qt::NoContextMenu);

    // The entry table is optional: without a controller or its view, the classic table is the one
    // that serves all that follows.
    if (m_entryController && m_entryController->view()) {
        EntryView *entryTable = m_entryController->view();
        connect(m_entryController, &EntryController::providerChanged, this,
                &DocumentsView::onProviderChanged);
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() - 1);
        entryTable->setFont(font);
        m_entryController->setViewUniformEntryHeightAuto();
        m_entryController->setViewHeaderHeightAuto();
        m_entryController->setViewStretchColumnsToFit(true);
        entryTable->setContextMenuPolicy(Qt::CustomContextMenu);
        entryTable->installEventFilter(new DocumentsViewEventFilter(this));
        connect(entryTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &DocumentsView::announceSelection);
        // The table's rows follow the list later (queued): the selection is
        // put back once they stand for the list's rows again.
        connect(entryTable->model(), &QAbstractItemModel::rowsInserted, this,
                &DocumentsView::restoreKeptSelectionAfterChange);
        connect(entryTable->model(), &QAbstractItemModel::rowsRemoved, this,
                &DocumentsView::restoreKeptSelectionAfterChange);
        connect(entryTable, &QWidget::customContextMenuRequested, this,
                &DocumentsView::contextMenuRequested);
        connect(entryTable, &QAbstractItemView::doubleClicked, this,
                &DocumentsView::itemDoubleClicked);
    }
}

DocumentsView::~DocumentsView() = default;

Corvanta::StretchHeaderView *DocumentsView::header() const
{
    // The cast is unchecked and holds because the constructor installs a StretchHeaderView. This
    // is the header of the classic table even while the entry table is shown.
    return static_cast<Corvanta::StretchHeaderView *>(m_tableView->horizontalHeader());
}

bool DocumentsView::entryTableActive() const
{
    // Tested throughout to choose between the two tables. The mode alone is not enough, as
    // EntryDocView can be set without a controller.
    return m_entryController && m_viewMode == EntryDocView;
}

DocEntryProvider *DocumentsView::docEntryProvider() const
{
    // Gives null for a missing controller, for a missing provider and for a provider of another
    // type, so callers need a single check.
    return m_entryController ? qobject_cast<DocEntryProvider *>(m_entryController->provider())
                             : nullptr;
}

void DocumentsView::onProviderChanged(EntryProvider *newProvider)
{
    // The connection is kept in a member so that just this link to the old provider is cut;
    // otherwise the old provider could still open files here after it was replaced.
    disconnect(m_providerOpenFile);
    if (auto *provider = qobject_cast<DocEntryProvider *>(newProvider))
        m_providerOpenFile
                = connect(provider, &DocEntryProvider::openFile, this, &DocumentsView::openFile);
    // The provider's own layout is the default of every configuration that
    // has none yet.
    m_columnStates.insert(InitialColumnConfig, m_entryController->currentColumnDisplayState());
}

void DocumentsView::updateEntryColumnVisibility()
{
    DocEntryProvider *provider = docEntryProvider();
    if (!provider)
        return;
    EntryView *entryTable = m_entryController->view();
    // A negative column means that the provider does not show the field; such fields are passed
    // over. Leaving read-only mode shows the same columns again, since the flag itself is passed
    // as the hidden state.
    for (DocumentEnums::Field field : qAsConst(m_readOnlyHiddenColumns)) {
        const int column = provider->columnForField(field);
        if (column >= 0)
            entryTable->setColumnHidden(column, m_readOnlyMode);
    }
    // Comes after the loop, so for the last-read column the column configuration has the final
    // word, even if the field is also among those hidden in read-only mode.
    const int lastRead = provider->columnForField(DocumentEnums::LastReadField);
    if (lastRead >= 0)
        entryTable->setColumnHidden(lastRead, m_columnConfig != RecentlyReadColumns);
}

void DocumentsView::setDocumentsModel(QAbstractItemModel *model)
{
    // Cuts every connection from the old model to this object, so a model that is replaced but
    // lives on no longer touches the kept selection. A null model ends here, with the filter
    // emptied of its source and nothing connected.
    if (QAbstractItemModel *previous = m_columnFilter->sourceModel())
        disconnect(previous, nullptr, this, nullptr);
    m_columnFilter->setSourceModel(model);
    if (!model)
        return;
    using M = QAbstractItemModel;
    // The signals come in pairs: the selection is read on the one sent before a change, while rows
    // still hold the old documents, and put back on the one sent after it.
    const auto keep = &DocumentsView::keepSelectionThroughChange;
    const auto restore = &DocumentsView::restoreKeptSelectionAfterChange;
    connect(model, &M::layoutAboutToBeChanged, this, keep);
    connect(model, &M::modelAboutToBeReset, this, keep);
    connect(model, &M::rowsAboutToBeInserted, this, keep);
    connect(model, &M::rowsAboutToBeRemoved, this, keep);
    connect(model, &M::layoutChanged, this, restore);
    connect(model, &M::modelReset, this, restore);
    connect(model, &M::rowsInserted, this, restore);
    connect(model, &M::rowsRemoved, this, restore);
}

// The list is about to change: what the entry table shows as selected is
// still what its rows held.
void DocumentsView::keepSelectionThroughChange()
{
    // A second change may begin before the entry table has caught up with the first. Its rows no
    // longer match the list by then, so the documents kept first must stand and are not read
    // again.
    if (!entryTableActive() || m_selectionKept)
        return;
    m_keptSelection = selectedDocuments();
    m_selectionKept = true;
}

// The entry table hears of a change of the list from a queued call: until
// then its rows are not the list's rows, and the selection waits.
void DocumentsView::restoreKeptSelectionAfterChange()
{
    const QAbstractItemModel *list = m_columnFilter->sourceModel();
    // With 12 documents in the list and 10 rows still in the entry table, this returns and leaves
    // the selection kept; the entry table's own rowsInserted signal calls here again once it has
    // 12. A sort leaves the counts equal and is restored at once.
    if (m_selectionKept && entryTableActive() && list
        && tableView()->model()->rowCount() != list->rowCount())
        return;
    restoreKeptSelection();
}

// Selects the rows of the kept documents that the list still holds, and
// nothing else, so that a row never stands for another document than the
// one the user picked.
void DocumentsView::restoreKeptSelection()
{
    if (!m_selectionKept)
        return;
    // The flag is cleared before selectDocuments() runs, which would otherwise take the call for a
    // request made during the wait and store the documents as kept again. If the classic table has
    // come into use meanwhile, the kept documents are simply dropped.
    m_selectionKept = false;
    const QList<Document::Pointer> kept = std::move(m_keptSelection);
    m_keptSelection.clear();
    if (!entryTableActive())
        return;
    QList<Document::Pointer> selected = selectedDocuments();
    if (selected != kept) {
        selectDocuments(kept);
        return;
    }
    // The rows selected may be the same rows as before and stand for other
    // documents now: the selection model says nothing of that.
    announceSelectionIfChanged(std::move(selected));
}

void DocumentsView::announceSelection()
{
    // Tells selectDocuments(), which clears this flag before it selects, that the selection model
    // did send a signal and the announcement has been made.
    m_selectionSignalled = true;
    announceSelectionIfChanged(selectedDocuments());
}

// Told only when other documents are selected: the same ones in another
// order (the list sorted again under an import's thousands of selected
// documents, as each answer of the sync that follows changes their values)
// give the window and its details pane nothing new to show.
void DocumentsView::announceSelectionIfChanged(QList<Document::Pointer> selected)
{
    const bool same = sameDocuments(selected, m_announcedSelection);
    // Stored before the signal goes out, so that a slot which changes the selection again is
    // compared with the new documents and not with the old. The list is stored even when the
    // documents are the same, to keep their latest order.
    m_announcedSelection = std::move(selected);
    if (!same)
        emit documentSelectionChanged();
}

bool DocumentsView::sameDocuments(const QList<Document::Pointer> &a,
                                  const QList<Document::Pointer> &b)
{
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true;
    // Compares without regard to order, in time that grows with the length and not with its
    // square. [A, B] and [B, A] fail the direct comparison above, then the set {A, B} is emptied
    // and they count as the same. [A, B] and [A, C] stop at C. Documents are told apart by
    // address, not by content.
    QSet<const Document *> documents;
    documents.reserve(a.size());
    for (const Document::Pointer &document : a)
        documents.insert(document.data());
    for (const Document::Pointer &document : b) {
        if (!documents.remove(document.data()))
            return false;
    }
    return documents.isEmpty();
}

// Selects the rows of the documents in the list shown, and nothing else;
// returns the topmost of them (invalid when none is listed).
QModelIndex DocumentsView::selectDocuments(const QList<Document::Pointer> &documents)
{
    // Asked for while the entry table waits for a change of the list (an
    // import's new documents highlighted as they arrive): these are the
    // documents to select once it has caught up, not those kept before.
    if (m_selectionKept)
        m_keptSelection = documents;
    // Documents that are not in the list are left out. If none is found the selection is empty,
    // and ClearAndSelect below then clears what was selected. The ranges run top to bottom, so the
    // first one starts at the topmost row.
    const QItemSelection selection = rowsOfDocuments(documents);
    const QModelIndex target
            = selection.isEmpty() ? QModelIndex() : QModelIndex(selection.first().topLeft());
    // select() calls announceSelection() directly when the selection changes, so the flag is
    // already set when it returns; if it is still false, the selection model had nothing to
    // report.
    m_selectionSignalled = false;
    tableView()->selectionModel()->select(
            selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Rows selected before that now hold these documents (the entry table's
    // rows still those of the list before it changed) change no selection;
    // what is selected is told all the same.
    if (!m_selectionSignalled)
        announceSelectionIfChanged(selectedDocuments());
    return target;
}

// The rows of the list shown that hold the documents, top to bottom.
QItemSelection DocumentsView::rowsOfDocuments(const QList<Document::Pointer> &documents) const
{
    // A document is taken out of this set once its row is found, so the scan can stop as soon as
    // the set is empty, and a document listed twice is matched at its first row. Null documents
    // never match a row.
    QSet<Document *> wanted;
    for (const Document::Pointer &document : documents)
        wanted.insert(document.data());
    QAbstractItemModel *model = tableView()->model();
    // One range a run of neighbouring rows, appended in order: merging row
    // by row compares each with every range before it, which for the
    // thousands of rows of a large import held the window for seconds.
    QItemSelection selection;
    int runStart = -1;
    int runEnd = -1;
    // Closes the run gathered so far and does nothing when none has begun, as at the first hit or
    // when nothing was found. The ranges cover column 0; callers pass the Rows flag to widen them
    // to whole rows.
    const auto endRun = [&] {
        if (runStart >= 0)
            selection.append(
                    QItemSelectionRange(model->index(runStart, 0), model->index(runEnd, 0)));
    };
    // Documents found in rows 2, 3, 4 and 7 give two ranges: 3 and 4 extend the run begun at 2,
    // and 7 closes it and starts another.
    for (int row = 0; row < rowCount() && !wanted.isEmpty(); ++row) {
        const Document::Pointer document = documentForRow(row);
        if (!document || !wanted.remove(document.data()))
            continue;
        if (runStart >= 0 && row == runEnd + 1) {
            runEnd = row;
            continue;
        }
        endRun();
        runStart = runEnd = row;
    }
    // The last run has no later hit to close it, so it is closed here.
    endRun();
    return selection;
}

void DocumentsView::setColumns(ViewMode mode, const QList<DocumentEnums::Field> &columns,
                               DocumentEnums::Field sortField)
{
    // Stored and not applied: the columns show the next time applyViewMode() runs in this mode.
    // Action columns already set for the mode are kept.
    m_viewOptions[mode].columns = columns;
    m_viewOptions[mode].sortField = sortField;
}

void DocumentsView::setActionColumn(ViewMode mode, LibraryItemActionDelegate::ActionType action,
                                    DocumentEnums::Field field)
{
    // Calls add up: setting the same action twice leaves two entries for the mode, handled in
    // order by updateActions().
    m_viewOptions[mode].actionColumns.append({action, field});
}

void DocumentsView::setReadOnlyHiddenColumns(const QList<DocumentEnums::Field> &columns)
{
    // Applied even when read-only mode is off, in which case the same columns stay shown.
    m_readOnlyHiddenColumns = columns;
    applyViewMode();
}

void DocumentsView::setReadOnlyMode(bool readOnly)
{
    if (m_readOnlyMode == readOnly)
        return;
    m_readOnlyMode = readOnly;
    applyViewMode();
}

void DocumentsView::setViewMode(ViewMode mode)
{
    if (m_viewMode == mode)
        return;
    switchViewMode(mode);
}

void DocumentsView::setViewDetails(ViewMode mode, bool readOnly)
{
    // The flag is set directly and not through setReadOnlyMode(), so that both changes are applied
    // in a single pass. Unlike setViewMode(), this applies the view again even if the mode is the
    // same.
    m_readOnlyMode = readOnly;
    switchViewMode(mode);
}

// The entry table and the classic table each keep a selection of their
// own: the one shown takes over what the other had selected, so that the
// highlighted rows are what the commands and the details pane act on.
void DocumentsView::switchViewMode(ViewMode mode)
{
    // Table and selection are read before the mode changes, because tableView() and
    // documentForRow() follow m_viewMode and would ask the new table afterwards.
    QAbstractItemView *before = tableView();
    const QList<Document::Pointer> selected = selectedDocuments();
    m_viewMode = mode;
    applyViewMode();
    // Modes that share the classic table also share its selection, so there is nothing to carry
    // over between them.
    if (tableView() == before || m_viewMode == Uninitialized)
        return;
    const QModelIndex target = selectDocuments(selected);
    if (target.isValid())
        tableView()->scrollTo(target);
    // The other list is shown: the window takes its selection, the same
    // documents or not.
    m_announcedSelection = selectedDocuments();
    emit documentSelectionChanged();
}

void DocumentsView::setTemporaryExtraColumns(const QList<DocumentEnums::Field> &columns,
                                             TempColumnInsertPos pos)
{
    // The new columns replace the earlier temporary ones, so an empty list takes them away.
    m_tempColumns.clear();
    for (DocumentEnums::Field field : columns)
        m_tempColumns.append({field, pos});
    applyViewMode();
}

void DocumentsView::filterChanged(ColumnConfig config)
{
    // The new configuration is remembered even while the classic table is shown, but column
    // layouts are saved and applied just for the entry table.
    const ColumnConfig oldConfig = m_columnConfig;
    m_columnConfig = config;
    if (!entryTableActive())
        return;

    // The initial entry holds the provider's own layout and serves as the fallback for other
    // configurations, so the user's changes are not written over it. Saving comes before the
    // lookup below, so that choosing the current configuration again keeps its present layout.
    if (oldConfig != InitialColumnConfig)
        m_columnStates.insert(oldConfig, m_entryController->currentColumnDisplayState());
    EntryController::ColumnsDisplayState state = m_columnStates.value(config);
    const bool fallback = state.isEmpty();
    if (fallback)
        state = m_columnStates.value(InitialColumnConfig);
    m_entryController->applyColumnDisplayState(state);
    // Runs after the saved layout is applied, so that read-only mode and the last-read rule decide
    // what is hidden. A configuration without a layout of its own is then sized to its contents.
    updateEntryColumnVisibility();
    if (fallback)
        m_entryController->view()->horizontalHeader()->resizeSections(
                QHeaderView::ResizeToContents);
    m_entryController->query()->setRefreshAll(true);
    m_entryController->queryModified();
}

void DocumentsView::setVisible(bool visible)
{
    // Keeps what the caller asked for apart from which table is in use, so that a later change of
    // mode can show the other table, or leave both hidden.
    m_visible = visible;
    applyVisibility();
}

void DocumentsView::applyVisibility()
{
    // The two conditions exclude each other, so no more than one table is visible.
    m_tableView->setVisible(m_visible && !entryTableActive());
    if (m_entryController && m_entryController->view())
        m_entryController->view()->setVisible(m_visible && entryTableActive());
}

void DocumentsView::setShowFullTextPreview(bool show)
{
    m_showFullTextPreview = show;
    // The preview takes one more line and two more pixels of margin above and below. The base
    // values in m_rowLines and m_rowMargin are not changed, so turning the preview off brings back
    // the exact former height.
    if (show) {
        m_actionDelegate->setFullTextPreviewHeight(QFontMetrics(m_tableView->font()).height() + 2);
        resizeRows(m_rowLines + 1, m_rowMargin + 2);
    } else {
        m_actionDelegate->setFullTextPreviewHeight(0);
        resizeRows(m_rowLines, m_rowMargin);
    }
}

void DocumentsView::resizeRows(int lines, int margin)
{
    const QFontMetrics metrics(m_tableView->font());
    // Leading counts between lines, hence once less than there are lines. With a font height of 16
    // and a leading of 1, two lines with margin 3 give 32 + 6 + 1 = 39 pixels; with the preview,
    // three lines with margin 5 give 48 + 10 + 2 = 60.
    const int height = lines * metrics.height() + 2 * margin + metrics.leading() * (lines - 1);
    m_rowHeader->setDefaultSectionSize(height);
    m_rowHeader->setSectionResizeMode(QHeaderView::Fixed);
}

void DocumentsView::applyRowHeight(int lines, int margin)
{
    // Stores the height without the preview. If the preview is on, the call goes through
    // setShowFullTextPreview() to add its space again; storing the enlarged values instead would
    // make the rows grow with each change of mode.
    m_rowLines = lines;
    m_rowMargin = margin;
    if (m_showFullTextPreview)
        setShowFullTextPreview(true);
    else
        resizeRows(lines, margin);
}

void DocumentsView::applyViewMode()
{
    // Without a controller there is no entry table to show, so columns, header and visibility stay
    // as the previous mode left them.
    if (m_viewMode == EntryDocView && !m_entryController)
        return;
    // Read before updateColumns() changes the filter's columns. The TableView case below adds
    // these rows to the selection again, whatever that change has left selected.
    if (m_viewMode == TableView)
        m_savedSelection = selectedDocuments();
    if (m_viewMode == Uninitialized) {
        header()->setDefaultAlignment(Qt::AlignLeft);
        return;
    }

    m_tableView->setShowGrid(false);
    m_tableView->setWordWrap(true);
    // Has to precede the restoreState() calls: it saves the header under the description of the
    // layout being left, then sets the description of the new one, which those calls look up.
    updateColumns();

    // Holds flags for what the header found saved. It stays 0 if no state was restored, and then
    // both the section sizes and the sort field fall back to the defaults of the mode.
    int restored = 0;
    bool sortable = true;
    switch (m_viewMode) {
    case SearchView:
        updateActions();
        restored = header()->restoreState(m_columnStateDescription);
        m_citationDelegate->setIndentation(0, 0);
        m_rowHeader->setSizeHintColumn(3);
        m_rowHeader->setSizeHintWidth(header()->sectionSize(3));
        m_rowHeader->setSizeHintMargin(12);
        // Search results are not sorted by the user: the arrow is hidden, the sections take no
        // clicks and the sort to match the arrow is skipped.
        sortable = false;
        break;
    case TableView: {
        applyRowHeight(2, 3);
        updateActions();
        restored = header()->restoreState(m_columnStateDescription);
        m_citationDelegate->setIndentation(0, 0);
        m_tableView->viewport()->update();
        m_tableView->selectionModel()->select(rowsOfDocuments(m_savedSelection),
                                              QItemSelectionModel::Select
                                                      | QItemSelectionModel::Rows);
        break;
    }
    case CitationsView:
        applyRowHeight(2, 6);
        updateActions();
        restored = header()->restoreState(m_columnStateDescription);
        m_citationDelegate->setIndentation(
                0, 3 * QFontMetricsF(m_tableView->font()).horizontalAdvance(QLatin1Char('X')));
        break;
    case EntryDocView:
    case Uninitialized:
        break;
    }

    if (!(restored & Corvanta::StretchHeaderView::SectionSizesRestored))
        updateHeaderSections();
    // The sort field of the mode counts just for a layout without a saved arrow; after that, the
    // user's own choice is restored.
    if (!(restored & Corvanta::StretchHeaderView::SortIndicatorRestored))
        setSortField(m_viewOptions.value(m_viewMode).sortField, Qt::AscendingOrder);
    // A restored header state puts the arrow back without a signal when it
    // is where it was, so the rows would keep the order of the view left:
    // they follow the arrow.
    const int arrow = header()->sortIndicatorSection();
    if (sortable && arrow >= 0
        && (m_columnFilter->currentSortColumn() != arrow
            || m_columnFilter->sortOrder() != header()->sortIndicatorOrder()))
        m_tableView->model()->sort(arrow, header()->sortIndicatorOrder());

    header()->setSortIndicatorShown(sortable);
    header()->setSectionsClickable(sortable);
    applyVisibility();
    // The entry table shares the list with the other views, which sort it
    // by their own arrows while it is hidden: shown again, it sorts the
    // list by its arrow.
    if (entryTableActive()) {
        m_entryController->query()->setRefreshAll(true);
        m_entryController->queryModified();
    }
}

void DocumentsView::updateColumns()
{
    if (m_viewMode == Uninitialized)
        return;
    if (m_viewMode == EntryDocView) {
        if (m_entryController)
            updateEntryColumnVisibility();
        return;
    }
    // Saved while the header still has the old sections, since setColumns() below replaces them.
    // The description is empty on the first run, when there is no layout to save.
    if (!m_columnStateDescription.isEmpty())
        header()->saveState(m_columnStateDescription);

    const ViewOptions options = m_viewOptions.value(m_viewMode);
    QList<int> columns;
    for (DocumentEnums::Field field : options.columns) {
        if (!m_readOnlyMode || !m_readOnlyHiddenColumns.contains(field))
            columns.append(field);
    }
    // Prepending one at a time reverses the order: with columns T, Y and temporary fields A, B,
    // the result is B, A, T, Y. Appending keeps the order and gives T, Y, A, B.
    for (const TempColumn &temp : m_tempColumns) {
        if (temp.insertPos == AppendColumns)
            columns.append(temp.field);
        else
            columns.prepend(temp.field);
    }
    m_columnFilter->setColumns(columns);

    const QString modeName = QString::fromLatin1(
            QMetaEnum::fromType<ViewMode>().valueToKey(m_viewMode));
    // The key under which the header keeps sizes and arrow. Table mode with five configured
    // columns, two fields hidden by read-only mode and one temporary column gives
    // "TableView:5-2+1", and "TableView:5-0+1" once it can be edited again.
    m_columnStateDescription = QStringLiteral("%1:%2-%3+%4")
                                       .arg(modeName)
                                       .arg(options.columns.size())
                                       .arg(m_readOnlyMode ? m_readOnlyHiddenColumns.size() : 0)
                                       .arg(m_tempColumns.size());
}

void DocumentsView::updateHeaderSections()
{
    Corvanta::StretchHeaderView *stretchHeader = header();
    // Turned off while sections are sized, so that the last one takes its own default and not the
    // space left over; table mode turns it on again below.
    stretchHeader->setStretchLastSection(false);
    const QList<int> columns = m_columnFilter->columns();
    for (int section = 0; section < columns.size(); ++section) {
        // A field without an entry gets a default HeaderSection. Its size, minimum and stretch
        // factor are applied only when greater than zero.
        const HeaderSection defaults =
                m_headerDefaults.value(DocumentEnums::Field(columns.at(section)));
        const auto mode = QHeaderView::ResizeMode(defaults.resizeMode);
        stretchHeader->setSectionResizeMode(section, mode);
        if (mode == QHeaderView::Fixed) {
            stretchHeader->resizeSection(section,
                                         defaults.size > 0
                                                 ? defaults.size
                                                 : stretchHeader->sectionSizeFromContents(section,
                                                                                          true));
        }
        if (defaults.minimumSize > 0)
            stretchHeader->setMinimumSectionSize(section, defaults.minimumSize);
        if (defaults.stretchFactor > 0)
            stretchHeader->setStretchFactor(section, defaults.stretchFactor);
    }
    updateActions();
    // Left to a timer so that it runs once control is back in the event loop. Several calls may
    // start a timer before the first fires; fitColumnsToScreenIfNeeded() checks the flag again, so
    // the columns are fitted once in the life of this object and later widths are left to the
    // user.
    if (!m_columnsFitted)
        QTimer::singleShot(1, this, &DocumentsView::fitColumnsToScreenIfNeeded);
    if (m_viewMode == TableView)
        stretchHeader->setStretchLastSection(true);
    if (m_columnFilter->currentSortColumn() >= 0)
        stretchHeader->setSortIndicator(m_columnFilter->currentSortColumn(),
                                        m_columnFilter->sortOrder());
}

void DocumentsView::fitColumnsToScreenIfNeeded()
{
    if (m_columnsFitted)
        return;
    // The last section must not swallow the free width while the columns share it out, so
    // stretching is off during the fit and comes back for table mode alone.
    header()->setStretchLastSection(false);
    header()->smartResizeColumns();
    m_columnsFitted = true;
    if (m_viewMode == TableView)
        header()->setStretchLastSection(true);
}

void DocumentsView::updateActions()
{
    // Cleared first, so that actions of the mode left behind do not stay on columns that now show
    // something else.
    m_actionDelegate->clearActions();
    const QList<int> columns = m_columnFilter->columns();
    for (const ActionColumn &action : m_viewOptions.value(m_viewMode).actionColumns) {
        int position = -1;
        // Actions are placed by visual position, while the filter's columns are in logical order.
        // If columns are authors, title, year and the user has dragged the year to the front,
        // visual 0 is logical 2 and an action on the year gets position 0. A field that is not
        // shown gets -1.
        for (int visual = 0; visual < header()->count(); ++visual) {
            const int logical = header()->logicalIndex(visual);
            if (logical >= 0 && logical < columns.size() && columns.at(logical) == action.field) {
                position = visual;
                break;
            }
        }
        m_actionDelegate->setActionColumn(action.action, position);
    }
}

QAbstractItemView *DocumentsView::tableView() const
{
    // The view is used unchecked by the callers, so the entry mode with a controller requires that
    // the controller has a view.
    if (entryTableActive())
        return m_entryController->view();
    return m_tableView;
}

Document::Pointer DocumentsView::documentForRow(int row) const
{
    // The row belongs to the table shown: the entry table's rows are resolved by its provider, the
    // classic table's through the filter. A row outside the classic list gives a null document.
    if (entryTableActive()) {
        DocEntryProvider *provider = docEntryProvider();
        return provider ? provider->documentForRow(row) : Document::Pointer();
    }
    const QModelIndex index = m_columnFilter->index(row, 0);
    if (!index.isValid())
        return Document::Pointer();
    return DocumentsModel::document(index);
}

int DocumentsView::rowCount() const
{
    return tableView()->model()->rowCount();
}

int DocumentsView::findDocumentRow(const Document::Pointer &document) const
{
    // Searches from the top and returns the first match, or -1. The cost grows with the list, so
    // for many documents rowsOfDocuments() is the better way, with its single pass.
    for (int row = 0; row < rowCount(); ++row) {
        if (documentForRow(row) == document)
            return row;
    }
    return -1;
}

std::vector<int> DocumentsView::selectedRows() const
{
    // Ranges of a selection may overlap; each row counts once, top to bottom,
    // so commands and counts never see a document twice.
    std::vector<int> rows;
    QItemSelectionModel *selection = tableView()->selectionModel();
    if (!selection)
        return rows;
    // Sorted and made unique at the end: looking each row up in those
    // gathered so far took seconds for the thousands of rows of an import.
    for (const QItemSelectionRange &range : selection->selection()) {
        // Ranges 2 to 4 and 4 to 5 put 2, 3, 4, 4, 5 in the list, which ends as 2, 3, 4, 5. The
        // sort has to come before unique(), which removes just equal neighbours.
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<Document::Pointer> DocumentsView::selectedDocuments() const
{
    QList<Document::Pointer> documents;
    for (int row : selectedRows()) {
        // Rows for which no document is found are skipped, so the result can be shorter than
        // selectedRows(). The documents keep the order of the rows, top to bottom.
        const Document::Pointer document = documentForRow(row);
        if (document)
            documents.append(document);
    }
    return documents;
}

int DocumentsView::selectedDocumentCount() const
{
    // Every row of the list holds a document: counting the rows is enough,
    // where looking up each of an import's thousands held the window.
    const int rows = rowCount();
    const std::vector<int> selected = selectedRows();
    // Selected rows beyond the end of the list are not counted, as they stand for no document.
    return int(std::count_if(selected.cbegin(), selected.cend(),
                             [rows](int row) { return row >= 0 && row < rows; }));
}

void DocumentsView::selectRow(int row)
{
    // Adds the row to what is selected already. A row outside the list gives an invalid index and
    // is ignored.
    const QModelIndex index = tableView()->model()->index(row, 0);
    if (index.isValid())
        tableView()->selectionModel()->select(index, QItemSelectionModel::Select
                                                             | QItemSelectionModel::Rows);
}

void DocumentsView::deselectRow(int row)
{
    const QModelIndex index = tableView()->model()->index(row, 0);
    if (index.isValid())
        tableView()->selectionModel()->select(index, QItemSelectionModel::Deselect
                                                             | QItemSelectionModel::Rows);
}

void DocumentsView::selectAll()
{
    tableView()->selectAll();
}

void DocumentsView::clearSelection()
{
    tableView()->clearSelection();
}

bool DocumentsView::highlightAndScrollTo(const QList<Document::Pointer> &documents)
{
    // The selection is replaced even when none of the documents is listed; it is then empty, and
    // false tells the caller that there was nothing to scroll to.
    const QModelIndex target = selectDocuments(documents);
    if (!target.isValid())
        return false;
    // Delivers waiting events, such as a layout the table has put off, so that the scrolling
    // starts from the current positions.
    QCoreApplication::sendPostedEvents();
    ScrollingHelper::fire(tableView(), target);
    return true;
}

void DocumentsView::setSortField(DocumentEnums::Field field, Qt::SortOrder order)
{
    if (entryTableActive()) {
        DocEntryProvider *provider = docEntryProvider();
        const int column = provider ? provider->columnForField(field) : -1;
        if (column >= 0)
            m_entryController->view()->horizontalHeader()->setSortIndicator(column, order);
        // A field that the entry table lacks is ignored without a word, while the classic table
        // logs a warning.
        return;
    }
    // The filter's columns hold field numbers in section order, so the position in that list is
    // the section. Moving the arrow is enough to sort, since the constructor enabled sorting on
    // the table.
    const int column = m_columnFilter->columns().indexOf(field);
    if (column < 0) {
        qWarning() << "Unable to sort by field" << field;
        return;
    }
    header()->setSortIndicator(column, order);
}

void DocumentsView::sortByDateAdded()
{
    // The citations view looks for the short form of the date column; the other modes look for the
    // full one. Descending order puts the newest first.
    setSortField(m_viewMode == CitationsView ? DocumentEnums::AddedFieldShort
                                             : DocumentEnums::AddedField,
                 Qt::DescendingOrder);
}

void DocumentsView::setHighlightText(const QString &text)
{
    QStringList phrases;
    if (!text.isEmpty()) {
        DocumentSearchParser parser;
        for (const SearchParameters &parameters : parser.parse(text))
            phrases += parameters.allMustContainTerms();
        // Quotes mark a phrase in the search syntax but do not belong to the text looked for, so
        // they go before the comparison with cell texts. An empty search gives no phrases, which
        // removes the highlighting and leaves the region empty.
        for (QString &phrase : phrases)
            phrase.remove(QLatin1Char('"'));
    }
    m_citationDelegate->setHighlightedPhrases(phrases);

    QRegion region;
    QAbstractItemModel *model = m_tableView->model();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    if (rows > 0 && columns > 0 && !phrases.isEmpty()) {
        const QRect viewport = m_tableView->viewport()->rect();
        const int firstRow = qMax(0, m_tableView->rowAt(0));
        // rowAt() gives -1 below the last row. Six rows of 40 pixels in a viewport 400 high end at
        // 240, so the lookup at 399 fails and the last row, 5, is used. Columns are handled in the
        // same way, and cells out of sight are not searched.
        int lastRow = m_tableView->rowAt(viewport.height() - 1);
        if (lastRow < 0)
            lastRow = rows - 1;
        const int firstColumn = qMax(0, m_tableView->columnAt(0));
        int lastColumn = m_tableView->columnAt(viewport.width() - 1);
        if (lastColumn < 0)
            lastColumn = columns - 1;
        for (int row = firstRow; row <= lastRow; ++row) {
            const bool previewHighlighted = m_actionDelegate->fullTextPreviewHighlighted(
                    DocumentsModel::document(model->index(row, 0)));
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const QModelIndex index = model->index(row, column);
                // A highlighted preview marks the visible cells of its whole row, without looking
                // at their text.
                bool hit = previewHighlighted;
                const QString cellText = index.data(Qt::DisplayRole).toString();
                // Stops at the first phrase found. Empty phrases are passed over, since contains()
                // finds an empty string in any text and would mark every cell.
                for (int i = 0; !hit && i < phrases.size(); ++i)
                    hit = !phrases.at(i).isEmpty()
                          && cellText.contains(phrases.at(i), Qt::CaseInsensitive);
                if (hit)
                    region += m_tableView->visualRect(index);
            }
        }
    }
    m_actionDelegate->setHighlightedPhrases(phrases);
    m_tableView->setDirtyRegion(region);
}

void DocumentsView::resizeRowsToContents()
{
    m_rowHeader->resizeRowsToContents();
}

QList<DocumentEnums::Field> DocumentsView::currentColumns() const
{
    // The columns configured for the mode: temporary ones are missing here, and those hidden by
    // read-only mode are included.
    return m_viewOptions.value(m_viewMode).columns;
}

int DocumentsView::columnSectionWidth(int column) const
{
    return header()->sectionSize(column);
}

bool DocumentsView::handleDeleteKeyPress(QKeyEvent *event)
{
    // False leaves the key to the caller's normal handling. True means that it was used here and
    // the signal has gone out, with Shift and Control passed as separate flags.
    if (!UiUtilities::isDeletionKeyEvent(event) || !m_deleteKeyEnabled)
        return false;
    emit deleteKeyPressed(event->modifiers() & Qt::ShiftModifier,
                          event->modifiers() & Qt::ControlModifier);
    return true;
}

bool DocumentsView::handleToolTipEvent(QEvent *event)
{
    // The check measures the classic table's cells with the citation
    // delegate; the entry table draws its own cells and shows its provider's
    // tips as they come.
    if (event->type() != QEvent::ToolTip || entryTableActive())
        return false;
    // The help event's own position: the cursor may have moved on since the
    // event was posted.
    const QPoint pos = static_cast<QHelpEvent *>(event)->pos();
    const QModelIndex index = m_tableView->indexAt(pos);
    if (!index.isValid())
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem option = m_tableView->viewOptions();
    option.rect = m_tableView->visualRect(index);
    // A tip would just repeat text that can be read in full, so any tip still open is hidden and
    // true reports the event as handled. For shortened or empty text, false leaves the event to
    // the table.
    if (!text.isEmpty() && !m_citationDelegate->isElided(option, index, option.rect)) {
        QToolTip::showText(QPoint(), QString());
        event->ignore();
        return true;
    }
    return false;
}

void DocumentsView::contextMenuRequested(const QPoint &point)
{
    QAbstractItemView *view = tableView();
    const QModelIndex index = view->indexAt(point);
    const Document::Pointer document =
            index.isValid() ? documentForRow(index.row()) : Document::Pointer();
    // A click on a selected row keeps the whole selection, so the menu can act on several
    // documents. A click on another row selects that row alone, and one on the empty area has an
    // invalid index, which clears the selection; the signal then carries a null document.
    if (!view->selectionModel()->isSelected(index))
        view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect
                                                      | QItemSelectionModel::Rows);
    emit documentContextMenuRequested(point, view, document);
}

void DocumentsView::itemDoubleClicked(const QModelIndex &index)
{
    const Document::Pointer document = documentForRow(index.row());
    if (!document)
        return;
    // A document without files has nothing to open, so its editor is asked for instead.
    if (document->files().isEmpty())
        emit showDocumentEditor();
    else
        emit openFile(document);
}

QDebug operator<<(QDebug debug, DocumentEnums::Field field)
{
    // Prints the bare name, without spaces or quotes. Both settings are switched on again
    // afterwards, so that what follows in the same message is formatted as usual.
    debug.nospace().noquote() << DocumentEnums::nameFromField(field);
    debug.quote();
    debug.space();
    return debug;
}

#include "moc_DocumentsView.cpp"
