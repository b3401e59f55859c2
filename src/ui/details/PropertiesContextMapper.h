#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include "data/Document.h"
#include "data/DocumentObserver.h"

class BookmarksWidget;
class DataStore;
class DeduplicationView;
class DocumentDetailsDeduplicationPanel;
class DocumentDetailsReadOnlyPanel;
class DocumentDetailsReviewPanel;
class DocumentEditor;
class DocumentEditorDeduplication;
class GroupSettingsWidget;
class MainWindowTabViewController;
class NotesWidgetBase;
class QUndoCommand;
class QUndoStack;
class QueuedObserverHandOver;
class StatusBar;
class UpdateTimer;
class ViewerTabs;

// Binds the details pane to the main window's tabs: keeps the documents and
// status message of every tab, shows the current tab's documents (several
// through one representative document) and writes the user's edits back on a
// timer, each save one step on the document undo stack.
class PropertiesContextMapper : public QObject, public DocumentObserver
{
    Q_OBJECT

public:
    // One per main window, shared by all viewer tabs and all annotation
    // commands: re-adding an annotation stores a copy under a new uuid, so a
    // command finds its annotation through the uuid recorded under its id.
    class UndoContext
    {
    public:
        using Pointer = QSharedPointer<UndoContext>;

        explicit UndoContext(MainWindowTabViewController *controller);

        // 1, 2, 3, ... for the context's life; never reused.
        int getNextAnnotationCommandLocId();
        // Command id to the uuid of the annotation the command stands for.
        QHash<int, QString> &getAnnotationCommandLocId2uuId()
        {
            return m_annotationCommandLocId2uuId;
        }
        // Null once the main window's tab controller is gone.
        QPointer<MainWindowTabViewController> getTabViewController() const
        {
            return m_tabViewController;
        }
        // The same, as the viewer sees it.
        ViewerTabs *viewerTabs() const;

    private:
        int m_lastAnnotationCommandLocId = 0;
        QHash<int, QString> m_annotationCommandLocId2uuId;
        QPointer<MainWindowTabViewController> m_tabViewController;
    };

    PropertiesContextMapper(NotesWidgetBase *notesWidget, DocumentEditor *editor,
                            DocumentEditorDeduplication *deduplication, BookmarksWidget *bookmarks,
                            MainWindowTabViewController *tabViewController, QWidget *detailsPane,
                            DocumentDetailsReviewPanel *reviewPanel,
                            DocumentDetailsReadOnlyPanel *readOnlyPanel, StatusBar *statusBar,
                            DataStore *dataStore, QUndoStack *undoStack, QObject *parent = nullptr);
    // With the duplicates view's notice in the pane: its buttons merge the
    // view's set or take a document out of it.
    PropertiesContextMapper(NotesWidgetBase *notesWidget, DocumentEditor *editor,
                            DocumentEditorDeduplication *deduplication, BookmarksWidget *bookmarks,
                            MainWindowTabViewController *tabViewController, QWidget *detailsPane,
                            DocumentDetailsReviewPanel *reviewPanel,
                            DocumentDetailsDeduplicationPanel *deduplicationPanel,
                            DocumentDetailsReadOnlyPanel *readOnlyPanel,
                            GroupSettingsWidget *groupSettings,
                            DeduplicationView *deduplicationView, StatusBar *statusBar,
                            DataStore *dataStore, QUndoStack *undoStack, QObject *parent = nullptr);
    ~PropertiesContextMapper() override;

    // A pending save runs now; no automatic save runs after it.
    void finalSave();
    // -1 is the current tab; unknown tabs have no documents.
    QList<Document::Pointer> documents(int tabIndex) const;
    // The current tab's document when it has exactly one.
    Document::Pointer currentDocument() const;
    int currentTabIndex() const { return m_currentTabIndex; }
    bool isDocReadOnly() const;
    MainWindowTabViewController *getTabController() const { return m_tabViewController; }
    UndoContext::Pointer undoContext() const { return m_undoContext; }
    QUndoStack *undoStack() const { return m_undoStack; }
    DocumentDetailsDeduplicationPanel *deduplicationBox() const { return m_deduplicationPanel; }
    void setDeduplicationBoxVisible(bool visible);

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

public slots:
    void saveChanges();
    void confirmDocument();
    void setCurrentTabIndex(int tabIndex);
    void setDocument(int tabIndex, const Document::Pointer &document);
    void setDocuments(int tabIndex, const QList<Document::Pointer> &documents);
    void setStatusMessage(int tabIndex, const QString &text);
    void removeAt(int tabIndex);

signals:
    void activeDocumentsChanged(const QList<Document::Pointer> &documents);
    void activeDocumentChanged(const Document::Pointer &document, int selectedCount);
    void currentDocTabIndexChanged();

private slots:
    void metadataFormModified(bool modified);

private:
    struct TabData
    {
        QList<Document::Pointer> documents;
        QString statusMessage;
    };

    TabData &createTabData(int tabIndex);
    void showDocuments(const QList<Document::Pointer> &documents);
    void setSingleDocument(const Document::Pointer &document);
    void showHideNeedsConfirmationBox(const Document::Pointer &document);
    void showHideReadOnlyBox(const Document::Pointer &document);
    Document::Pointer createRepresentativeDocument(const QList<Document::Pointer> &documents) const;
    bool saveMetadata(const QList<Document::Pointer> &documents, QUndoCommand *parent);
    // Under parent, with an undo step only for the documents it changes;
    // true when it changed any.
    bool saveTagsNotesKeywords(const QList<Document::Pointer> &documents, QUndoCommand *parent);

    int m_currentTabIndex = -1;
    QVector<TabData> m_tabData;
    MainWindowTabViewController *m_tabViewController;
    QWidget *m_detailsPane;
    DataStore *m_dataStore;
    QUndoStack *m_undoStack;
    DocumentEditor *m_documentEditor;
    DocumentEditorDeduplication *m_documentEditorDeduplication;
    BookmarksWidget *m_bookmarksWidget;
    NotesWidgetBase *m_notesWidget;
    DocumentDetailsReviewPanel *m_reviewPanel;
    DeduplicationView *m_deduplicationView = nullptr;
    DocumentDetailsDeduplicationPanel *m_deduplicationPanel = nullptr;
    DocumentDetailsReadOnlyPanel *m_readOnlyPanel;
    GroupSettingsWidget *m_groupSettingsWidget = nullptr;
    StatusBar *m_statusBar;
    Document::Pointer m_representativeDocument;
    UpdateTimer *m_saveTimer;
    QHash<Document::Pointer, int> m_originalNoteLengths;
    Document::Pointer m_currentDocument;
    UndoContext::Pointer m_undoContext;
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
