#pragma once

#include <QMutex>
#include <QPointer>

#include "wordProcessorIntegration/PluginServerBase.h"

class CitationEditor;
class EventLog;
class ImportReferencesDialog;
class QWidget;

// The go-between of the word-processor routes and the user interface: opens
// the citation editor, the style dialog (through the main window), the import
// and duplicate dialogs, and marks the one connection that waits for the user.
class PluginServer : public PluginServerBase
{
    Q_OBJECT

public:
    PluginServer(DocumentsModel *documentsModel, QObject *parent, const Account &account,
                 DataStore *dataStore, EventLog *eventLog,
                 ImportReferencesDialog *importDialog = nullptr);
    ~PluginServer() override;

    DocumentsModel *documentsModel() const override { return m_documentsModel; }
    int nextConnectionId() override;
    void gotoCorvanta(const QStringList &uuids) override;
    void emitRequestCitation(int connectionId) override;
    void launchCitationEditor(const QString &hint, const CitationCluster::Pointer &cluster,
                              int connectionId) override;
    void cancelCitationEditor() override;
    void returnCitationClusterOverSocket(const CitationCluster::Pointer &cluster,
                                         bool unused) override;
    void emitRequestCitationStyle(const QString &styleId, int connectionId) override;
    void emitRequestCitationStylePresentationType(int connectionId) override;
    void emitSetCitationStyle(const QString &styleId, int connectionId) override;
    void emitRequestHandleLink(const QString &path) override;
    void setUserAccount(const Account &account) override;
    Account userAccount() const override { return m_account; }
    void setSearchEngine(SearchEngine *searchEngine) override;
    void setDataStore(DataStore *dataStore) override;
    DataStore *dataStore() const override { return m_dataStore; }
    void promptToImportReferences(const QList<Document::Pointer> &documents,
                                  int connectionId) override;
    void closeImportReferencesDialog() override;
    QHash<Document::Pointer, Document::Pointer>
    promptToConfirmDuplicates(const QList<DuplicateDocumentPair> &pairs,
                              const QString &groupName) override;
    QHash<Document::Pointer, Document::Pointer>
    promptToRestoreTrashedDocuments(const QList<DuplicateDocumentPair> &pairs) override;
    void emitImportDocuments(const QList<Document::Pointer> &documents, Filter *filter) override;
    void setCitationStyle(const QString &styleId) override;

    void setImportDialog(ImportReferencesDialog *dialog);
    ImportReferencesDialog *importDialog() const { return m_importDialog; }
    void setDocumentsModel(DocumentsModel *model);
    // False, with a log line, while another connection is active.
    bool setActiveConnection(int connectionId);
    void releaseActiveConnection();
    // -1 when no connection is active.
    int activeConnectionId() const { return m_activeConnectionId; }
    void exitWordFullScreenIfNeeded();
    // Only a macOS from 10.12 on needs the Escape key sent to the word
    // processor; every other system is left alone.
    static bool wordFullScreenExitNeeded(const QString &productType,
                                         const QString &productVersion);
    QWidget *citationEditorWidget() const;
    QString userUuid() const;
    void returnCitationStylePresentationType(int presentationType);

private slots:
    void importDialogAccepted(Filter *filter);
    void importDialogRejected();

private:
    // Cancels an open editor, so that its waiting request is answered, and
    // drops it; the next launch builds one with the current collaborators.
    void dropCitationEditor();

    int m_nextConnectionId = 0;
    int m_activeConnectionId = -1;
    QMutex m_activeConnectionLock;
    DataStore *m_dataStore;
    DocumentsModel *m_documentsModel;
    SearchEngine *m_searchEngine = nullptr;
    Account m_account;
    QPointer<CitationEditor> m_citationEditor;
    ImportReferencesDialog *m_importDialog = nullptr;
    EventLog *m_eventLog;
};
