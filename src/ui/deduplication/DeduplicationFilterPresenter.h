/*
 * Ties together widgets it is given and does not own, and remembers what it must put back on
 * leaving the duplicates. startDeduplication() and manualMerge() are the ways in, showDuplicates()
 * makes the switch once the view reports its sets, and hideDeduplication() reverses it.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "data/Document.h"
#include "shared/account/Account.h"

class ActionStateManager;
class DeduplicationView;
class DetailsNotesPane;
class DocumentEditor;
class DocumentEditorDeduplication;
class DocumentsView;
class FilterViewsController;
class GroupSettingsWidget;
class LocalDataStore;
class MainWindowTabViewController;
class NotificationBar;
class OAuth2Session;
class Organizer;
class PropertiesContextMapper;
class QAbstractItemView;
class SplitterToggle;

// Switches the main window's document area between the document list and
// the duplicates view: searches the selected collection for duplicates,
// opens a merge of documents picked by hand, and puts the list back when
// the user leaves the duplicates.
class DeduplicationFilterPresenter : public QObject
{
    Q_OBJECT

public:
    // The deduplication view and the documents view must not be null and must stay valid while
    // slots can run. The account is copied.
    DeduplicationFilterPresenter(
            DeduplicationView *deduplicationView, DocumentsView *documentsView,
            QAbstractItemView *collectionsView, DocumentEditor *documentEditor,
            DocumentEditorDeduplication *documentEditorDeduplication,
            PropertiesContextMapper *propertiesContextMapper, NotificationBar *notificationBar,
            FilterViewsController *filterViewsController, GroupSettingsWidget *groupSettingsWidget,
            ActionStateManager *actionStateManager, LocalDataStore *localDataStore,
            Organizer *organizer, const Account &account, OAuth2Session *session,
            SplitterToggle *splitterToggle, MainWindowTabViewController *tabViewController,
            DetailsNotesPane *detailsNotesPane, QObject *parent = nullptr);

    void setPropertiesContextMapper(PropertiesContextMapper *mapper);
    void setLocalDataStore(LocalDataStore *store);
    // Lines the duplicates' title column up with the document list's.
    void adjustAuthorColumnSize();

    bool isDeduplicationShown() const { return m_deduplicationShown; }
    // Plain text of the collection last searched; it is escaped only where it goes into a notice.
    QString filterName() const { return m_filterName; }

public slots:
    void startDeduplication(bool forceStart = false);
    void hideDeduplication();
    void selectedDocumentChanged(int position);
    void manualMerge();
    // The count is of sets, not documents.
    void showDuplicates(int clusters);
    void showMessage(QString message);
    void documentRemoved(Document::Pointer document);

signals:
    // Flips the pane, so its state has to be checked before emitting, or an open pane would close.
    void toggleDocumentDetailsVisible();
    void enableSearchAndFilter(bool enabled);
    void deduplicationVisible(bool visible);
    void selectedDocuments(QList<Document::Pointer> documents);

private:
    void setDeduplicationPanelVisible(bool visible);
    void addNotification(const QString &text);

    DeduplicationView *m_deduplicationView;
    DocumentsView *m_documentsView;
    QAbstractItemView *m_collectionsView;
    DocumentEditor *m_documentEditor;
    DocumentEditorDeduplication *m_documentEditorDeduplication;
    NotificationBar *m_notificationBar;
    // Turns null when the mapper is destroyed; it is checked before each use.
    QPointer<PropertiesContextMapper> m_propertiesContextMapper;
    ActionStateManager *m_actionStateManager;
    LocalDataStore *m_localDataStore;
    Organizer *m_organizer;
    Account m_account;
    OAuth2Session *m_session;
    SplitterToggle *m_splitterToggle;
    MainWindowTabViewController *m_tabViewController;
    DetailsNotesPane *m_detailsNotesPane;
    // The pane's state on entering the duplicates; only if it is false may leaving them close the
    // pane.
    bool m_detailsPaneWasVisible = false;
    bool m_deduplicationShown = false;
    FilterViewsController *m_filterViewsController;
    GroupSettingsWidget *m_groupSettingsWidget;
    QString m_filterName;
    // Picks the text of the next notice; startDeduplication() clears it once the documents are
    // handed to the view.
    bool m_manualMerge = false;
    // Translated where it is shown.
    static const char *const m_searchingDuplicatesText;
};
