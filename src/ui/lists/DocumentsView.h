/*
 * Describes the documents list to the rest of the program in terms of documents and fields, while
 * the table behind it works with rows and columns. What a mode shows is held per ViewMode in
 * m_viewOptions, and column display states are held per ColumnConfig in m_columnStates, so the two
 * choices vary independently. Read-only hiding and temporary extra columns are kept apart from
 * both. Selection passes through several document lists here, because row numbers lose their
 * meaning when the list changes. Key and tool tip handling comes in from an event filter that
 * calls the two handle functions.
 */
#pragma once

#include <QDebug>
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QObject>

#include <vector>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "entryView/EntryController.h"
#include "ui/delegates/LibraryItemActionDelegate.h"

class QAbstractItemModel;
class QItemSelection;
class QAbstractItemView;
class QKeyEvent;
class CitationTextDelegate;
class ColumnFilter;
class DocEntryProvider;
class DocumentsTableView;
class EntryProvider;
class ItemInputDelegate;
class SizeToContentsHeader;

namespace Corvanta {
class StretchHeaderView;
}

// Controller of the central documents list: which fields are columns in
// each mode, how they are sized and sorted, and the list's gestures.
class DocumentsView : public QObject
{
    Q_OBJECT

public:
    // The key of m_viewOptions. Uninitialized is the starting value of m_viewMode and differs from
    // the four real modes, so "no mode yet" can be told from any of them.
    enum ViewMode { Uninitialized = 0, CitationsView = 1, TableView = 2, SearchView = 3, EntryDocView = 4 };
    Q_ENUM(ViewMode)

    enum ColumnConfig {
        // The starting value of m_columnConfig, distinct from the configurations named after
        // lists.
        InitialColumnConfig = 0,
        LibraryColumns = 1,
        RecentlyAddedColumns = 2,
        TrashColumns = 3,
        RecentlyReadColumns = 4
    };

    enum TempColumnInsertPos { PrependColumns = 0, AppendColumns = 1 };

    struct ActionColumn
    {
        LibraryItemActionDelegate::ActionType action;
        DocumentEnums::Field field;
    };

    // What one mode shows. A lookup in QHash for a mode without an entry yields a default-built
    // value: no columns, no action columns and NullField as the sort field.
    struct ViewOptions
    {
        QList<DocumentEnums::Field> columns;
        QList<ActionColumn> actionColumns;
        DocumentEnums::Field sortField = DocumentEnums::NullField;
    };

    // The position is stored with the column, so prepended and appended fields can share one list.
    struct TempColumn
    {
        DocumentEnums::Field field;
        TempColumnInsertPos insertPos;
    };

    // Sizing of one column. The last three start at -1, which no real width can be, so an unset
    // value can be told from 0. resizeMode is a plain int holding a QHeaderView::ResizeMode and
    // needs a cast before it goes to the header.
    struct HeaderSection
    {
        int resizeMode = QHeaderView::Interactive;
        int size = -1;
        int minimumSize = -1;
        int stretchFactor = -1;
    };

    DocumentsView(DocumentsTableView *table, EntryController *controller, QWidget *parent);
    ~DocumentsView() override;

    void setDocumentsModel(QAbstractItemModel *model);
    void setColumns(ViewMode mode, const QList<DocumentEnums::Field> &columns,
                    DocumentEnums::Field sortField);
    void setActionColumn(ViewMode mode, LibraryItemActionDelegate::ActionType action,
                         DocumentEnums::Field field);
    void setReadOnlyHiddenColumns(const QList<DocumentEnums::Field> &columns);
    void setReadOnlyMode(bool readOnly);
    bool isReadOnlyMode() const { return m_readOnlyMode; }
    void setViewMode(ViewMode mode);
    ViewMode viewMode() const { return m_viewMode; }
    // Takes mode and read-only state in one call, where setViewMode() and setReadOnlyMode() take
    // one of them each.
    void setViewDetails(ViewMode mode, bool readOnly);
    void setTemporaryExtraColumns(const QList<DocumentEnums::Field> &columns,
                                  TempColumnInsertPos pos);
    void filterChanged(ColumnConfig config);
    // Stores the flag and does nothing more: no signal, no repaint.
    void setDeleteKeyEnabled(bool enabled) { m_deleteKeyEnabled = enabled; }
    void setVisible(bool visible);
    void setShowFullTextPreview(bool show);

    QAbstractItemView *tableView() const;
    Document::Pointer documentForRow(int row) const;
    int rowCount() const;
    int findDocumentRow(const Document::Pointer &document) const;
    QList<Document::Pointer> selectedDocuments() const;
    // As many as selectedDocuments() gives, without looking each one up.
    int selectedDocumentCount() const;
    void selectRow(int row);
    void deselectRow(int row);
    void selectAll();
    void clearSelection();
    bool highlightAndScrollTo(const QList<Document::Pointer> &documents);
    void setSortField(DocumentEnums::Field field, Qt::SortOrder order);
    void sortByDateAdded();
    void setHighlightText(const QString &text);
    void resizeRowsToContents();
    QList<DocumentEnums::Field> currentColumns() const;
    int columnSectionWidth(int column) const;
    // Hands out the stored text without working it out anew, so it is as current as the last write
    // to m_columnStateDescription.
    QString columnStateDescription() const { return m_columnStateDescription; }

    // The result tells DocumentsViewEventFilter whether the key was used: true ends the event
    // there, false lets it travel on to the table.
    bool handleDeleteKeyPress(QKeyEvent *event);
    bool handleToolTipEvent(QEvent *event);

signals:
    void showDocumentEditor();
    void openFile(Document::Pointer document);
    void addDocument(Document::Pointer document);
    void deleteKeyPressed(bool withShift, bool withControl);
    // Carries no documents; a receiver has to ask selectedDocuments() or selectedDocumentCount().
    void documentSelectionChanged();
    void documentContextMenuRequested(QPoint point, QAbstractItemView *view,
                                      Document::Pointer document);

private slots:
    void fitColumnsToScreenIfNeeded();
    void itemDoubleClicked(const QModelIndex &index);
    void contextMenuRequested(const QPoint &point);
    void onProviderChanged(EntryProvider *newProvider);
    void keepSelectionThroughChange();
    void restoreKeptSelectionAfterChange();
    void restoreKeptSelection();
    void announceSelection();

private:
    // The selected rows of the list shown, each once, top to bottom.
    std::vector<int> selectedRows() const;
    void switchViewMode(ViewMode mode);
    void applyViewMode();
    QModelIndex selectDocuments(const QList<Document::Pointer> &documents);
    QItemSelection rowsOfDocuments(const QList<Document::Pointer> &documents) const;
    void announceSelectionIfChanged(QList<Document::Pointer> selected);
    // The same documents, in any order.
    static bool sameDocuments(const QList<Document::Pointer> &a, const QList<Document::Pointer> &b);
    void updateColumns();
    void updateHeaderSections();
    void updateActions();
    void resizeRows(int lines, int margin);
    void applyRowHeight(int lines, int margin);
    Corvanta::StretchHeaderView *header() const;
    bool entryTableActive() const;
    DocEntryProvider *docEntryProvider() const;
    void updateEntryColumnVisibility();
    void applyVisibility();

    ViewMode m_viewMode = Uninitialized;
    // Qt item views do not take ownership of delegates set on them, so the delegates need an owner
    // elsewhere and must outlive their use in the view.
    ItemInputDelegate *m_inputDelegate = nullptr;
    CitationTextDelegate *m_citationDelegate = nullptr;
    LibraryItemActionDelegate *m_actionDelegate = nullptr;
    ColumnFilter *m_columnFilter = nullptr;
    SizeToContentsHeader *m_rowHeader = nullptr;
    // Starting values of the pair that resizeRows() and applyRowHeight() also take: 2 lines and a
    // margin of 3.
    int m_rowLines = 2;
    int m_rowMargin = 3;
    bool m_showFullTextPreview = false;
    bool m_deleteKeyEnabled = false;
    // Keyed by field rather than by column number, so an entry stays right when columns are
    // reordered or hidden.
    QHash<DocumentEnums::Field, HeaderSection> m_headerDefaults;
    QHash<ViewMode, ViewOptions> m_viewOptions;
    QList<Document::Pointer> m_savedSelection;
    QList<DocumentEnums::Field> m_readOnlyHiddenColumns;
    QList<TempColumn> m_tempColumns;
    bool m_readOnlyMode = false;
    QString m_columnStateDescription;
    bool m_columnsFitted = false;
    // Unlike the pointers above, this one and the next have no initial value, so the constructor
    // must set them before anything reads them.
    DocumentsTableView *m_tableView;
    EntryController *m_entryController;
    QHash<ColumnConfig, EntryController::ColumnsDisplayState> m_columnStates;
    ColumnConfig m_columnConfig = InitialColumnConfig;
    // The handle allows this one connection to be dropped without touching others to the same
    // object. Disconnecting a default-built handle does nothing and returns false.
    QMetaObject::Connection m_providerOpenFile;
    bool m_visible = true;
    // The entry table's rows are positions in the list: across a change of
    // the list its selection is kept by document, not by row.
    QList<Document::Pointer> m_keptSelection;
    // The documents the last documentSelectionChanged() stood for: a change
    // of the list can give the selected rows other documents without a
    // change of the selection itself.
    QList<Document::Pointer> m_announcedSelection;
    // An empty m_keptSelection cannot say whether nothing was selected or nothing was kept; this
    // flag can.
    bool m_selectionKept = false;
    // Set by the selection model's signal, so that a selection made here
    // is told once.
    bool m_selectionSignalled = false;
};

// Lets a field be streamed into qDebug() output. QDebug is passed and returned by value, as Qt's
// own operators do, so calls can be chained.
QDebug operator<<(QDebug debug, DocumentEnums::Field field);
