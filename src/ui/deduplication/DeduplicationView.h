/*
 * Declares a tree view that brings together a duplicate finder, a tree model with a sort/filter
 * proxy, the check box column beside the document editor and the notice panel of the details pane.
 * These helpers come in through setters after construction, so the pointer members start out null
 * and a call that needs one depends on its setter having run. Search results arrive through
 * findDuplicatesResults(), and review clicks through fieldValueChanged() and
 * fileCheckboxClicked(). The merge flags can be read from outside but have no setter, so their
 * state changes only within the class.
 */
#pragma once

#include <QHash>
#include <QPointer>
#include <QSharedPointer>
#include <QTreeView>

#include "data/DeduplicationTreeModel.h"
#include "data/Document.h"
#include "data/DocumentFile.h"
#include "shared/account/Account.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/lists/DocumentsView.h"
#include "data/Notification.h"

// Forward declarations are enough here because the header holds these types as pointers or in a
// QSharedPointer. A source file that calls into one of them needs the full header.
class DeduplicationItemActionDelegate;
class DocumentEditor;
class DocumentEditorDeduplication;
class DocumentFileFetcher;
class DocumentMergeCommand;
class DuplicateDocumentsFinder;
class ItemInputDelegate;
class LocalDataStore;
class NotificationBar;
class Organizer;
class QSortFilterProxyModel;
class QUndoStack;

// The duplicates of a collection, shown in place of the document list: one
// row per set of probable duplicates (its merge preview) with the library
// documents of the set under it. Runs the finder search, keeps the counts,
// and removes what the user says is not a duplicate.
class DeduplicationView : public QTreeView
{
    Q_OBJECT

public:
    using HeaderSection = DocumentsView::HeaderSection;

    explicit DeduplicationView(QWidget *parent = nullptr);
    ~DeduplicationView() override;

    // "No duplicates found.", the status and the message of an empty result.
    static QString noDuplicatesFound();

    // Setting a model on a Qt item view also gives it a new selection model, so connections made
    // to the old selection model do not carry over.
    void setModel(QAbstractItemModel *model) override;
    void createModel();
    DeduplicationTreeModel *deduplicationTreeModel() const;
    QSortFilterProxyModel *proxyModel() const { return m_proxyModel; }
    HeaderSection headerSection(DeduplicationTreeModel::ColumnNames column) const
    {
        // value() returns a default-constructed section for a column without an entry and does not
        // insert one, so this lookup is fine before the sections are filled in.
        return m_headerSections.value(column);
    }

    void setLocalDataStore(LocalDataStore *store);
    void setDocumentEditor(DocumentEditor *editor);
    void setDocumentEditorDeduplication(DocumentEditorDeduplication *column);
    // The bar is kept as a plain pointer: the view takes no ownership and gets no notice when the
    // bar is destroyed, so the caller must keep it alive or set null.
    void setLibraryNotificationBar(NotificationBar *bar) { m_libraryNotificationBar = bar; }
    void setDeduplicationPanel(DocumentDetailsDeduplicationPanel *panel)
    {
        // Held in a QPointer, which turns null when the panel is deleted. Code that uses the panel
        // has to test it each time and not just once at setup.
        m_deduplicationPanel = panel;
    }
    void setOrganizer(Organizer *organizer) { m_organizer = organizer; }
    void setCorvantaWebAccount(const Account &account);
    // The finder is shared, so it lives at least as long as the view holds it.
    void setDuplicateDocumentsFinder(QSharedPointer<DuplicateDocumentsFinder> finder);
    // Takes no finder argument, so setDuplicateDocumentsFinder() belongs before it.
    void connectDuplicateDocumentsFinder();
    void setUndoStack(QUndoStack *stack) { m_undoStack = stack; }
    // Stores the flag and nothing more: no search starts or stops and no widget changes through
    // this call.
    void setDeduplicationViewActive(bool active) { m_deduplicationViewActive = active; }
    bool deduplicationViewActive() const { return m_deduplicationViewActive; }
    void setAutomaticSearch(bool automatic) { m_automaticSearch = automatic; }

    void searchDuplicates(const QList<Document::Pointer> &documents);
    void cancel();
    void deleteSearch();
    bool isManualMerge() const { return m_manualMerge; }
    // Starts at -1, which is distinct from a real total of 0. Check for a negative value before
    // showing it or calculating with it.
    int totalDocuments() const { return m_totalDocuments; }
    int clusterCount() const { return m_clusterCount; }
    QString statusMessage() const;

    void selectRow(const QModelIndex &index);
    bool selectDocument(const Document::Pointer &document);
    void sortView();
    QList<Document::Pointer> selectedDocuments() const;
    bool isRealDocument() const;
    // This is the current index, which in Qt is separate from the selection: it can be invalid,
    // and with several rows selected it names one of them. It belongs to the model set on the
    // view, so do not pass it to another model unmapped.
    QModelIndex getSelectedIndex() const { return currentIndex(); }
    QModelIndex getSelectedModelIndex() const;
    QList<Document::Pointer> documentsFromSelectedIndex() const;
    int rowHeightForLines(int lines, int margin) const;
    void setAuthorColumnSize(int width);

    // Merge review (the check boxes, the preview's files, the panel).
    void updateCheckboxes();
    void updateParentCheckboxes(const QModelIndex &index);
    void updateChildCheckboxes(const QModelIndex &index);
    void updateAdditionalFields();
    void updateDeduplicationPane();
    bool hasRestrictedFiles(const QList<Document::Pointer> &documents) const;
    void updateParentDocumentFiles(const QModelIndex &index);
    // Static, so the answer cannot depend on the view's selection or model: the caller passes the
    // documents to look in as well as the hash.
    static DocumentFile getDocumentFile(const QList<Document::Pointer> &documents,
                                        const QString &hash);
    // Each file is paired with a document, so the two stay together when the list is worked
    // through later.
    QList<QPair<DocumentFile, Document::Pointer>>
    filesToDownload(const Document::Pointer &newDocument,
                    const QList<Document::Pointer> &duplicates) const;
    bool isMerging() const { return m_merging; }

    void showMessageDelay(const QString &text);
    void showManualMergeMessage(int count);
    void showUndoMessage(int count);
    void addNotification(QSharedPointer<Notification> notification);

public slots:
    void findDuplicatesResults(int searchId, QList<QList<QString>> result);
    void mergeDocuments();
    // Merges the set of the index (a set row or one of its documents).
    void mergeSet(const QModelIndex &index);
    void updateCheckboxesPositions();
    // Has the same parameters as the signal of DocumentEditorDeduplication. That class sends
    // ManualSource for a value typed into the editor and MergeSelectedSource for a clicked check
    // box, so the source tells the two apart.
    void fieldValueChanged(Document::Field field, bool checked, Document::FieldSource source);
    void fileCheckboxClicked(const QString &hash, bool checked);
    void notADuplicate();
    void showMergeDocuments(QList<QString> uuids);
    void updateCounts();

signals:
    void deleteKeyPressed(bool withShift, bool withControl);
    void notificationClosed();
    void updateStatusMessage(QString statusMessage);
    void findDuplicatesFinished();
    void userSelectionChanged(QItemSelection selected, QItemSelection deselected);
    void openFile(Document::Pointer document);
    void duplicatesLoadedInView(int clusters);
    void showMessageSignal(QString message);
    void documentRemoved(Document::Pointer document);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private slots:
    void addDocumentsFinished(QList<Document::Pointer> documents);
    void modelRowsInserted(const QModelIndex &parent, int first, int last);
    void modelRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void expandIndex(const QModelIndex &index);
    void doubleClickedSlot(const QModelIndex &index);
    void openFileSlot(Document::Pointer document);
    void updateViewPort();
    void duplicatesDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void showMessage();
    void undo();
    void redoTriggered(int documentCount);
    void undoTriggered(int documentCount);
    void changedDocumentFiles(Document::Pointer document);
    void updateDocumentFiles();
    void fileDownloadStarted();
    void fileDownloadFailed();
    void doMerge();

private:
    void setupHeaderDefaults();
    void updateHeaderSections();
    void setupView();
    void toggleExpanded(const QModelIndex &index);
    void createDocumentFileFetcher();
    QModelIndex setIndexOf(const QModelIndex &index) const;

    QSortFilterProxyModel *m_proxyModel = nullptr;
    LocalDataStore *m_localDataStore = nullptr;
    QHash<int, HeaderSection> m_headerSections;
    // Starts at -1, while findDuplicatesResults() receives the id of a search along with its
    // result.
    int m_searchId = -1;
    bool m_findRequested = false;
    bool m_automaticSearch = true;
    QSharedPointer<DuplicateDocumentsFinder> m_duplicateDocumentsFinder;
    DocumentEditorDeduplication *m_documentEditorDeduplication = nullptr;
    QUndoStack *m_undoStack = nullptr;
    NotificationBar *m_libraryNotificationBar = nullptr;
    QString m_message;
    ItemInputDelegate *m_itemDelegate = nullptr;
    DeduplicationItemActionDelegate *m_actionDelegate = nullptr;
    DocumentEditor *m_documentEditor = nullptr;
    Account m_account;
    int m_totalDocuments = -1;
    int m_clusterCount = 0;
    // The one widget pointer here that clears itself; the raw pointers around it keep their old
    // address after the object is gone.
    QPointer<DocumentDetailsDeduplicationPanel> m_deduplicationPanel;
    Organizer *m_organizer = nullptr;
    DocumentMergeCommand *m_mergeCommand = nullptr;
    bool m_manualMerge = false;
    bool m_merging = false;
    DocumentFileFetcher *m_documentFileFetcher = nullptr;
    bool m_deduplicationViewActive = false;
};
