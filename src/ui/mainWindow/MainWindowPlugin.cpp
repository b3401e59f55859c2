// The window's answers to the word-processor plug-ins: choosing the
// documents to cite (with "Cite" and "Cancel" shown until the user decides),
// the style's presentation type and documents to import into a collection.

#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QMessageBox>

#include "ui_MainWindow.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CitationsDocumentsModel.h"
#include "citationFormat/CslStyles.h"
#include "data/Filter.h"
#include "data/FolderDocumentsFilter.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/WindowManagementUtils.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/PropertiesContextMapper.h"
#include "wordProcessorIntegration/PluginServer.h"

// A citation request runs in two halves joined by the PluginActionsVisible state.
// showSendToSocketButtons turns the state on after selecting the documents already cited, then
// returns to the event loop without waiting for the user. sendCitationToPlugin later reads
// whatever is selected at that moment, hands it to m_pluginServer as a cluster and turns the state
// off. The style query and the import need no such wait and finish within their one call. The
// connections made here are skipped for an action that m_windowActions does not hold.
void MainWindow::setupPluginRequests()
{
    if (QAction *cite = m_windowActions.value(ActionFactory::SendCitation))
        connect(cite, &QAction::triggered, this, &MainWindow::sendCitationToPlugin);
    if (QAction *cancel = m_windowActions.value(ActionFactory::CancelCitation))
        connect(cancel, &QAction::triggered, this, &MainWindow::cancelSendCitationToPlugin);
}

void MainWindow::setPluginActionsVisible(bool visible)
{
    m_actionStateManager.setStateEnabled(ActionStateManager::PluginActionsVisible, visible);
}

// An empty list is valid: no collection is changed and only the actions appear, so the user starts
// from the current selection. Uuids that cannot be resolved are reported together in one message,
// and the request goes on with the rest.
void MainWindow::showSendToSocketButtons(const QStringList &uuids)
{
    if (isMinimized())
        showNormal();

    // Keeps the order of the request; a uuid given twice is entered twice.
    QList<Document::Pointer> found;
    QStringList missing;
    for (const QString &uuid : uuids) {
        const Document::Pointer document
                = m_documentsModel ? m_documentsModel->documentFromUuid(uuid) : Document::Pointer();
        if (document)
            found.append(document);
        else
            missing.append(uuid);
    }
    if (!missing.isEmpty())
        QMessageBox::warning(nullptr,
                             QStringLiteral("Couldn't find documents: ")
                                     + missing.join(QLatin1Char('\n')),
                             QStringLiteral("Documents not found"), QMessageBox::Ok);

    // The documents of one request must lie in one group.
    Group *requestGroup = nullptr;
    bool severalGroups = false;
    const QList<Group *> groups = m_store ? m_store->groups() : QList<Group *>();
    // The inner loop does not stop at the first match, so one document held by two groups counts
    // as several groups too. With A in group 1 and B in group 2, A sets requestGroup and B then
    // sets severalGroups. A document in no group changes neither.
    for (const Document::Pointer &document : qAsConst(found)) {
        for (Group *group : groups) {
            if (!group->documents().contains(document))
                continue;
            if (!requestGroup)
                requestGroup = group;
            else if (group != requestGroup)
                severalGroups = true;
        }
        if (severalGroups)
            break;
    }
    if (severalGroups) {
        QMessageBox::warning(nullptr, QStringLiteral("Documents in multiple groups"),
                             QStringLiteral("You have selected documents from both My Library a "
                                            "Shared Group, or from multiple Shared Groups, which "
                                            "is not supported."),
                             QMessageBox::Ok);
        // The request is still answered, with an empty cluster, before the actions are hidden.
        m_pluginServer->returnCitationClusterOverSocket(CitationCluster::emptyCluster(Account()),
                                                        true);
        setPluginActionsVisible(false);
        return;
    }

    m_tabViewController->selectTab(0);
    if (!found.isEmpty() && m_folderPresenter) {
        if (LibraryGroup *library = libraryGroup())
            m_folderPresenter->selectFilter(library->allDocumentsFilter());
        m_folderPresenter->selectFilter(requestGroup);
        if (m_filterViewsController)
            m_filterViewsController->selectView(Filter::View::DocumentList);
        // The collections tree hands the new collection to the list through
        // a queued call: highlight once the list shows it.
        QMetaObject::invokeMethod(
                this,
                [this, found] {
                    // The list's filter has to be current before the highlight, or the documents
                    // may not have rows yet. The lambda holds its own copy of the list because the
                    // method has returned by the time it runs.
                    m_folderDocumentsFilter->ensureUpToDate();
                    m_documentsView->highlightAndScrollTo(found);
                },
                Qt::QueuedConnection);
    }

    setPluginActionsVisible(true);
    WindowManagementUtils::raiseWindow(winId(), true);
    activateWindow();
    raise();
}

void MainWindow::sendCitationToPlugin()
{
    const QList<Document::Pointer> documents = m_propertiesContextMapper
            ? m_propertiesContextMapper->documents(-1)
            : QList<Document::Pointer>();
    // Nothing is sent and the actions stay visible, so the request remains open and the user can
    // select documents and try again. A missing mapper ends here as well.
    if (documents.isEmpty()) {
        QMessageBox::warning(this, tr("Corvanta Dorazer"),
                             tr("Please select the documents you wish to cite."), QMessageBox::Ok);
        return;
    }
    m_pluginServer->returnCitationClusterOverSocket(
            CitationCluster::Pointer(new CitationCluster(documents, m_account)), true);
    setPluginActionsVisible(false);
}

void MainWindow::getCitationStylePresentationType()
{
    m_pluginServer->returnCitationStylePresentationType(
            CslStyles::instance()->selectedPresentationType());
}

void MainWindow::importDocumentsFromPlugin(const QList<Document::Pointer> &documents,
                                           Filter *filter)
{
    // Without a target collection the documents are dropped, and the current selection stays as it
    // is.
    if (!filter)
        return;
    filter->accept(documents);
    // Selected after the documents are handed over, so the window ends on the collection that was
    // given them.
    if (m_folderPresenter)
        m_folderPresenter->selectFilter(filter);
}
