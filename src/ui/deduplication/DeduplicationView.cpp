/*
 * Shows sets of duplicates as a tree of two levels: a set's row holds the merged preview, its
 * children hold the library's documents. searchDuplicates() rebuilds the tree and feeds the
 * finder, whose results fill it; showMergeDocuments() fills it with one set picked by hand. The
 * review methods keep the checkboxes, the preview and the record under Qt::UserRole + 2 in step
 * with the selection. mergeDocuments() builds an undoable command, fetching missing files first,
 * and doMerge() pushes it. The view's indexes belong to the proxy, the tree's to its source model,
 * so they are mapped before crossing over.
 */
#include "ui/deduplication/DeduplicationView.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QUndoStack>

#include "data/DocumentFileFetcher.h"
#include "data/DocumentMergeCommand.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/FieldValues.h"
#include "data/LocalDataStore.h"
#include "data/sync/SyncNotification.h"
#include "libCorvanta/StretchHeaderView.h"
#include "localData/EventUtils.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/links/SimpleLinkHandler.h"
#include "ui/UiUtilities.h"
#include "ui/delegates/DeduplicationDelegate.h"
#include "ui/delegates/DeduplicationItemActionDelegate.h"
#include "ui/delegates/ItemInputDelegate.h"

DeduplicationView::DeduplicationView(QWidget *parent)
    : QTreeView(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // One delegate takes the view's input and passes painting and editing to the painter, and
    // clicks on the arrow, file and merge columns to the action delegate.
    m_itemDelegate = new ItemInputDelegate(this);
    auto *painter = new DeduplicationDelegate(this, this);
    m_actionDelegate = new DeduplicationItemActionDelegate(this);
    const QFontMetrics metrics(font());
    // Two lines of text with a margin of 3 above and below, the same sum as rowHeightForLines(2,
    // 3): a font of height 16 and leading 1 gives 32 + 1 + 6 = 39.
    painter->setHeight(2 * metrics.height() + metrics.leading() + 6);
    m_itemDelegate->setRenderDelegate(painter);
    m_itemDelegate->setEditDelegate(painter);
    m_itemDelegate->setActionDelegate(m_actionDelegate);
    setItemDelegate(m_itemDelegate);
    m_actionDelegate->setActionColumn(DeduplicationItemActionDelegate::ExpandAction, 0);
    m_actionDelegate->setActionColumn(DeduplicationItemActionDelegate::OpenFileAction, 1);
    m_actionDelegate->setActionColumn(DeduplicationItemActionDelegate::MergeAction,
                                      DeduplicationTreeModel::ConfidenceColumn);
    m_actionDelegate->setTreeView(this);

    auto *header = new Corvanta::StretchHeaderView(Qt::Horizontal, this);
    header->setMainAbstractItemView(this);
    // The arrow column is the narrowest; the style's minimum is wider.
    header->QHeaderView::setMinimumSectionSize(DeduplicationDelegate::arrowColumnWidth());
    setHeader(header);
    m_itemDelegate->addView(this);
    header->setDefaultAlignment(Qt::AlignLeft);

    connect(m_actionDelegate, &DeduplicationItemActionDelegate::openFile, this,
            &DeduplicationView::openFileSlot);
    connect(m_actionDelegate, &DeduplicationItemActionDelegate::expand, this,
            &DeduplicationView::expandIndex);
    connect(m_actionDelegate, &DeduplicationItemActionDelegate::merge, this,
            &DeduplicationView::mergeSet);
    // Repaints all rows after a click, not just the one that was hit.
    connect(this, &QAbstractItemView::clicked, this, &DeduplicationView::updateViewPort);
    connect(this, &QAbstractItemView::doubleClicked, this, &DeduplicationView::doubleClickedSlot);
}

DeduplicationView::~DeduplicationView()
{
    deleteSearch();
    // A command that was never pushed on the undo stack still belongs to the view.
    delete m_mergeCommand;
}

QString DeduplicationView::noDuplicatesFound()
{
    return QObject::tr("No duplicates found.");
}

// Puts a new sorting proxy between the tree and the view, then passes the tree what it needs. The
// column defaults come last, since the caption they measure is read through the proxy.
void DeduplicationView::setModel(QAbstractItemModel *model)
{
    m_proxyModel = new QSortFilterProxyModel(this);
    m_proxyModel->sort(0, Qt::AscendingOrder);
    m_proxyModel->setSourceModel(model);
    m_proxyModel->setSortRole(Qt::UserRole);
    // Queued, so that the sorting waits until the change that caused it is over; sorting at once
    // would move rows under the code that is still writing to them.
    connect(model, &QAbstractItemModel::dataChanged, this,
            &DeduplicationView::duplicatesDataChanged, Qt::QueuedConnection);
    // Counted at the tree model: the proxy does not report rows under a
    // set it has not mapped yet.
    connect(model, &QAbstractItemModel::rowsInserted, this, &DeduplicationView::modelRowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &DeduplicationView::modelRowsAboutToBeRemoved);
    QTreeView::setModel(m_proxyModel);
    if (auto *tree = qobject_cast<DeduplicationTreeModel *>(model)) {
        connect(tree, &DeduplicationTreeModel::undoTriggered, this,
                &DeduplicationView::undoTriggered, Qt::QueuedConnection);
        connect(tree, &DeduplicationTreeModel::redoTriggered, this,
                &DeduplicationView::redoTriggered, Qt::QueuedConnection);
        connect(tree, &DeduplicationTreeModel::documentRemovedFromModel, this,
                &DeduplicationView::documentRemoved, Qt::QueuedConnection);
        tree->setLocalDataStore(m_localDataStore);
        tree->setDuplicateDocumentsFinder(m_duplicateDocumentsFinder);
    }
    setupHeaderDefaults();
}

// Starts each search with an empty tree. The old tree stops reporting before it is replaced, so it
// can no longer move the counts, and it and its proxy are deleted only once the view has let go of
// them.
void DeduplicationView::createModel()
{
    QSortFilterProxyModel *oldProxy = m_proxyModel;
    DeduplicationTreeModel *oldModel = deduplicationTreeModel();
    if (oldModel)
        oldModel->disconnect(this);
    setModel(new DeduplicationTreeModel(this));
    delete oldModel;
    delete oldProxy;
    setupView();
}

void DeduplicationView::setupView()
{
    updateHeaderSections();
    setIndentation(0);
    setRootIsDecorated(false);
    // Lets the view measure a single row for all, so sets and documents must keep the same height.
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setSortingEnabled(true);
    // Comes after setSortingEnabled(), which sorts at once by whatever column the header has
    // marked.
    sortByColumn(DeduplicationTreeModel::ConfidenceColumn, Qt::AscendingOrder);
}

// Fills the table that updateHeaderSections() applies. Only authors and title share the spare
// width; the other three columns are fixed.
void DeduplicationView::setupHeaderDefaults()
{
    m_headerSections.clear();
    HeaderSection arrow;
    arrow.resizeMode = QHeaderView::Fixed;
    arrow.size = DeduplicationDelegate::arrowColumnWidth();
    m_headerSections.insert(DeduplicationTreeModel::ArrowColumn, arrow);
    HeaderSection file;
    file.resizeMode = QHeaderView::Fixed;
    file.size = DeduplicationDelegate::fileColumnWidth();
    m_headerSections.insert(DeduplicationTreeModel::FileColumn, file);
    HeaderSection authors;
    authors.resizeMode = QHeaderView::Interactive;
    authors.stretchFactor = 1;
    m_headerSections.insert(DeduplicationTreeModel::AuthorsColumn, authors);
    HeaderSection title;
    title.resizeMode = QHeaderView::Stretch;
    title.stretchFactor = 1;
    m_headerSections.insert(DeduplicationTreeModel::TitleColumn, title);
    HeaderSection confidence;
    confidence.resizeMode = QHeaderView::Fixed;
    const QString caption = m_proxyModel
            ? m_proxyModel->headerData(DeduplicationTreeModel::ConfidenceColumn, Qt::Horizontal)
                      .toString()
            : QString();
    // Estimated with the width of an X for each character, plus 19: a caption of 10 characters at
    // 8 pixels gives 99. The similarity bar's width is the lower limit.
    const int textWidth = header()->fontMetrics().horizontalAdvance(QLatin1Char('X'))
                    * caption.size()
            + 19;
    confidence.size = qMax(DeduplicationDelegate::similarityBarWidth(), textWidth);
    m_headerSections.insert(DeduplicationTreeModel::ConfidenceColumn, confidence);
}

void DeduplicationView::updateHeaderSections()
{
    auto *stretchHeader = qobject_cast<Corvanta::StretchHeaderView *>(header());
    // Clears the modes of an earlier setup first, so that a column left out of the table below
    // does not keep one.
    for (int section = 0; section < header()->count(); ++section)
        header()->setSectionResizeMode(section, QHeaderView::Interactive);
    for (int column = DeduplicationTreeModel::ArrowColumn;
         column <= DeduplicationTreeModel::ConfidenceColumn; ++column) {
        if (column >= header()->count())
            break;
        const HeaderSection section = m_headerSections.value(column);
        const auto mode = QHeaderView::ResizeMode(section.resizeMode);
        header()->setSectionResizeMode(column, mode);
        // A fixed column takes its size from the table; a size below 1 means that the stretch
        // header measures the contents instead.
        if (mode == QHeaderView::Fixed) {
            header()->resizeSection(column,
                                    section.size >= 1 || !stretchHeader
                                            ? section.size
                                            : stretchHeader->sectionSizeFromContents(column, true));
        }
        if (stretchHeader && section.minimumSize > 0)
            stretchHeader->setMinimumSectionSize(column, section.minimumSize);
        if (stretchHeader && section.stretchFactor > 0)
            stretchHeader->setStretchFactor(column, section.stretchFactor);
    }
}

DeduplicationTreeModel *DeduplicationView::deduplicationTreeModel() const
{
    return m_proxyModel ? qobject_cast<DeduplicationTreeModel *>(m_proxyModel->sourceModel())
                        : nullptr;
}

// Follows the file changes of one store at a time, dropping the old connection first. A tree that
// exists gets the store now, a later one gets it in setModel().
void DeduplicationView::setLocalDataStore(LocalDataStore *store)
{
    if (m_localDataStore)
        disconnect(m_localDataStore, &DataStore::changedDocumentFiles, this,
                   &DeduplicationView::changedDocumentFiles);
    m_localDataStore = store;
    if (store)
        connect(store, &DataStore::changedDocumentFiles, this,
                &DeduplicationView::changedDocumentFiles);
    if (DeduplicationTreeModel *model = deduplicationTreeModel())
        model->setLocalDataStore(store);
}

// startDeduplication() in the presenter calls this for each search, so the old connections go
// first; otherwise each search would add another call per signal. Null just detaches.
void DeduplicationView::setDocumentEditor(DocumentEditor *editor)
{
    if (m_documentEditor)
        m_documentEditor->disconnect(this);
    m_documentEditor = editor;
    if (!editor)
        return;
    connect(editor, &DocumentEditor::documentSet, this,
            &DeduplicationView::updateCheckboxesPositions);
    connect(editor, &DocumentEditor::documentSet, this, &DeduplicationView::updateDocumentFiles);
}

void DeduplicationView::setDocumentEditorDeduplication(DocumentEditorDeduplication *column)
{
    if (m_documentEditorDeduplication)
        m_documentEditorDeduplication->disconnect(this);
    m_documentEditorDeduplication = column;
    if (!column)
        return;
    connect(column, &DocumentEditorDeduplication::fieldValueChanged, this,
            &DeduplicationView::fieldValueChanged);
    connect(column, &DocumentEditorDeduplication::fileCheckboxClicked, this,
            &DeduplicationView::fileCheckboxClicked);
}

// The account is kept for a fetcher created later; one that exists is updated now.
void DeduplicationView::setCorvantaWebAccount(const Account &account)
{
    m_account = account;
    if (m_documentFileFetcher)
        m_documentFileFetcher->setUserAccount(account);
}

// The finder reaches the tree in setModel(), so a tree already built keeps the one it has until
// the next createModel().
void DeduplicationView::setDuplicateDocumentsFinder(QSharedPointer<DuplicateDocumentsFinder> finder)
{
    if (m_duplicateDocumentsFinder)
        m_duplicateDocumentsFinder->disconnect(this);
    m_duplicateDocumentsFinder = finder;
    connectDuplicateDocumentsFinder();
}

void DeduplicationView::connectDuplicateDocumentsFinder()
{
    DuplicateDocumentsFinder *finder = m_duplicateDocumentsFinder.data();
    if (!finder)
        return;
    // Removed before they are added, so calling this twice still leaves one connection for each
    // signal.
    disconnect(finder, &DuplicateDocumentsFinder::findDuplicatesResults, this,
               &DeduplicationView::findDuplicatesResults);
    disconnect(finder, &DuplicateDocumentsFinder::addDocumentsFinished, this,
               &DeduplicationView::addDocumentsFinished);
    connect(finder, &DuplicateDocumentsFinder::findDuplicatesResults, this,
            &DeduplicationView::findDuplicatesResults);
    connect(finder, &DuplicateDocumentsFinder::addDocumentsFinished, this,
            &DeduplicationView::addDocumentsFinished);
}

// ---- searching

void DeduplicationView::searchDuplicates(const QList<Document::Pointer> &documents)
{
    // From here until the counts are known, -1 stands for no result and keeps the status line
    // empty.
    m_totalDocuments = -1;
    createModel();
    QList<Document::Pointer> candidates;
    for (const Document::Pointer &document : documents) {
        if (!document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
            candidates.append(document);
    }
    // A merge by hand wants only the empty tree made above; showMergeDocuments() fills it and
    // turns the automatic search on again.
    if (!m_automaticSearch)
        return;
    // Fewer than two documents cannot form a pair. The usual end signals still go out, so that the
    // throbber stops and the status line is set.
    if (candidates.size() < 2 || !m_duplicateDocumentsFinder) {
        m_totalDocuments = 0;
        m_clusterCount = 0;
        showMessageDelay(noDuplicatesFound());
        emit findDuplicatesFinished();
        emit updateStatusMessage(statusMessage());
        return;
    }
    // The id marks which results belong to this search; findDuplicatesResults() drops those with
    // another id.
    m_searchId = m_duplicateDocumentsFinder->newSearch();
    m_findRequested = false;
    m_duplicateDocumentsFinder->addDocuments(m_searchId, candidates);
}

// May be called several times while documents are being added. The comparison starts only when the
// progress is complete: at 40 of 100 it waits, at 100 of 100 it asks once, and m_findRequested
// stops any further request. Without a running search the signal is ignored.
void DeduplicationView::addDocumentsFinished(QList<Document::Pointer>)
{
    if (m_searchId == -1 || m_findRequested || !m_duplicateDocumentsFinder)
        return;
    const QPair<int, int> progress = m_duplicateDocumentsFinder->addDocumentsProgress(m_searchId);
    if (progress.first < progress.second)
        return;
    m_findRequested = true;
    m_duplicateDocumentsFinder->findDuplicates(m_searchId, QList<QString>());
}

void DeduplicationView::findDuplicatesResults(int searchId, QList<QList<QString>> result)
{
    m_manualMerge = false;
    // Results of a search that was cancelled or replaced carry another id and must not fill the
    // tree.
    if (searchId != m_searchId)
        return;
    DeduplicationTreeModel *model = deduplicationTreeModel();
    QList<QStringList> clusters;
    for (const QList<QString> &cluster : qAsConst(result))
        clusters.append(cluster);
    model->setDuplicates(clusters, false);
    if (model->rowCount() == 0)
        emit showMessageSignal(noDuplicatesFound());
    // The results are in the tree now, so the finder can drop the search. This also sets the id to
    // -1, after which cancel() has nothing to do.
    deleteSearch();
    m_automaticSearch = true;

    sortView();
    selectRow(m_proxyModel->index(0, 0));
    // A single set is opened at once, as there is nothing to choose between. With no sets, the
    // index above is invalid and selectRow() does nothing.
    if (result.size() == 1) {
        toggleExpanded(m_proxyModel->index(0, 0));
        selectRow(m_proxyModel->index(0, 0));
    }
    // Counts the finished tree afresh, replacing what the row signals added up while it was
    // filled, and does so before the status line and the presenter use the numbers.
    updateCounts();
    emit updateStatusMessage(statusMessage());
    emit duplicatesLoadedInView(model->rowCount());
    emit findDuplicatesFinished();
}

// Shows the given documents as one set without asking the finder. The counts are set directly, and
// m_manualMerge stays on so that notices and the merge command know where the set came from. The
// tree is normally made by searchDuplicates() before; if there is none, it is made here.
void DeduplicationView::showMergeDocuments(QList<QString> uuids)
{
    m_manualMerge = true;
    DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!model) {
        createModel();
        model = deduplicationTreeModel();
    }
    model->setDuplicates({uuids}, true);
    m_totalDocuments = uuids.size();
    m_clusterCount = 1;
    sortView();
    m_automaticSearch = true;
    const QModelIndex first = m_proxyModel->mapFromSource(model->index(0, 0));
    selectRow(first);
    toggleExpanded(first);
    selectRow(first);
    emit duplicatesLoadedInView(1);
    emit findDuplicatesFinished();
}

// Does nothing without a running search. Otherwise it announces the end itself, since results for
// the deleted search would be dropped and the throbber would keep turning.
void DeduplicationView::cancel()
{
    if (m_searchId == -1)
        return;
    deleteSearch();
    emit findDuplicatesFinished();
}

// Can be called at any time: -1 means that no search is open, and the id is -1 afterwards.
void DeduplicationView::deleteSearch()
{
    if (m_searchId != -1 && m_duplicateDocumentsFinder)
        m_duplicateDocumentsFinder->deleteSearch(m_searchId);
    m_searchId = -1;
}

// ---- counts and status

void DeduplicationView::updateCounts()
{
    // Sums the children of each set: sets of 2 and 3 documents give a total of 5 in 2 sets. The
    // preview rows themselves are not counted.
    DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!model)
        return;
    int total = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        total += model->rowCount(model->index(row, 0));
    m_totalDocuments = total;
    m_clusterCount = model->rowCount();
}

// Empty before the first result. Otherwise 5 documents in 2 sets read "5 duplicates found across 2
// sets", while a single set has its own wording and none gives the general message.
QString DeduplicationView::statusMessage() const
{
    if (m_totalDocuments == -1)
        return QString();
    if (m_clusterCount == 1)
        return tr("%1 duplicates found in 1 set").arg(m_totalDocuments);
    if (m_clusterCount == 0)
        return noDuplicatesFound();
    return tr("%1 duplicates found across %2 sets").arg(m_totalDocuments).arg(m_clusterCount);
}

// A row without a parent is a set, one with a parent a document. Each signal counts as one row;
// its range is not read.
void DeduplicationView::modelRowsInserted(const QModelIndex &parent, int, int)
{
    if (!parent.isValid())
        ++m_clusterCount;
    else
        ++m_totalDocuments;
    emit updateStatusMessage(statusMessage());
}

void DeduplicationView::modelRowsAboutToBeRemoved(const QModelIndex &parent, int, int)
{
    if (!parent.isValid())
        --m_clusterCount;
    else
        --m_totalDocuments;
    // The notice names the number of documents still to be merged, so it is renewed once the count
    // has gone down.
    if (m_manualMerge)
        showManualMergeMessage(m_totalDocuments);
    emit updateStatusMessage(statusMessage());
    if (m_clusterCount == 0 && m_deduplicationPanel)
        m_deduplicationPanel->hide();
}

// ---- navigation and selection

void DeduplicationView::selectRow(const QModelIndex &index)
{
    // Makes the index current and selects from its column to the last one, so callers pass column
    // 0 to mark a whole row. An invalid index, as from an empty tree, is ignored.
    if (!index.isValid() || !selectionModel())
        return;
    const DeduplicationTreeModel *model = deduplicationTreeModel();
    const int lastColumn = (model ? model->columnCount() : 1) - 1;
    const QModelIndex last
            = index.column() == lastColumn ? index : index.sibling(index.row(), lastColumn);
    const auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current;
    selectionModel()->setCurrentIndex(index, flags);
    selectionModel()->select(QItemSelection(index, last), flags);
}

void DeduplicationView::toggleExpanded(const QModelIndex &index)
{
    setExpanded(index, !isExpanded(index));
}

void DeduplicationView::expandIndex(const QModelIndex &index)
{
    toggleExpanded(index);
    selectRow(index);
}

void DeduplicationView::doubleClickedSlot(const QModelIndex &index)
{
    // A document opens its file; a set folds open or shut instead. Children hang on column 0, so a
    // double click elsewhere in the row is moved there first.
    if (index.parent().isValid()) {
        openFileSlot(index.data(Qt::UserRole + 1).value<Document::Pointer>());
        return;
    }
    const QModelIndex first = index.sibling(index.row(), 0);
    toggleExpanded(first);
    selectRow(first);
}

void DeduplicationView::openFileSlot(Document::Pointer document)
{
    // A null document or one without files is passed over silently.
    if (document && !document->files().isEmpty())
        emit openFile(document);
}

void DeduplicationView::updateViewPort()
{
    viewport()->update();
}

// Looks through each set, its preview before its documents, and selects the first row holding this
// very document. A return of false leaves the selection alone; the presenter then hides the panel,
// because the open tab shows a document outside the duplicates.
bool DeduplicationView::selectDocument(const Document::Pointer &document)
{
    const DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!model || !document)
        return false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex set = model->index(row, 0);
        if (DeduplicationTreeModel::document(set) == document) {
            selectRow(m_proxyModel->mapFromSource(set));
            return true;
        }
        for (int child = 0; child < model->rowCount(set); ++child) {
            const QModelIndex index = model->index(child, 0, set);
            if (DeduplicationTreeModel::document(index) == document) {
                selectRow(m_proxyModel->mapFromSource(index));
                return true;
            }
        }
    }
    return false;
}

void DeduplicationView::sortView()
{
    if (m_proxyModel)
        m_proxyModel->sort(m_proxyModel->sortColumn(), m_proxyModel->sortOrder());
}

void DeduplicationView::duplicatesDataChanged(const QModelIndex &, const QModelIndex &)
{
    sortView();
}

// The base class goes first so that the view's own state is up to date, and the signal goes last.
// Between them the record of the row just left is written back unchanged, for the sake of the data
// change it reports; duplicatesDataChanged() sorts later, when this call is over.
void DeduplicationView::selectionChanged(const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (!deselected.indexes().isEmpty() && m_proxyModel) {
        // Writing the record back makes the proxy sort again.
        const QModelIndex index = m_proxyModel->mapToSource(deselected.indexes().first());
        if (DeduplicationTreeModel *model = deduplicationTreeModel()) {
            if (index.isValid())
                model->setData(index, index.data(Qt::UserRole + 2), Qt::UserRole + 2);
        }
    }
    emit userSelectionChanged(selected, deselected);
}

QList<Document::Pointer> DeduplicationView::selectedDocuments() const
{
    QList<Document::Pointer> documents;
    if (!selectionModel())
        return documents;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        // Goes by rows rather than cells, so a row selected across all its columns gives one
        // document. For a set's row that is the merged preview.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex first = range.model()->index(row, 0, range.parent());
            documents.append(first.data(Qt::UserRole + 1).value<Document::Pointer>());
        }
    }
    return documents;
}

// True for a document of the library, false for a set's row, which holds only the preview. It
// decides by the first selected index.
bool DeduplicationView::isRealDocument() const
{
    if (!selectionModel() || !m_proxyModel)
        return false;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return !selected.isEmpty() && m_proxyModel->mapToSource(selected.first()).parent().isValid();
}

// Uses the current index, not the selection, and returns an index of the tree. Without a current
// row it is invalid, which the callers check.
QModelIndex DeduplicationView::getSelectedModelIndex() const
{
    return m_proxyModel ? m_proxyModel->mapToSource(currentIndex()) : QModelIndex();
}

QList<Document::Pointer> DeduplicationView::documentsFromSelectedIndex() const
{
    const DeduplicationTreeModel *model = deduplicationTreeModel();
    return model ? model->documentsOfChildren(getSelectedModelIndex()) : QList<Document::Pointer>();
}

// The leading falls only between lines: 3 lines with margin 2, height 15 and leading 1 give 45 + 4
// + 2 = 51.
int DeduplicationView::rowHeightForLines(int lines, int margin) const
{
    const QFontMetrics metrics(font());
    return lines * metrics.height() + 2 * margin + (lines - 1) * metrics.leading();
}

void DeduplicationView::setAuthorColumnSize(int width)
{
    auto *stretchHeader = qobject_cast<Corvanta::StretchHeaderView *>(header());
    if (!stretchHeader)
        return;
    // Clears the header's note of a resize by the user, then makes the width both the present size
    // and the default.
    stretchHeader->resetUserResizedState();
    stretchHeader->resizeSection(DeduplicationTreeModel::AuthorsColumn, width);
    stretchHeader->setColumnDefaultSize(DeduplicationTreeModel::AuthorsColumn, width);
}

// ---- decisions and notices

void DeduplicationView::notADuplicate()
{
    // Takes the current row out of the tree. For a document, the pairings it rejects are recorded
    // first; for a set, the whole set goes without a record. The signals at the end let the
    // presenter renew its notice, also when no set is left.
    DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!model)
        return;
    const QModelIndex index = m_proxyModel->mapToSource(currentIndex());
    if (!index.isValid())
        return;
    if (index.parent().isValid()) {
        const QString uuid = DeduplicationTreeModel::document(index)->fieldValue<QString>(
                DocumentEnums::UuidField);
        // Collected while the row is still there, so the list includes the rejected document
        // itself.
        QStringList uuids;
        for (const Document::Pointer &document : model->documentsOfChildren(index.parent()))
            uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
        if (m_localDataStore)
            EventUtils::recordNotADuplicate(m_localDataStore->eventLog(), uuid, uuids,
                                            m_manualMerge);
        model->notADuplicateUsed(uuid, uuids);
    }
    // The index must not be used after this, as its row is gone.
    model->deleteModelIndex(index);
    updateCounts();
    emit updateStatusMessage(statusMessage());
    emit duplicatesLoadedInView(model->rowCount());
    updateDeduplicationPane();
}

void DeduplicationView::keyPressEvent(QKeyEvent *event)
{
    // Only a library document can be deleted; on a set's row the key goes to the tree view as
    // usual. The two flags tell whether Shift and Ctrl were held.
    if (UiUtilities::isDeletionKeyEvent(event) && isRealDocument()) {
        emit deleteKeyPressed(event->modifiers() & Qt::ShiftModifier,
                              event->modifiers() & Qt::ControlModifier);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void DeduplicationView::showMessageDelay(const QString &text)
{
    // The text waits in a member, not in the timer: two calls within 100 ms would show the later
    // text twice.
    m_message = text;
    QTimer::singleShot(100, this, &DeduplicationView::showMessage);
}

void DeduplicationView::showMessage()
{
    emit showMessageSignal(m_message);
}

void DeduplicationView::showManualMergeMessage(int count)
{
    addNotification(Notification::create(tr("Merging %1 documents").arg(count), false));
}

void DeduplicationView::showUndoMessage(int count)
{
    const Notification::Pointer notification = Notification::create(
            tr("%1 documents have been merged. <a href='action://undo'>Undo</a>").arg(count),
            false);
    // The slot is named as a string, so renaming undo() has to be followed here, which the
    // compiler will not point out.
    notification->setLinkHandler(QSharedPointer<GenericLinkHandler>(
            new SimpleLinkHandler(QStringLiteral("action://undo"), this, "undo")));
    addNotification(notification);
}

// Closing such a notice also leaves the duplicates, since the presenter listens to
// notificationClosed.
void DeduplicationView::addNotification(QSharedPointer<Notification> notification)
{
    connect(notification.data(), &Notification::closed, this,
            &DeduplicationView::notificationClosed);
    if (m_libraryNotificationBar)
        m_libraryNotificationBar->addNotification(notification);
}

void DeduplicationView::undo()
{
    if (m_undoStack)
        m_undoStack->undo();
}

void DeduplicationView::redoTriggered(int documentCount)
{
    showUndoMessage(documentCount);
}

void DeduplicationView::undoTriggered(int documentCount)
{
    emit showMessageSignal(tr("%1 documents have been un-merged.").arg(documentCount));
    emit updateStatusMessage(statusMessage());
}


// ---- merge review

QModelIndex DeduplicationView::setIndexOf(const QModelIndex &index) const
{
    // With two levels, a row without a parent is the set itself. This works for indexes of the
    // proxy and of the tree alike, and returns the kind it was given.
    return index.parent().isValid() ? index.parent() : index;
}

// Both helpers are called, but each returns at once for the other's kind of row, so a set takes
// the first and a document the second.
void DeduplicationView::updateCheckboxes()
{
    if (!currentIndex().isValid())
        return;
    const QModelIndex index = getSelectedModelIndex();
    updateParentCheckboxes(index);
    updateChildCheckboxes(index);
    updateCheckboxesPositions();
}

void DeduplicationView::updateCheckboxesPositions()
{
    // An editor can report a new document while the list is showing; the boxes are then left
    // alone.
    if (!m_deduplicationViewActive)
        return;
    const QModelIndex index = getSelectedModelIndex();
    if (index.isValid() && m_documentEditorDeduplication) {
        // Sets the boxes from the row's own record first. For a document, updateChildCheckboxes()
        // then overrides them by comparing with the preview. The pane comes last, because its
        // state depends on the boxes.
        const auto record = index.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
        m_documentEditorDeduplication->setupCheckboxesPositions();
        m_documentEditorDeduplication->setCheckboxes(record.mergedFields, record.fileHashes);
    }
    updateChildCheckboxes(index);
    updateAdditionalFields();
    updateDeduplicationPane();
}

// Finds the fields of a set that need no decision and marks them settled. A field in common has
// the same value in all documents; one in references has no conflict, as an empty value does not
// count against a filled one. With two documents, the years 2010 and 2010 are in both tables, 2010
// and nothing only in references, and 2010 and 2011 in neither, so that this method does not
// settle the field and the user has to pick.
void DeduplicationView::updateParentCheckboxes(const QModelIndex &index)
{
    DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!model || !index.isValid() || index.parent().isValid())
        return;
    QList<DocumentEnums::Field> excluded {DocumentEnums::ConfirmedField,
                                          DocumentEnums::DeletionPendingField};
    QHash<DocumentEnums::Field, QVariant> common;
    QList<DocumentEnums::Field> conflicts;
    QHash<DocumentEnums::Field, QVariant> references;
    const QVariant empty;
    for (const Document::Pointer &document : model->documentsOfChildren(index)) {
        for (int value = DocumentEnums::AddedFieldShort; value <= DocumentEnums::LastField;
             ++value) {
            const auto field = DocumentEnums::Field(value);
            const QVariant v = document->fieldValue<QVariant>(field);
            if (!excluded.contains(field)) {
                const auto stored = common.constFind(field);
                if (stored == common.cend()) {
                    common.insert(field, v);
                } else if (!Corvanta::valueEquals<QVariant>(*stored, v)) {
                    // Remembers that the field differs. With the values A, B and B, the second
                    // document removes A; without this entry the third would put B back as if all
                    // agreed.
                    excluded.append(field);
                    common.remove(field);
                }
            }
            if (!conflicts.contains(field)) {
                const auto stored = references.constFind(field);
                if (stored == references.cend()) {
                    references.insert(field, v);
                } else if (!Corvanta::valueEquals<QVariant>(*stored, v)
                           && !Corvanta::valueEquals<QVariant>(*stored, empty)
                           && !Corvanta::valueEquals<QVariant>(v, empty)) {
                    // Kept for the same reason: a later document must not bring back a field that
                    // has already clashed.
                    conflicts.append(field);
                    references.remove(field);
                }
            }
        }
    }

    // This is a copy of the record, so changes to its fields count only after setData() below. The
    // preview is shared through its pointer and changes at once.
    auto record = index.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
    const Document::Pointer preview = record.document;
    for (auto it = common.cbegin(); it != common.cend(); ++it) {
        // Skipped so that the preview keeps its own importer value.
        if (it.key() == DocumentEnums::ImporterField)
            continue;
        DocumentsMerger::MergedField &entry = record.mergedFields[it.key()];
        entry.settled = true;
        if (preview
            && Corvanta::valueEquals<QVariant>(entry.value,
                                               preview->fieldValue<QVariant>(it.key())))
            preview->setFieldValue(it.key(), it.value());
    }
    for (auto it = references.cbegin(); it != references.cend(); ++it)
        record.mergedFields[it.key()].settled = true;
    model->setData(index, QVariant::fromValue(record), Qt::UserRole + 2);

    if (m_documentEditorDeduplication) {
        m_documentEditorDeduplication->updateCheckboxesPositions();
        m_documentEditorDeduplication->setCheckboxes(record.mergedFields, record.fileHashes);
        m_documentEditorDeduplication->setTooltips(tr("This field is the same in all documents"));
    }
}

void DeduplicationView::updateChildCheckboxes(const QModelIndex &index)
{
    // Only for a document's row: ticks each field whose value equals the one in the set's preview,
    // which is the value now chosen for the merge. The file boxes follow the set's chosen hashes.
    if (!index.isValid() || !index.parent().isValid() || !m_documentEditorDeduplication)
        return;
    const auto set = index.parent().data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
    const auto row = index.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
    if (!set.document || !row.document)
        return;
    for (int value = DocumentEnums::AddedFieldShort; value <= DocumentEnums::LastField; ++value) {
        const auto field = DocumentEnums::Field(value);
        m_documentEditorDeduplication->setCheckboxField(
                field,
                Corvanta::valueEquals<QVariant>(set.document->fieldValue<QVariant>(field),
                                                row.document->fieldValue<QVariant>(field)));
    }
    m_documentEditorDeduplication->setCheckboxesFiles(set.fileHashes);
    m_documentEditorDeduplication->setTooltips(
            tr("Check and this value will be used for the merge"));
}

void DeduplicationView::updateAdditionalFields()
{
    const DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!currentIndex().isValid() || !model || !m_documentEditorDeduplication)
        return;
    // The fields are gathered from the whole set, so that its preview and each of its documents
    // show the same extra rows, even where this document has no value.
    const QModelIndex set = m_proxyModel->mapToSource(setIndexOf(currentIndex()));
    QList<Document::Field> fields;
    const QVariant empty;
    for (const Document::Pointer &document : model->documentsOfChildren(set)) {
        for (int value = DocumentEnums::AdvisorField; value <= DocumentEnums::LastField; ++value) {
            const auto field = DocumentEnums::Field(value);
            // One document with a value is enough, and the field is listed once.
            if (!fields.contains(field)
                && !Corvanta::valueEquals<QVariant>(document->fieldValue<QVariant>(field), empty))
                fields.append(field);
        }
    }
    m_documentEditorDeduplication->setAdditionalFields(fields);
}

// Tells the panel whether a document or a set is selected. The boxes of a set are refreshed first,
// because allCheckboxesChecked() reads them to decide whether conflicts remain. Without an editor
// column the set counts as having none.
void DeduplicationView::updateDeduplicationPane()
{
    const DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!selectionModel() || !model)
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QModelIndex first = selected.first();
    const QModelIndex index = m_proxyModel->mapToSource(first);
    updateParentCheckboxes(index);
    if (!m_deduplicationPanel)
        return;
    if (index.parent().isValid()) {
        // The view's row is used, since that is the order the user sees: row 2 in a set of 5 is
        // passed as 3 and 5.
        m_deduplicationPanel->setDuplicateCandidateSelected(first.row() + 1,
                                                            model->childCount(index.parent()));
    } else {
        const bool noConflicts = !m_documentEditorDeduplication
                || m_documentEditorDeduplication->allCheckboxesChecked();
        const QModelIndex current = getSelectedModelIndex();
        m_deduplicationPanel->setClusterSelected(noConflicts,
                                                 hasRestrictedFiles(model->documentsOfChildren(
                                                         current.isValid() ? current : index)),
                                                 model->childCount(index));
    }
}

// One file that is stored remotely but may not be downloaded is enough for true.
bool DeduplicationView::hasRestrictedFiles(const QList<Document::Pointer> &documents) const
{
    for (const Document::Pointer &document : documents) {
        for (const DocumentFile &file : document->files()) {
            if (file.remoteFileState() == DocumentFile::Set && file.isDownloadRestricted())
                return true;
        }
    }
    return false;
}

void DeduplicationView::fieldValueChanged(Document::Field field, bool checked,
                                          Document::FieldSource source)
{
    DeduplicationTreeModel *model = deduplicationTreeModel();
    // Only a tick chooses a value; clearing a box is ignored here.
    if (!model || !checked)
        return;
    const QModelIndex index = getSelectedModelIndex();
    // Ticked on a document, the box copies that document's value into the set's preview and
    // settles the field. On the set's own row, only the similarities and the noted source of the
    // edit are renewed.
    if (index.isValid() && index.parent().isValid()) {
        const QModelIndex set = index.parent();
        const Document::Pointer document = DeduplicationTreeModel::document(index);
        auto record = set.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
        record.mergedFields[field].settled = true;
        // The value, and its names' parts, come from this document now.
        record.mergedFields[field].sources
                = QStringList {document->fieldValue<QString>(DocumentEnums::UuidField)};
        if (record.document)
            record.document->setFieldValue(field, document->fieldValue<QVariant>(field));
        // Written back before the similarities are worked out, so that the tree already holds the
        // new record.
        model->setData(set, QVariant::fromValue(record), Qt::UserRole + 2);
        model->updateSimilarities(set);
        model->setEditSource(set, field, source);
    } else if (index.isValid()) {
        model->updateSimilarities(index);
        model->setEditSource(index, field, source);
    }
}

void DeduplicationView::fileCheckboxClicked(const QString &hash, bool checked)
{
    DeduplicationTreeModel *model = deduplicationTreeModel();
    const QModelIndex index = getSelectedModelIndex();
    if (!model || !index.isValid())
        return;
    // The choice belongs to the set, whichever of its rows is selected.
    const QModelIndex set = setIndexOf(index);
    auto record = set.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
    // Unticking removes each entry of the hash, so a hash added twice does not linger.
    if (checked)
        record.fileHashes.append(hash);
    else
        record.fileHashes.removeAll(hash);
    model->setData(set, QVariant::fromValue(record), Qt::UserRole + 2);
}

// ---- files of the preview

void DeduplicationView::changedDocumentFiles(Document::Pointer document)
{
    // The store reports changes to any document, so only those in the selected set lead to a
    // refresh of its preview.
    const DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!m_deduplicationViewActive || !model)
        return;
    const QModelIndex index = getSelectedModelIndex();
    if (!index.isValid())
        return;
    const QModelIndex set = setIndexOf(index);
    if (model->documentsOfChildren(set).contains(document))
        updateParentDocumentFiles(set);
}

void DeduplicationView::updateDocumentFiles()
{
    if (!m_deduplicationViewActive)
        return;
    // A document's row is turned away in updateParentDocumentFiles(), as only previews are
    // refreshed.
    const QModelIndex index = getSelectedModelIndex();
    if (index.isValid())
        updateParentDocumentFiles(index);
}

// Brings the preview's files up to date with the documents it was made from. A file readable on
// disk stays as it is; another is replaced by the record with the same hash from the set's
// documents, which may have gained a local copy since. The list is set again only if a file had to
// be looked up.
void DeduplicationView::updateParentDocumentFiles(const QModelIndex &index)
{
    const DeduplicationTreeModel *model = deduplicationTreeModel();
    if (!model || !index.isValid() || index.parent().isValid())
        return;
    const Document::Pointer preview = DeduplicationTreeModel::document(index);
    if (!preview)
        return;
    const QList<Document::Pointer> documents = model->documentsOfChildren(index);
    QList<DocumentFile> files;
    bool changed = false;
    for (const DocumentFile &file : preview->files()) {
        if (QFileInfo(file.localFilePath()).isReadable()) {
            files.append(file);
            continue;
        }
        const DocumentFile replacement = getDocumentFile(documents, file.hash());
        changed = true;
        // A file no document holds any more leaves the preview: an empty
        // record would be merged as an attachment that is nowhere.
        if (replacement.isValid())
            files.append(replacement);
    }
    if (changed)
        preview->setFiles(files);
}

DocumentFile DeduplicationView::getDocumentFile(const QList<Document::Pointer> &documents,
                                                const QString &hash)
{
    // The first document holding the hash wins, and its record is cloned so that the preview does
    // not share it. If none matches, isValid() tells the caller.
    for (const Document::Pointer &document : documents) {
        for (const DocumentFile &file : document->files()) {
            if (file.hash() == hash)
                return file.clone();
        }
    }
    return DocumentFile(QString(), QUrl());
}

// ---- merging

QList<QPair<DocumentFile, Document::Pointer>>
DeduplicationView::filesToDownload(const Document::Pointer &newDocument,
                                   const QList<Document::Pointer> &duplicates) const
{
    // Picks the files the merged document needs but which are not on disk. For each hash, the
    // first duplicate holding it decides: if A and B both hold h1 only remotely, the result is one
    // download, from A. Restricted and unlinked files are left out, so they do not hold up
    // doMerge(), which calls this again to see whether anything is missing.
    QList<QPair<DocumentFile, Document::Pointer>> result;
    QSet<QString> handled;
    for (const DocumentFile &merged : newDocument->files()) {
        for (const Document::Pointer &duplicate : duplicates) {
            for (const DocumentFile &file : duplicate->files()) {
                if (handled.contains(merged.hash()) || file.hash() != merged.hash())
                    continue;
                handled.insert(merged.hash());
                if (file.localFilePath().isEmpty() && file.remoteFileState() == DocumentFile::Set
                    && !file.isDownloadRestricted() && !merged.isUnlinked())
                    result.append(qMakePair(file, duplicate));
            }
        }
    }
    return result;
}

void DeduplicationView::createDocumentFileFetcher()
{
    // Made on first need and kept for later merges, so the signals are connected once. Its
    // finished signal leads to doMerge().
    if (m_documentFileFetcher)
        return;
    m_documentFileFetcher = new DocumentFileFetcher(m_organizer, this);
    connect(m_documentFileFetcher, &DocumentFileFetcher::fileDownloadStarted, this,
            &DeduplicationView::fileDownloadStarted);
    connect(m_documentFileFetcher, &DocumentFileFetcher::fileOpenFailed, this,
            &DeduplicationView::fileDownloadFailed);
    connect(m_documentFileFetcher, &DocumentFileFetcher::finished, this,
            &DeduplicationView::doMerge);
    m_documentFileFetcher->setUserAccount(m_account);
}

void DeduplicationView::fileDownloadStarted()
{
    if (m_deduplicationPanel)
        m_deduplicationPanel->setDownloading();
    // The rows are locked while files arrive; a failure, doMerge() and a cancelled download each
    // unlock them.
    setEnabled(false);
}

void DeduplicationView::fileDownloadFailed()
{
    if (m_deduplicationPanel)
        m_deduplicationPanel->setDownloadFailed();
    setEnabled(true);
}

void DeduplicationView::mergeSet(const QModelIndex &index)
{
    // During a download mergeDocuments() would take the call as a wish to cancel, so the merge
    // button in a row does nothing then.
    if (!index.isValid() || m_merging)
        return;
    // The set's own row holds the merged record: selected, it is what merges.
    const QModelIndex set = setIndexOf(index).sibling(setIndexOf(index).row(), 0);
    selectRow(set);
    // The row may have failed to become current; merging then would act on another set.
    if (currentIndex().parent().isValid() || currentIndex().row() != set.row())
        return;
    mergeDocuments();
}

// Merges the selected set, or cancels if a download for a merge is running. The command is built
// before anything is fetched, so doMerge() can pick it up directly or after the fetcher has
// finished. Unpushed, it stays in m_mergeCommand.
void DeduplicationView::mergeDocuments()
{
    const QList<Document::Pointer> selected = selectedDocuments();
    if (m_merging) {
        m_documentFileFetcher->cancel();
        if (m_deduplicationPanel)
            m_deduplicationPanel->setCanceling();
        // Cancelled downloads end without a finished signal: wait until
        // none is left, so that no merge runs behind the user's back.
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!m_documentFileFetcher->isFetching())
                loop.quit();
        });
        // Looks every 20 ms while the local event loop keeps the fetcher going. If nothing is
        // being fetched any more, the loop is not entered at all.
        poll.start(20);
        if (m_documentFileFetcher->isFetching())
            loop.exec();
        m_merging = false;
        updateDeduplicationPane();
        setEnabled(true);
        return;
    }
    DeduplicationTreeModel *model = deduplicationTreeModel();
    if (selected.isEmpty() || !model)
        return;
    // From a document's row, the first call only moves to its set, so the user sees the merged
    // record before a second call merges it.
    if (currentIndex().parent().isValid()) {
        selectRow(currentIndex().parent());
        return;
    }
    const QModelIndex set = getSelectedModelIndex();
    const auto record = set.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
    const QList<Document::Pointer> duplicates = model->documentsOfChildren(set);
    // Left over from a merge that was cancelled or whose files did not all arrive.
    delete m_mergeCommand;
    m_mergeCommand = new DocumentMergeCommand(record.document, duplicates, model,
                                              record.mergedFields, m_localDataStore,
                                              record.fieldSources, m_manualMerge);
    const auto files = filesToDownload(record.document, duplicates);
    if (files.isEmpty()) {
        doMerge();
        return;
    }
    createDocumentFileFetcher();
    // Set before the copying starts, because doMerge() clears it: in the other order, a finish
    // during the call would leave it on.
    m_merging = true;
    m_documentFileFetcher->copyFiles(files, record.document);
}

// Reached directly or from the fetcher. The files are checked again, since finishing does not mean
// that each one arrived: if one is missing, the panel shows the failure and the command is kept,
// but nothing is merged. Either way the view is unlocked.
void DeduplicationView::doMerge()
{
    if (!m_mergeCommand)
        return;
    if (!filesToDownload(m_mergeCommand->newDocument(), m_mergeCommand->duplicates()).isEmpty()) {
        if (m_deduplicationPanel)
            m_deduplicationPanel->setDownloadFailed();
    } else {
        emit updateStatusMessage(statusMessage());
        DocumentMergeCommand *command = m_mergeCommand;
        // Cleared before the push, because the stack owns the command from then on and the
        // destructor must not delete it too. push() also runs redo() at once, which is what
        // carries out the merge. Without a stack, the command is deleted without running.
        m_mergeCommand = nullptr;
        if (m_undoStack)
            m_undoStack->push(command);
        else
            delete command;
    }
    m_merging = false;
    setEnabled(true);
}

#include "moc_DeduplicationView.cpp"
