/*
 * Sits between the word processor plug-in and the program's windows, letting one claimed
 * interaction wait for the user at a time. Requests such as launchCitationEditor() first claim the
 * active connection through setActiveConnection(), then show a dialog or emit a signal; the
 * methods that bring an answer back free the connection again. Others, such as gotoCorvanta(),
 * just emit. The citation editor and the import dialog are kept between requests, but a new search
 * engine, data store or documents model discards the editor, as it was built with the old one.
 */
#include "PluginServer.h"

#include <QDebug>
#include <QSysInfo>

#include "data/DataStore.h"
#include "data/LibraryGroup.h"
#include "data/SharedGroup.h"
#include "libCorvanta/Version.h"
#include "services/profile/IProfileService.h"
#include "shared/system/AppleScript.h"
#include "wordProcessorIntegration/CitationEditor.h"
#include "wordProcessorIntegration/DeduplicateDialog.h"
#include "wordProcessorIntegration/ImportReferencesDialog.h"

PluginServer::PluginServer(DocumentsModel *documentsModel, QObject *parent,
                           const Account &account, DataStore *dataStore, EventLog *eventLog,
                           ImportReferencesDialog *importDialog)
    : PluginServerBase(parent)
    , m_dataStore(dataStore)
    , m_documentsModel(documentsModel)
    , m_account(account)
    , m_eventLog(eventLog)
{
    // Goes through setImportDialog() so that the signals get connected; the server owns the dialog
    // from here on and deletes it.
    if (importDialog)
        setImportDialog(importDialog);
    // userUuid() answers from the profile service later.
    if (const IProfileService::Pointer profiles = IProfileService::instance())
        profiles->getSelfProfile();
}

PluginServer::~PluginServer()
{
    // Released first, since the lock must not be destroyed while it is held. Both deletes below
    // accept null.
    releaseActiveConnection();
    delete m_citationEditor.data();
    delete m_importDialog;
}

int PluginServer::nextConnectionId()
{
    return m_nextConnectionId++;
}

// A true result obliges the caller to see that releaseActiveConnection() follows; on false it must
// return without asking anything. If connection 4 is waiting and 5 asks, 5 gets false and 4 stays
// the active one.
bool PluginServer::setActiveConnection(int connectionId)
{
    // Everything runs on the GUI thread, so waiting for the lock would wait
    // for good: a second interaction is refused instead.
    if (!m_activeConnectionLock.tryLock(0)) {
        qWarning() << "Plug-in connection" << connectionId << "refused: connection"
                   << m_activeConnectionId << "is still waiting for the user";
        return false;
    }
    m_activeConnectionId = connectionId;
    return true;
}

void PluginServer::releaseActiveConnection()
{
    // A negative id means that nobody holds the lock. This makes a second release harmless, where
    // a second unlock() would not be allowed.
    if (m_activeConnectionId < 0)
        return;
    m_activeConnectionId = -1;
    m_activeConnectionLock.unlock();
}

void PluginServer::gotoCorvanta(const QStringList &uuids)
{
    emit requestDocuments(uuids);
}

void PluginServer::emitRequestCitation(int connectionId)
{
    if (!setActiveConnection(connectionId))
        return;
    emit requestDocuments(QStringList());
}

void PluginServer::launchCitationEditor(const QString &hint,
                                        const CitationCluster::Pointer &cluster,
                                        int connectionId)
{
    if (!setActiveConnection(connectionId))
        return;
    if (!m_searchEngine) {
        // The main window is still being built: answer as if cancelled.
        returnCitationClusterOverSocket(CitationCluster::emptyCluster(Account()), true);
        return;
    }
    // Built once and reused: later launches only hand over a new cluster and hint.
    if (!m_citationEditor) {
        m_citationEditor = new CitationEditor(m_documentsModel, m_searchEngine, m_dataStore, this,
                                              m_eventLog, nullptr);
    }
    exitWordFullScreenIfNeeded();
    m_citationEditor->launchEditor(cluster, hint);
}

void PluginServer::cancelCitationEditor()
{
    if (m_citationEditor && m_citationEditor->isVisible())
        m_citationEditor->cancelEditor();
}

void PluginServer::returnCitationClusterOverSocket(const CitationCluster::Pointer &cluster, bool)
{
    // Freed before the signal, so that a slot can start the next interaction from inside it.
    releaseActiveConnection();
    emit citationClusterUpdated(cluster);
}

void PluginServer::emitRequestCitationStyle(const QString &styleId, int connectionId)
{
    if (!setActiveConnection(connectionId))
        return;
    // Only after the connection is claimed: a refused request must not disturb the word processor.
    exitWordFullScreenIfNeeded();
    emit requestCitationStyle(styleId);
}

void PluginServer::emitRequestCitationStylePresentationType(int connectionId)
{
    if (!setActiveConnection(connectionId))
        return;
    emit requestCitationStylePresentationType();
}

void PluginServer::emitSetCitationStyle(const QString &styleId, int connectionId)
{
    if (!setActiveConnection(connectionId))
        return;
    emit citationStyleSelected(styleId);
}

void PluginServer::emitRequestHandleLink(const QString &path)
{
    emit requestHandleLink(path);
}

void PluginServer::setUserAccount(const Account &account)
{
    m_account = account;
}

void PluginServer::setSearchEngine(SearchEngine *searchEngine)
{
    m_searchEngine = searchEngine;
    dropCitationEditor();
}

void PluginServer::setDataStore(DataStore *dataStore)
{
    m_dataStore = dataStore;
    dropCitationEditor();
}

void PluginServer::setDocumentsModel(DocumentsModel *model)
{
    // Dropped before the member changes, so that cancelling an open editor still happens with the
    // old model in place.
    dropCitationEditor();
    m_documentsModel = model;
}

void PluginServer::dropCitationEditor()
{
    if (!m_citationEditor)
        return;
    // An open editor answers its waiting request now; dropped silently, the
    // request would keep every later interaction busy.
    cancelCitationEditor();
    // Deleted from the event loop, as a call from the editor may still be running; clearing the
    // pointer now makes the next launch build a new one.
    m_citationEditor->deleteLater();
    m_citationEditor = nullptr;
}

bool PluginServer::wordFullScreenExitNeeded(const QString &productType,
                                            const QString &productVersion)
{
    // Other systems number their versions differently ("12" on Debian).
    if (productType != QLatin1String("macos") && productType != QLatin1String("osx"))
        return false;
    // The limit itself counts as needed: 10.11.6 gives false, 10.12.0 and 11.2 give true.
    return !(Version(productVersion) < Version(10, 12, 0));
}

void PluginServer::exitWordFullScreenIfNeeded()
{
    if (!wordFullScreenExitNeeded(QSysInfo::productType(), QSysInfo::productVersion()))
        return;
    AppleScript script;
    script.run(QStringLiteral("tell application \"System Events\" to key code 53"));
    // Waited for, so that the key press comes before the caller opens its window or emits its
    // signal.
    script.waitForFinished(-1);
}

QWidget *PluginServer::citationEditorWidget() const
{
    return m_citationEditor.data();
}

QString PluginServer::userUuid() const
{
    // Asked afresh on each call, as the profile requested in the constructor may arrive later.
    if (const IProfileService::Pointer profiles = IProfileService::instance())
        return profiles->selfUuid();
    return QString();
}

void PluginServer::promptToImportReferences(const QList<Document::Pointer> &documents,
                                            int connectionId)
{
    if (!setActiveConnection(connectionId))
        return;
    if (!m_importDialog)
        setImportDialog(new ImportReferencesDialog(nullptr));
    m_importDialog->setNumberOfDocuments(documents.count());
    // The library group goes in before the shared groups, because setSharedGroups() rebuilds the
    // folder list from it.
    m_importDialog->setLibraryGroup(
            m_dataStore ? qobject_cast<LibraryGroup *>(m_dataStore->groupFromId(0)) : nullptr);
    m_importDialog->setSharedGroups(m_dataStore ? m_dataStore->sharedGroupsOnly()
                                                : QList<SharedGroup *>());
    // show() returns at once; importDialogAccepted() or importDialogRejected() later takes the
    // answer and frees the connection.
    m_importDialog->show();
}

void PluginServer::closeImportReferencesDialog()
{
    // Uses accept() rather than reject(), which would report the import as refused through
    // importRejected().
    if (m_importDialog && m_importDialog->isVisible())
        m_importDialog->accept();
}

QHash<Document::Pointer, Document::Pointer>
PluginServer::promptToConfirmDuplicates(const QList<DuplicateDocumentPair> &pairs,
                                        const QString &groupName)
{
    // Ends the display of the duplicate search, also when there are no pairs to ask about.
    if (m_importDialog)
        m_importDialog->accept();
    if (pairs.isEmpty())
        return {};
    // The collection's name is shown as rich text.
    DeduplicateDialog dialog(pairs,
                             tr("Similar documents have been found in <i>%1</i>")
                                     .arg(groupName.toHtmlEscaped()),
                             tr("New documents to import"), tr("Existing documents to use"),
                             nullptr);
    // Blocks until the dialog is closed; the result of exec() is not looked at, so the choices are
    // read whichever way it was closed.
    dialog.exec();
    return dialog.importedDocumentToDeduplicatedDocument();
}

QHash<Document::Pointer, Document::Pointer>
PluginServer::promptToRestoreTrashedDocuments(const QList<DuplicateDocumentPair> &pairs)
{
    // Here importedDocument of each pair is the trashed one, so an entry in the result names the
    // existing document that takes its place.
    DeduplicateDialog dialog(
            pairs,
            tr("Some of the cited references in this document are in your trash, please choose "
               "whether to restore the deleted document or to use a similar existing document."),
            tr("Documents to restore from trash"), tr("Existing documents to use instead"),
            nullptr);
    dialog.setWindowTitle(QStringLiteral("Cited Documents in Trash"));
    dialog.exec();
    return dialog.importedDocumentToDeduplicatedDocument();
}

void PluginServer::emitImportDocuments(const QList<Document::Pointer> &documents, Filter *filter)
{
    emit importDocuments(documents, filter);
}

void PluginServer::setCitationStyle(const QString &styleId)
{
    emit citationStyleSelected(styleId);
    releaseActiveConnection();
}

void PluginServer::returnCitationStylePresentationType(int presentationType)
{
    emit getCitationStylePresentationType(presentationType);
    releaseActiveConnection();
}

void PluginServer::setImportDialog(ImportReferencesDialog *dialog)
{
    // Without this check the dialog would be deleted and then stored as a dangling pointer.
    if (dialog == m_importDialog)
        return;
    delete m_importDialog;
    m_importDialog = dialog;
    if (!m_importDialog)
        return;
    connect(m_importDialog, &ImportReferencesDialog::importConfirmed, this,
            &PluginServer::importDialogAccepted);
    connect(m_importDialog, &QDialog::rejected, this, &PluginServer::importDialogRejected);
}

void PluginServer::importDialogAccepted(Filter *filter)
{
    // Released first: a waiting formatter goes on inside the signal and may
    // start the next interaction (the style question) at once.
    releaseActiveConnection();
    emit importAccepted(filter);
}

void PluginServer::importDialogRejected()
{
    emit importRejected();
    releaseActiveConnection();
}

#include "moc_PluginServer.cpp"
